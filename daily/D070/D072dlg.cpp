/*
 * Shows the label print conditions, reads them back into the record of the print object and checks
 * the start position before output. TransferJkn carries the values both ways, and SetEnableState
 * greys what the report class does not use: 'A' is treated as a label sheet, 'D' as a shipping
 * form. The sender combo depends on the class and on the addressee list, so SetOkrnsList rebuilds
 * it when either changes and m_senderClass remembers the class it was built for.
 */
#include "daily/D070/D072dlg.h"

#include "base/Cp932.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/screen/DTPickerEx.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace
{
struct D072Check {
    long section, item;
    uint8_t StD070PrintInfo::*field;
};
const D072Check kD072Checks[] = {
    { TD072DlgFrm::kSheet, 70049, &StD070PrintInfo::iSameTksk },
    { TD072DlgFrm::kSheet, 70050, &StD070PrintInfo::iNoTkskCd },
    { TD072DlgFrm::kSheet, 70112, &StD070PrintInfo::iStartPosOn },
    { TD072DlgFrm::kPrinter, 70110, &StD070PrintInfo::iKshFix },
};
struct D072List {
    long section, item;
    int16_t StD070PrintInfo::*field;
};
// The sender list 70044 is left out: its values start at 0, whereas these are raised to at least 1
// when read back, and its entries are built by SetOkrnsList.
const D072List kD072Lists[] = {
    { TD072DlgFrm::kTo, 70043, &StD070PrintInfo::iOkrskIdx },
    { TD072DlgFrm::kMarks, 70045, &StD070PrintInfo::iHssDayIdx },
    { TD072DlgFrm::kMarks, 70047, &StD070PrintInfo::iNmmnIdx },
    { TD072DlgFrm::kMarks, 70048, &StD070PrintInfo::iWrmnIdx },
    { TD072DlgFrm::kMarks, 70052, &StD070PrintInfo::iTkskTelIdx },
};
} // namespace

TD072DlgFrm::TD072DlgFrm(QWidget *owner, TD070Prn *prn, TPrtHelper *helper)
    : TPrintJknDlg(owner, QStringLiteral("ラベルの印刷"), helper,
        SlipPrintItems { QStringLiteral("D070"), QStringLiteral("D072"), QStringLiteral("::/D/D072.htm"),
            kTop, kForm, kPrinter, kButtons, 20103, 99001, 99002, 99009, 99003, 99004, 99005, 99006, 99007,
            false },
        prn)
{
    // The dialog edits the record of the print object in place, so prn must outlive the dialog.
    SetPrintInfo(prn ? &prn->PrintInfo() : nullptr);
    setObjectName(QStringLiteral("D072DlgFrm"));
}

TD072DlgFrm::~TD072DlgFrm() = default;

char TD072DlgFrm::reportClass() const
{
    // 0 matches neither 'A' nor 'D', so without a record both the sheet and the form controls
    // count as unused.
    return m_rec && m_prn ? TD070Prn::ReportClass(m_prn->ReportInfo()) : 0;
}

QString TD072DlgFrm::PdfOwnName() const
{
    StCMP cmp;
    return TCmpMgr::Instance()->GetCmpData(cmp) == 0 ? cmp.cKshNm1Jo.trimmed() : QString();
}

QList<std::pair<long, long>> TD072DlgFrm::OwnLists() const
{
    return { { kTo, 70043 }, { kFrom, 70044 }, { kMarks, 70045 }, { kMarks, 70047 }, { kMarks, 70048 },
        { kMarks, 70052 } };
}

void TD072DlgFrm::SetupScreen()
{
    // The company does not mark slips shipped: the choice is not offered.
    const bool marking = m_prn->MarkingAllowed();
    if (QWidget *w = Ctrl(kPrinter, 70051, 0))
        w->setVisible(marking);
    // TransferJkn does not read a hidden box, so a 1 already in the record would stay there if it
    // were not cleared here.
    if (!marking)
        m_rec->iHssZumiMark = 0;
    // Customers have no slip: the marks "該当商品のみ" are not offered.
    if (m_rec->iDispMode == 2)
        for (long item : { 70047, 70048 })
            RemoveListValue(kMarks, item, 3);
}

int TD072DlgFrm::senderValue() const
{
    // Works with the data of the entry, not its position: "印刷しない" is always 3, though it moves up
    // when optional entries are absent. While the combo is empty the record answers.
    auto *c = qobject_cast<QComboBox *>(Ctrl(kFrom, 70044));
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : m_rec->iOkrnsIdx;
}

