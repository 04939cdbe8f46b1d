/*
 * Moves the invoice print conditions between the screen and a record, and decides which controls
 * are usable and whether output may start. TransferJkn is the hub: with true it reads the screen
 * into m_rec, with false it writes m_rec back. A click first settles the rules between slip totals
 * and subtotals on the screen, then reads the screen into the record, then renews the enabled
 * states. Print reads the screen first as well, because the later checks judge the record. The two
 * sub-dialogs work on copies of their values, and the record changes only when they end with mrOk.
 */
#include "daily/D080/D082dlg.h"

#include "daily/SlipProc.h"

#include "daily/D080/D080prn.h"
#include "daily/D080/D083dlg.h"
#include "daily/D080/D084dlg.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/DTPickerEx.h"

#include <QComboBox>
#include <QFont>
#include <QSignalBlocker>

namespace
{
// Section numbers of the generated screen. A control is addressed by section, item and index, so
// an item number needs its section with it.
constexpr long kTop = 1, kForm = 2, kCommon = 31, kDetail = 41, kSlipTotal = 42, kSubtotal = 43, kTotal = 44,
               kCount = 51, kMemo = 52, kOwnItem = 6, kD082Buttons = 8;

// Ties one check box to the flag it stands for. TransferJkn walks the table in both directions, so
// a new row is both read and shown without further code.
struct InvoiceBox {
    long section, item, index;
    quint8 StD080PrintInfo::*field;
};
// The index matters: 70110 is the one row that uses index 1. Boxes that the current screen lacks
// are skipped on reading, so their flags in the record keep their values.
const InvoiceBox kBoxes[] = {
    { kTop, 70068, 0, &StD080PrintInfo::shmOnly },
    { kCommon, 70069, 0, &StD080PrintInfo::jshInfo },
    { kCommon, 70072, 0, &StD080PrintInfo::tntsh },
    { kCommon, 70073, 0, &StD080PrintInfo::taxZero },
    { kCommon, 70111, 0, &StD080PrintInfo::zkmTax },
    { kCommon, 70110, 1, &StD080PrintInfo::kshFixed },
    { kDetail, 70074, 0, &StD080PrintInfo::tnkZero },
    { kDetail, 70075, 0, &StD080PrintInfo::nykn },
    { kDetail, 70076, 0, &StD080PrintInfo::dnpyNo },
    { kDetail, 70088, 0, &StD080PrintInfo::otherTksk },
    { kDetail, 70089, 0, &StD080PrintInfo::otherHsssk },
    { kSlipTotal, 70097, 0, &StD080PrintInfo::dnpyGross },
    { kSlipTotal, 70095, 0, &StD080PrintInfo::dnpyNet },
    { kSlipTotal, 70096, 0, &StD080PrintInfo::dnpyTax },
    { kSubtotal, 70100, 0, &StD080PrintInfo::subGross },
    { kSubtotal, 70098, 0, &StD080PrintInfo::subNet },
    { kSubtotal, 70099, 0, &StD080PrintInfo::subTax },
    { kTotal, 70104, 0, &StD080PrintInfo::totalGross },
    { kTotal, 70102, 0, &StD080PrintInfo::totalNet },
    { kTotal, 70103, 0, &StD080PrintInfo::totalTax },
    { kMemo, 70077, 0, &StD080PrintInfo::bikouFlag },
    { kOwnItem, 70078, 0, &StD080PrintInfo::ownItem },
};
constexpr std::initializer_list<long> kSlipTotalItems = { 70097, 70095, 70096 };
constexpr std::initializer_list<long> kSubtotalItems = { 70100, 70098, 70099 };

void boldCaption(QWidget *w, bool bold)
{
    if (!w)
        return;
    QFont font = w->font();
    font.setBold(bold);
    w->setFont(font);
}
} // namespace

TD082DlgFrm::TD082DlgFrm(QWidget *owner, TD080Proc *proc, TD080Prn *prn, TPrtHelper *helper)
    : TSlipRecPrintDlg(owner, QStringLiteral("請求書の印刷"), helper,
        SlipPrintItems { QStringLiteral("D080"), QStringLiteral("D082"), QStringLiteral("::/D/D082.htm"),
            kTop, kForm, 7, kD082Buttons, 0, 99001, 99002, 99010 },
        nullptr, prn, kCommon)
    , m_billing(proc)
{
    setObjectName(QStringLiteral("D082DlgFrm"));
}

