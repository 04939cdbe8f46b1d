/*
 * Shows the print settings of a deposit slip and carries them between the screen and the print
 * condition record. TransferJkn copies in both directions, and SetEnableState follows the chosen
 * form and the choices that depend on each other. The dialog for the own company's details edits
 * the same record, so the screen is written to it before that dialog opens. CheckCompanyJkn
 * matches the stored company name and account with the present company data, and MakePrintDlg
 * creates the dialog for the deposit window.
 */
#include "daily/D090/D093dlg.h"

#include "base/Cp932.h"
#include "daily/D090/D090prn.h"
#include "daily/D090/D090prnjkn.h"
#include "daily/D090/D094dlg.h"
#include "daily/SlipPrnUtil.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/screen/DTPickerEx.h"

#include <QFont>

namespace
{
// Section numbers of the screen; the gaps are sections that this code does not address.
constexpr long kD093Top = 1, kD093Form = 2, kD093Choices = 4, kD093Dates = 6, kD093Printer = 7, kD093Buttons = 8;

// Ties a check box to its byte in the record. TransferJkn runs over the table both ways, so a new
// row is loaded and stored without more code; whether it is enabled is decided separately in
// SetEnableState.
struct ChoiceCheck {
    long item;
    uint8_t StD090PrintJkn::*field;
};
const ChoiceCheck kD093Checks[] = {
    { 20061, &StD090PrintJkn::iPrnJshInfo },
    { 21001, &StD090PrintJkn::iPrnDnpyNo },
    { 20108, &StD090PrintJkn::iPrnHikae },
};

void boldButton(QWidget *w, bool bold)
{
    if (!w)
        return;
    QFont font = w->font();
    font.setBold(bold);
    w->setFont(font);
}
} // namespace

TD093DlgFrm::TD093DlgFrm(QWidget *owner, TD090Prn *prn, TPrtHelper *helper)
    : TSlipRecPrintDlg(owner, QStringLiteral("入金伝票の印刷"), helper,
        SlipPrintItems { QStringLiteral("D090"), QStringLiteral("D093"), QStringLiteral("::/D/D093.htm"),
            kD093Top, kD093Form, kD093Printer, kD093Buttons, 20103, 99001, 99002, 99008, 99003, 99004, 99005, 99006, 99007,
            false },
        nullptr, prn, kD093Choices)
{
    setObjectName(QStringLiteral("D093DlgFrm"));
    // Without a print object there is no print information either, and null is passed on.
    SetPrintInfo(prn ? &prn->PrintInfo() : nullptr);
}

TD093DlgFrm::~TD093DlgFrm() = default;

// The deposit list forms: every form that is not a receipt (as the print object reads them).
bool TD093DlgFrm::listForm()
{
    // Tested by exclusion, so a family unknown here counts as a list form and has the receipt
    // items disabled.
    const QString &family = Layout().family;
    return family != u"depositReceipt" && family != u"salesReceipt";
}

QList<std::pair<long, long>> TD093DlgFrm::OwnLists() const
{
    return { { kD093Dates, 20068 }, { kD093Dates, 20069 } };
}

// toRecord copies the screen to the record, otherwise the record goes to the screen. Nothing
// happens while the record or m_gen is not there.
void TD093DlgFrm::TransferJkn(bool toRecord)
{
    if (!m_rec || !m_gen)
        return;
    StD090PrintJkn &j = *m_rec;
    auto *picker = qobject_cast<TDTPickerEx *>(Ctrl(kD093Dates, 2008));
    if (toRecord) {
        j.iGenzaiGamen = Flag(kD093Top, 20103);
        j.cJknNm = cp932::cut(Text(kD093Top, 70053).trimmed(), 50);
        FormFromScreen();
        // An item that the screen does not have leaves its value in the record alone, instead of
        // overwriting it with an empty one. The lists and the text below follow the same rule.
        for (const ChoiceCheck &c : kD093Checks)
            if (Has(kD093Choices, c.item, 0))
                j.*c.field = Flag(kD093Choices, c.item);
        if (Has(kD093Dates, 20068))
            j.iSkyDayIdx = int16_t(ListValue(kD093Dates, 20068));
        if (picker)
            j.iSkyDay = picker->GetDateByValue();
        if (Has(kD093Dates, 20069))
            j.iTekiyoIdx = int16_t(ListValue(kD093Dates, 20069));
        if (Has(kD093Dates, 99021))
            j.cTekiyo = cp932::cut(Text(kD093Dates, 99021), 30);
        return;
    }
    SetChecked(kD093Top, 20103, j.iGenzaiGamen != 0);
    NameToScreen(j.cJknNm);
    FormToScreen();
    for (const ChoiceCheck &c : kD093Checks)
        SetChecked(kD093Choices, c.item, j.*c.field != 0);
    SetListValue(kD093Dates, 20068, j.iSkyDayIdx);
    if (picker)
        picker->SetDateByValue(j.iSkyDay);
    SetListValue(kD093Dates, 20069, j.iTekiyoIdx);
    SetText(kD093Dates, 99021, j.cTekiyo);
}