void TD072DlgFrm::SetOkrnsList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kFrom, 70044));
    if (!c)
        return;
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        ShowMsg(QStringLiteral("0000E_CANT_READ_USERINFO"));
    // Must be read before clear, which would lose the operator's choice.
    const int keep = senderValue();
    m_senderClass = reportClass();
    // Clearing and refilling would otherwise send change signals while the list is half built.
    const QSignalBlocker quiet(c);
    c->clear();
    c->addItem((cmp.cKshNm1Jo + QLatin1Char(' ') + cmp.cKshNm1Ge).trimmed(), 0);
    if (!cmp.cKshNm2Jo.trimmed().isEmpty())
        c->addItem((cmp.cKshNm2Jo + QLatin1Char(' ') + cmp.cKshNm2Ge).trimmed(), 1);
    // The customer can be the sender only on a shipping form, and only while the addressee list is
    // not at 1.
    if (reportClass() == 'D' && ListValue(kTo, 70043) != 1)
        c->addItem(QStringLiteral("得意先"), 2);
    c->addItem(QStringLiteral("印刷しない"), 3);
    // With 2 chosen and the addressee changed to 1, findData(2) gives -1 and the choice falls to
    // 3. A second company name that has gone is handled the same way.
    int at = c->findData(keep);
    // "得意先" that is no longer offered becomes "印刷しない".
    if (at < 0)
        at = c->findData(3);
    c->setCurrentIndex(at);
}

void TD072DlgFrm::SetOkrnsNm()
{
    StCMP cmp;
    (void)TCmpMgr::Instance()->GetCmpData(cmp); // an unreadable record gives empty names
    StD070PrintInfo &j = *m_rec;
    // A value out of range, or the second company name when it is blank, falls back to the first
    // company name.
    if (j.iOkrnsIdx < 0 || j.iOkrnsIdx > 3 || (j.iOkrnsIdx == 1 && cmp.cKshNm2Jo.trimmed().isEmpty()))
        j.iOkrnsIdx = 0;
    const bool second = j.iOkrnsIdx == 1;
    // Value 2, "得意先", still fills in the first company name; only 3 leaves both names empty.
    const bool company = j.iOkrnsIdx <= 2;
    j.cOkrnsNm1 = company ? cp932::cut((second ? cmp.cKshNm2Jo : cmp.cKshNm1Jo).trimmed(), 40) : QString();
    j.cOkrnsNm2 = company ? cp932::cut((second ? cmp.cKshNm2Ge : cmp.cKshNm1Ge).trimmed(), 40) : QString();
}

void TD072DlgFrm::TransferJkn(bool toRecord)
{
    if (!m_rec || !m_gen)
        return;
    StD070PrintInfo &j = *m_rec;
    auto *picker = qobject_cast<TDTPickerEx *>(Ctrl(kMarks, 70046));
    if (toRecord) {
        j.cJknNm = cp932::cut(Text(kTop, 70053).trimmed(), 50);
        FormFromScreen();
        // A value below 1 is stored as 1, so the record does not take over an empty choice.
        for (const D072List &l : kD072Lists)
            if (Has(l.section, l.item))
                j.*l.field = int16_t(qMax(1L, ListValue(l.section, l.item)));
        if (j.iDispMode == 2)
            j.iOkrskIdx = 1;
        // The sender value has to be stored first, because SetOkrnsNm reads it, may reset it to 0,
        // and derives the names from it.
        j.iOkrnsIdx = int16_t(senderValue());
        SetOkrnsNm();
        if (picker)
            j.iNiniHssDay = picker->GetDateByValue();
        for (const D072Check &c : kD072Checks)
            if (Has(c.section, c.item, 0))
                j.*c.field = Flag(c.section, c.item);
        // Text that is no number becomes 0 here without a message; OutputOk tests the edit itself
        // and refuses it.
        j.iStartPos = Text(kSheet, 70113).trimmed().toInt();
        // isHidden reflects only the box's own setting from SetupScreen; isVisible would also be
        // false while the dialog is not on screen.
        if (QWidget *w = Ctrl(kPrinter, 70051, 0); w && !w->isHidden())
            j.iHssZumiMark = Flag(kPrinter, 70051);
        return;
    }
    NameToScreen(j.cJknNm);
    FormToScreen();
    // The addressee must be set before SetOkrnsList, which reads it to decide whether to offer
    // "得意先".
    for (const D072List &l : kD072Lists)
        SetListValue(l.section, l.item, j.*l.field);
    SetOkrnsList();
    // SetOkrnsList keeps what the combo already showed, so the value of the record is selected
    // afterwards; one that is not offered becomes 3.
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kFrom, 70044))) {
        const QSignalBlocker quiet(c);
        const int at = c->findData(int(j.iOkrnsIdx));
        c->setCurrentIndex(at >= 0 ? at : c->findData(3));
    }
    if (picker && j.iNiniHssDay > 0)
        picker->SetDateByValue(j.iNiniHssDay);
    for (const D072Check &c : kD072Checks)
        SetChecked(c.section, c.item, j.*c.field != 0);
    SetText(kSheet, 70113, j.iStartPosOn && j.iStartPos != 0 ? QString::number(j.iStartPos) : QString());
    SetChecked(kPrinter, 70051, j.iHssZumiMark != 0);
}