TD082DlgFrm::~TD082DlgFrm() = default;

// Reads the company record on each call. A failed read counts as not allowed, so the stricter rule
// applies then.
bool TD082DlgFrm::kindOneAllowed()
{
    StCMP cmp;
    return TCmpMgr::Instance()->GetCmpData(cmp) == 0 && cmp.iSubTtlKb1Um == 1;
}

// Looks at the box on the screen, while Print and OutputOk look at shmOnly in the record. The two
// agree only after TransferJkn(true).
bool TD082DlgFrm::cutoffOnly() const
{
    return Checked(kTop, 70068);
}

QList<std::pair<long, long>> TD082DlgFrm::OwnLists() const
{
    return { { kSubtotal, 70101 }, { kCount, 70090 }, { kOwnItem, 70081 } };
}

void TD082DlgFrm::SetupScreen()
{
    makeKmkList();
}

// The customer's custom items in use, each entry with its item code.
void TD082DlgFrm::makeKmkList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kOwnItem, 70081));
    if (!c)
        return;
    // Clearing and filling the list would otherwise send change signals, and these must not be
    // taken for a choice of the operator.
    const QSignalBlocker quiet(c);
    c->clear();
    m_hasKmk = false;
    // The calls with true stand before and after the loop, and the calls with false deliver one
    // entry each. All of them share code, name and err.
    qint64 code = 0;
    QString name, err;
    (void)m_billing->ReadKmkList(code, name, true, err);
    while (m_billing->ReadKmkList(code, name, false, err)) {
        // An entry without a name is left out. If no entry has a name, m_hasKmk stays false and
        // SetEnableState locks both custom item controls.
        if (name.trimmed().isEmpty())
            continue;
        c->addItem(name.trimmed(), qlonglong(code));
        m_hasKmk = true;
    }
    // The loop ends at the end of the data as well as on a failure. Only err tells them apart, so
    // anything but the end code is shown.
    if (err != kReadEofCode)
        ShowMsg(err);
    (void)m_billing->ReadKmkList(code, name, true, err);
}

void TD082DlgFrm::TransferJkn(bool toRecord)
{
    if (!m_rec || !m_gen)
        return;
    StD080PrintInfo &r = *m_rec;
    auto *picker = qobject_cast<TDTPickerEx *>(Ctrl(kCommon, 70079));
    // Reading the screen only touches fields whose control exists and, for lists, has a choice.
    // Whatever the screen cannot tell stays in the record as it was.
    if (toRecord) {
        r.jknNm = Text(kTop, 70053);
        FormFromScreen();
        r.reportId = m_info->lYoshikiNo;
        for (const InvoiceBox &b : kBoxes)
            if (Has(b.section, b.item, b.index))
                r.*b.field = Flag(b.section, b.item, b.index);
        if (Has(kSubtotal, 70101) && ListIndex(kSubtotal, 70101) >= 0)
            r.subKind = qint32(ListValue(kSubtotal, 70101));
        // Stored as the position in the list, not as the value of the entry as with subKind above.
        // Reordering the entries of 70090 would change the meaning of saved conditions.
        if (Has(kCount, 70090) && ListIndex(kCount, 70090) >= 0)
            r.maisuuKind = ListIndex(kCount, 70090);
        if (picker)
            r.skyDay = qint32(picker->GetDateByValue());
        if (Has(kMemo, 70082))
            r.bikou = Text(kMemo, 70082);
        if (Has(kOwnItem, 70081) && ListIndex(kOwnItem, 70081) >= 0)
            r.ownItemCode = qint32(ListValue(kOwnItem, 70081));
        return;
    }
    NameToScreen(r.jknNm);
    // A record without a form number (0) keeps the form that is current. This has to be settled
    // before FormToScreen puts the form on the screen.
    m_info->lYoshikiNo = r.reportId != 0 ? r.reportId : m_info->lYoshikiNo;
    FormToScreen();
    for (const InvoiceBox &b : kBoxes)
        SetChecked(b.section, b.item, r.*b.field != 0, b.index);
    SetListValue(kSubtotal, 70101, r.subKind);
    SetListIndex(kCount, 70090, r.maisuuKind);
    if (picker)
        picker->SetDateByValue(r.skyDay);
    SetText(kMemo, 70082, r.bikou);
    // No item chosen yet: the first one of the list.
    if (r.ownItemCode == 0 && m_hasKmk) {
        // The choice goes into the record at once, so record and screen agree even if the operator
        // never touches the list. If the first entry has code 12, ownItemCode becomes 12.
        SetListIndex(kOwnItem, 70081, 0);
        r.ownItemCode = qint32(ListValue(kOwnItem, 70081));
    } else {
        SetListValue(kOwnItem, 70081, r.ownItemCode);
    }
}