void TD093DlgFrm::SetEnableState()
{
    if (!m_gen || !m_rec)
        return;
    const bool list = listForm();
    // A bold button shows that company details are set, even while the button is disabled.
    boldButton(Ctrl(kD093Choices, 99007, 0), m_rec->iShousaiFlg == 1);
    Enable(kD093Choices, 99007, Checked(kD093Choices, 20061) && !list);
    for (const long item : { 20061, 21001 })
        Enable(kD093Choices, item, !list);
    Enable(kD093Dates, 20068, !list);
    Enable(kD093Dates, 20069, !list);
    // Left enabled for the depositReceipt family alone: list forms drop out by the first
    // condition, sales receipts by the second.
    Enable(kD093Choices, 20108, !list && Layout().family != u"salesReceipt");
    // List value 2 is the choice of an own entry: with 1 the date stays disabled, with 2 it can be
    // set. The description below works the same way.
    Enable(kD093Dates, 2008, !list && ListValue(kD093Dates, 20068) == 2);
    Enable(kD093Dates, 99021, !list && ListValue(kD093Dates, 20069) == 2);
    EnableShared();
}

// The check boxes need a new enable state because 20061 decides whether the company button can be
// used.
void TD093DlgFrm::OwnClick(long section, long item)
{
    if (section == kD093Choices && item == 99007)
        OpenCompanyDlg();
    else if (section == kD093Choices)
        SetEnableState();
}

bool TD093DlgFrm::OwnListClosed(long item)
{
    return item == 20068 || item == 20069;
}

void TD093DlgFrm::OpenCompanyDlg()
{
    // Repeats the button's condition, so a call that does not come from a click is refused while
    // the button is disabled.
    if (!m_rec || !IsEnabled(kD093Choices, 99007, 0))
        return;
    // Stores the choices made so far, since the company dialog works on this same record.
    TransferJkn(true);
    TD094DlgFrm dlg(parentWidget(), m_prn);
    dlg.SetPrintJkn(m_rec);
    (void)(CompanyDlgRunner ? CompanyDlgRunner(&dlg) : ShowModalForm(&dlg));
    // The dialog's result is not needed: the record itself tells whether the button is now bold.
    SetEnableState();
}

void TD093DlgFrm::CheckCompanyJkn()
{
    if (!m_rec)
        return;
    StD090PrintJkn &j = *m_rec;
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        ShowMsg(QStringLiteral("0000E_CANT_READ_USERINFO"));
    // 0 is the first company name, 1 the second, 2 none. An index out of range, or 1 with a blank
    // second name, falls back to 0: a stored 1 then prints the first name.
    if (j.iJshNmIdx < 0 || j.iJshNmIdx > 2 || (j.iJshNmIdx == 1 && cmp.cKshNm2Jo.trimmed().isEmpty()))
        j.iJshNmIdx = 0;
    const bool second = j.iJshNmIdx == 1;
    // Filled from the company data again, so a name changed there replaces the one stored in the
    // record.
    j.cJshNm1
        = j.iJshNmIdx == 2 ? QString() : cp932::cut((second ? cmp.cKshNm2Jo : cmp.cKshNm1Jo).trimmed(), 40);
    j.cJshNm2
        = j.iJshNmIdx == 2 ? QString() : cp932::cut((second ? cmp.cKshNm2Ge : cmp.cKshNm1Ge).trimmed(), 40);
    if (!j.cJshNm1.isEmpty())
        j.iShousaiFlg = 1;
    // 0 means that no account was chosen, so there is nothing to look up.
    if (j.iJshKouzaEDPNo == 0 || !m_prn)
        return;
    long edp = j.iJshKouzaEDPNo;
    QString err;
    (void)m_prn->ReadJshKouza(0, edp, err);
    const QString name = m_prn->ReadJshKouza(1, edp, err);
    (void)m_prn->ReadJshKouza(0, edp, err);
    // Only an empty name together with an error text counts as a lost account; an account that
    // merely has no name is kept.
    if (!name.isEmpty() || err.isEmpty())
        return;
    // The account is gone: the first account takes its place.
    edp = 0;
    err.clear();
    const QString first = m_prn->ReadJshKouza(1, edp, err);
    (void)m_prn->ReadJshKouza(0, edp, err);
    // edp went in as 0 and is read here as the number of the account found. Without a name no
    // account is taken and 0 is stored.
    j.iJshKouzaEDPNo = first.isEmpty() ? 0 : int32_t(edp);
    // The details flag is dropped only when nothing is left to print: with no account and name
    // index 2, a set iPrnTel alone still keeps it at 1.
    if (j.iJshKouzaEDPNo == 0 && j.iJshNmIdx == 2 && !j.iPrnPost && !j.iPrnTel && !j.iPrnTntsh
        && !j.iPrnAddress && !j.iPrnFax)
        j.iShousaiFlg = 0;
}

namespace d090print
{

// Returns null without a print object or helper, so the caller must be ready to get no dialog.
TD093DlgFrm *MakePrintDlg(QWidget *owner, TD090Prn *prn, TPrtHelper *helper, long shownEdp, bool afterPreview)
{
    if (!prn || !helper)
        return nullptr;
    // After a preview the print object keeps the slip it was already set to. Otherwise it gets
    // shownEdp, which the deposit window passes as -1 for a new slip.
    if (!afterPreview)
        prn->SetCurDnpyFlag(shownEdp);
    return new TD093DlgFrm(owner, prn, helper);
}

} // namespace d090print