void TD072DlgFrm::SetEnableState()
{
    if (!m_gen || !m_rec)
        return;
    const char cls = reportClass();
    const bool sheet = cls == 'A', form = cls == 'D';
    // Another report chosen: its senders ("得意先" on a shipping form only).
    if (cls != m_senderClass)
        SetOkrnsList();
    // Customer labels have one addressee choice, so it is forced to 1 and locked; TransferJkn
    // stores the same 1.
    if (m_rec->iDispMode == 2) {
        SetListValue(kTo, 70043, 1);
        Enable(kTo, 70043, false);
    } else {
        Enable(kTo, 70043, !sheet);
    }
    Enable(kFrom, 70044, !sheet);
    Enable(kSheet, 70049, sheet);
    Enable(kSheet, 70050, sheet);
    for (long item : { 70045, 70047, 70048 })
        Enable(kMarks, item, form);
    // The date picker matters only when the shipping-day list is at 2.
    Enable(kMarks, 70046, form && ListValue(kMarks, 70045) == 2);
    Enable(kMarks, 70052, form && (senderValue() == 2 || ListValue(kTo, 70043) == 1));
    Enable(kPrinter, 70051, m_rec->iDispMode != 2);
    Enable(kPrinter, 70110, !form);
    Enable(kSheet, 70112, sheet);
    Enable(kSheet, 70113, sheet && Checked(kSheet, 70112));
    EnableShared();
}

void TD072DlgFrm::OwnClick(long section, long item)
{
    (void)item;
    // The check box 70112 in the sheet section releases the start position edit, so a click there
    // has to refresh the states.
    if (section == kSheet || section == kPrinter)
        SetEnableState();
}

bool TD072DlgFrm::OwnChange(long item, QWidget *sender)
{
    // While the list is dropped down its value may still change; OwnListClosed rebuilds the
    // senders once it closes.
    if (ListOpen(sender))
        return false;
    if (item == 70043)
        SetOkrnsList();
    return true;
}

bool TD072DlgFrm::OwnListClosed(long item)
{
    if (item == 70043)
        SetOkrnsList();
    return true;
}

// The start position of a partly used first sheet: 1 to the labels of the
// chosen sheet. Print, preview and PDF all check it.
bool TD072DlgFrm::OutputOk()
{
    // A report without label sheets has this box disabled, so a check left in it is ignored.
    if (!IsEnabled(kSheet, 70112, 0) || !Checked(kSheet, 70112))
        return true;
    const int labels = TD070Prn::LabelsPerSheet(m_prn->ReportInfo());
    bool number = false;
    const int pos = Text(kSheet, 70113).trimmed().toInt(&number);
    if (!number || pos < 1) {
        ShowMsg(QStringLiteral("1000N_GA_NO_INPUT"), { QStringLiteral("印刷開始位置") });
        Focus(kSheet, 70113);
        return false;
    }
    // On a sheet of 12 labels, position 12 passes and 13 is refused.
    if (pos > labels) {
        ShowMsg(QStringLiteral("1000E_PRINTPOS_PAGEOVER"));
        Focus(kSheet, 70113);
        return false;
    }
    // Written only when a start position is in use; the early return above leaves the old value.
    m_rec->iLabelsPerSheet = labels;
    return true;
}