void TD082DlgFrm::SetEnableState()
{
    if (!m_gen || !m_info || !m_rec)
        return;
    // The shared rules run first, because the lines below override some of their results.
    EnableShared();
    const bool a = cutoffOnly();
    const prtform::Form &f = Layout();
    // Forms of payment slips only.
    const bool p = f.slip.style == u"pay";
    const bool da = f.family == u"detailInvoice", db = f.family == u"summaryInvoice";
    // This loop only switches off. Without the cutoff alone, these buttons keep the state they had
    // after EnableShared, while 99001 is enabled in either case.
    if (a)
        for (long item : { 99002L, 99010L, 99003L, 99004L, 99005L })
            Enable(kD082Buttons, item, false);
    Enable(kD082Buttons, 99001, true);
    Enable(kTop, 70053, !a);
    Enable(kForm, 1175, !a);
    Enable(kCommon, 70079, !a);
    // The invoice-and-slip forms print a payment slip too.
    Enable(kForm, 99008, !a && (p || f.slip.agencyPayment()));
    for (long item : { 70069L, 70072L, 70073L, 70111L })
        Enable(kCommon, item, !a && !p);
    // CallD083Dlg tests the state of this button before it opens, so the condition here also
    // decides whether the dialog can be reached at all.
    Enable(kCommon, 99009, !a && Checked(kCommon, 70069) && !p);
    Enable(kCommon, 70110, !a && !p);
    for (long item : { 70074L, 70075L, 70076L, 70089L })
        Enable(kDetail, item, !a && da);
    for (long item : kSlipTotalItems)
        Enable(kSlipTotal, item, !a && da);
    for (long item : kSubtotalItems)
        Enable(kSubtotal, item, !a && da);
    for (long item : { 70104L, 70102L, 70103L })
        Enable(kTotal, item, !a && da);
    // The kind list is of use only with at least one subtotal box checked. Example for a detailed
    // invoice: with 70098 checked and kind 1, the list is open and 70088 is locked; with kind 2
    // both are open.
    bool anySub = false;
    for (long item : kSubtotalItems)
        anySub = anySub || Checked(kSubtotal, item);
    Enable(kSubtotal, 70101, !a && da && anySub);
    Enable(kDetail, 70088, !a && da && !(anySub && ListValue(kSubtotal, 70101) == 1));
    Enable(kCount, 70090, !a && db);
    Enable(kMemo, 70077, !a && db);
    Enable(kMemo, 70082, !a && db && Checked(kMemo, 70077));
    Enable(kOwnItem, 70078, m_hasKmk);
    // On a screen without the box 70078 nothing can switch the list on, so having entries is
    // enough.
    Enable(kOwnItem, 70081, m_hasKmk && (!Has(kOwnItem, 70078, 0) || Checked(kOwnItem, 70078)));
    // Bold captions show that the dialog behind the button has something switched on. Both flags
    // are worked out when those dialogs are closed with OK.
    boldCaption(Ctrl(kCommon, 99009, 0), m_rec->shosai == 1);
    boldCaption(Ctrl(kForm, 99008, 0), m_rec->furikomiFlag == 1);
}

bool TD082DlgFrm::CheckInput()
{
    if (!m_rec || Layout().family != u"detailInvoice" || !Has(kSubtotal, 70101))
        return true;
    const StD080PrintInfo &r = *m_rec;
    // Kind 1 (by customer) needs the company's switch.
    const qint32 k = r.subKind;
    // The kind matters only when a subtotal is printed. Kind 0 without any subtotal box passes;
    // kind 1 with subNet set is refused if the company does not allow it; kind 3 passes in any
    // case.
    if ((k >= 1 && k <= 4 && (k != 1 || kindOneAllowed())) || !(r.subGross || r.subNet || r.subTax))
        return true;
    // Puts the record back on the screen, so that the operator sees the values that were refused.
    TransferJkn(false);
    const QString caption = m_billing->GetKmkName(70101);
    ShowMsg(
        QStringLiteral("1000N_GA_NO_INPUT"), { caption.isEmpty() ? QStringLiteral("小計の種類") : caption });
    Focus(kSubtotal, 70101);
    return false;
}

bool TD082DlgFrm::OutputOk()
{
    if (m_rec && m_rec->shmOnly)
        return true;
    // The value -1 has all bits set, so the test of bit 0 catches a failed read without a case of
    // its own. 0 and 2 pass, 1 and 3 refuse.
    const long right = TSlipProc::ReadVisitorFlag(); // a failed read (-1) refuses
    if (right & 1) {
        ShowMsg(QStringLiteral("D080E_PRINT_KENGEN"));
        return false;
    }
    return true;
}

void TD082DlgFrm::Print()
{
    if (!m_rec || !m_gen)
        return;
    // Has to come first: shmOnly, CheckInput and the form number used by formCheck are all taken
    // from what this call stores.
    TransferJkn(true);
    if (m_rec->shmOnly) {
        // The cutoff alone needs no printer and asks nothing; a check that cannot run stops it.
        if (formCheck(false))
            Confirm(1);
        return;
    }
    if (!CheckInput())
        return;
    TSlipPrintDlg::Print();
}

bool TD082DlgFrm::OutputAgreed(int mode)
{
    (void)mode;
    return formCheck(true);
}

// Whether a checked customer has an invoice form of its own other than the
// chosen one; with ask, the operator may stop there (No).
bool TD082DlgFrm::formCheck(bool ask)
{
    if (!m_info)
        return false;
    QString err;
    quint8 mismatch = 0;
    // A false result means that the check itself could not run, and this stops the output whether
    // or not ask is set. A differing form is reported through mismatch instead.
    if (!m_billing->ChkSkyshYsk(m_info->lYoshikiNo, m_edpList, err, mismatch)) {
        ShowMsg(err);
        return false;
    }
    // Without ask a differing form is no obstacle, so the cutoff alone is stopped only by a check
    // that failed.
    if (!ask || mismatch == 0)
        return true;
    return Ask(QStringLiteral("D080N_SEIKYU_DIFF"), { m_info->cYoshikiNm }) != mrNo;
}

void TD082DlgFrm::CallD083Dlg()
{
    if (!IsEnabled(kCommon, 99009, 0) || !m_rec)
        return;
    TD083DlgFrm dlg(parentWidget(), m_billing);
    dlg.SetValues(*m_rec);
    // The dialog lives on the stack. The pointer must be cleared as soon as the modal call
    // returns, or OwnCompanyDialog would hand out a dead object.
    m_d083 = &dlg;
    const int result = ShowModalForm(&dlg);
    m_d083 = nullptr;
    if (result == mrOk)
        dlg.GetValues(*m_rec);
    SetEnableState();
}

void TD082DlgFrm::CallD084Dlg()
{
    if (!IsEnabled(kForm, 99008, 0) || !m_rec)
        return;
    // Brings the record up to date before its values are copied into the dialog.
    TransferJkn(true);
    TD084DlgFrm dlg(parentWidget(), m_billing);
    const QString &payment = Layout().slip.payment;
    if (payment == u"agency")
        dlg.SetMode(1);
    else if (payment == u"barcode")
        dlg.SetMode(2);
    // Mode, deadline permission and values have to be set before the dialog is shown, because its
    // FormShow fills the controls from them only the first time.
    dlg.SetDeadlineAllowed(m_shmBilling);
    dlg.SetValues(*m_rec);
    m_d084 = &dlg;
    const int result = ShowModalForm(&dlg);
    m_d084 = nullptr;
    // Only OK hands the settings back.
    if (result == mrOk)
        dlg.GetValues(*m_rec);
    SetEnableState();
}

// Changes the screen only. The flags in the record follow with the next TransferJkn(true).
void TD082DlgFrm::clearBoxes(long section, std::initializer_list<long> items)
{
    for (long item : items)
        SetChecked(section, item, false);
}

void TD082DlgFrm::OwnClick(long section, long item)
{
    if (item == 99009) {
        CallD083Dlg();
        return;
    }
    if (item == 99008) {
        CallD084Dlg();
        return;
    }
    if (item == 70078) {
        TransferJkn(true);
        SetEnableState();
        return;
    }
    const auto any = [this](long s, std::initializer_list<long> items) {
        bool on = false;
        for (long i : items)
            on = on || Checked(s, i);
        return on;
    };
    // Slip totals go with subtotals by customer only (kind 1, where the company allows it).
    const bool kindOne = kindOneAllowed();
    // The box just clicked wins. Example: 70095 is checked while 70098 is on. If kind 1 is
    // allowed, the list moves to kind 1 and both stay; otherwise the three subtotal boxes are
    // cleared. The other way round, checking 70098 with kind 2 clears the slip totals.
    if (section == kSlipTotal && Checked(section, item) && any(kSubtotal, kSubtotalItems)) {
        if (kindOne)
            SetListValue(kSubtotal, 70101, 1);
        else
            clearBoxes(kSubtotal, kSubtotalItems);
    } else if (section == kSubtotal && Checked(section, item) && any(kSlipTotal, kSlipTotalItems)
        && (!kindOne || ListValue(kSubtotal, 70101) > 1)) {
        clearBoxes(kSlipTotal, kSlipTotalItems);
    }
    // Runs after the boxes have been settled, so the record never receives the combination that
    // was just resolved.
    TransferJkn(true);
    SetEnableState();
}

bool TD082DlgFrm::OwnChange(long item, QWidget *sender)
{
    if (item == 70101) {
        // While the list is dropped down, the choice may still be moving. Applying the rule now
        // could clear the slip totals for a kind the operator only passes over.
        if (ListOpen(sender))
            return false;
        if (ListValue(kSubtotal, 70101) > 1)
            clearBoxes(kSlipTotal, kSlipTotalItems);
        return true;
    }
    return !(item == 70090 && ListOpen(sender));
}

bool TD082DlgFrm::OwnListClosed(long item)
{
    // The same two lists that OwnChange holds back while they are open.
    return item == 70101 || item == 70090;
}

QString TD082DlgFrm::PdfOwnName() const
{
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        return QString();
    return cmp.cKshNm1Jo.trimmed();
}

bool TD082DlgFrm::PdfAllowed()
{
    return !Layout().slip.agencyPayment();
}

void TD082DlgFrm::AfterLoadJkn()
{
    // What the condition leaves empty comes from the company's payment-slip settings.
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        return;
    // Only empty fields are filled: blank text or 0 counts as not set, so a value saved with the
    // condition goes before the company's.
    StD080PrintInfo &r = *m_rec;
    if (r.kaishaCd.trimmed().isEmpty())
        r.kaishaCd = cmp.cJshInfoNChr2.trimmed();
    if (r.inshiKijun == 0) {
        const _CDecimal &m = cmp.mJshInfoNMny1;
        // Drops the fraction and puts the sign back. If the company's amount is 0 as well, 31500
        // is used.
        r.inshiKijun = qint32(qint64(m.integerPart()) * m.sign());
        if (r.inshiKijun == 0)
            r.inshiKijun = 31500;
    }
    int width = 16, adj = 0;
    TFurikomiCode::UnpackModule(cmp.iJshInfoNInt6, width, adj); // a width of 0 reads as 16
    // Width and adjustment are judged separately. A condition with width 20 and adjustment 0 keeps
    // its 20 and takes the company's adjustment.
    if (r.moduleWidth == 0)
        r.moduleWidth = width;
    if (r.moduleAdj == 0)
        r.moduleAdj = adj;
    if (r.dataId.trimmed().isEmpty())
        r.dataId = cmp.cJshInfoNChr8.trimmed().left(2);
}

bool TD082DlgFrm::SaveWithJkn(QString &err)
{
    // The payment-slip settings saved with the conditions are the company's too.
    return m_billing->HozonFurikomiInfo(*m_rec, err);
}
