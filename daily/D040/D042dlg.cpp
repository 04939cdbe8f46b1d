/*
 * Carries the sales slip's print conditions between the record m_rec and the screen and keeps the
 * controls in step with the chosen form. TransferJkn copies in both directions by way of two
 * tables, and SetEnableState reads the form, the record and the lists to decide what can be used.
 * A loaded condition goes through AfterLoadJkn, which fills gaps from the company's data, and then
 * AdjustJkn, which replaces choices that no longer exist. The two option dialogs work on the same
 * record, so the enable rules run again after each.
 */
#include "daily/D040/D042dlg.h"

#include "base/Cp932.h"
#include "daily/D040/D040prn.h"
#include "daily/D040/D040prnjkn.h"
#include "daily/D040/D040proc.h"
#include "daily/D040/D043dlg.h"
#include "daily/D040/D044dlg.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/PrinterPicture.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "daily/DailyLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QTimer>

namespace
{
// Section numbers of the screen: a control is found by its section and item, and by an index where
// that is not enough.
constexpr long kTop = 1, kForm = 2, kContent = 4, kUnified = 5, kBill = 6, kPrinter = 7, kButtons = 8;
const QString kFunc = QStringLiteral("D040");

// Ties a check box to its field in the record. TransferJkn runs over the same rows in both
// directions, so a new box needs one row here and no further code for the transfer.
struct SalesCheck {
    long section, item, index;
    uint8_t StD040PrntJkn::*field;
};
const SalesCheck kChecks[] = {
    { kContent, 1013, 0, &StD040PrntJkn::shhnCd },
    { kContent, 13009, 0, &StD040PrntJkn::tkskTntsh },
    { kContent, 20001, 0, &StD040PrntJkn::dnpyNo },
    { kContent, 20061, 0, &StD040PrntJkn::jshInfo },
    { kContent, 20063, 0, &StD040PrntJkn::taxZero },
    { kContent, 20064, 0, &StD040PrntJkn::hssskNhnsh },
    { kContent, 20065, 0, &StD040PrntJkn::nhnshKngk },
    { kContent, 20066, 0, &StD040PrntJkn::hssskBpn },
    { kContent, 20067, 0, &StD040PrntJkn::hssskRangai },
    { kContent, 20074, 0, &StD040PrntJkn::bpnTkskRight },
    { kContent, 20075, 0, &StD040PrntJkn::tnkZero },
    { kContent, 20100, 0, &StD040PrntJkn::skyRyoshusho },
    { kContent, 20108, 0, &StD040PrntJkn::ryoshuHikae },
    { kUnified, 20099, 0, &StD040PrntJkn::hssskTouitsu },
    { kUnified, 20101, 0, &StD040PrntJkn::znkTaxMeisai },
    { kBill, 70110, 1, &StD040PrntJkn::kshKotei },
    { kPrinter, 20102, 0, &StD040PrntJkn::hssZumiMark },
};
// The same for lists; the chosen entry's value, not its text, goes into the record.
struct ListItem {
    long section, item;
    int16_t StD040PrntJkn::*field;
};
const ListItem kLists[] = {
    { kContent, 20062, &StD040PrntJkn::bikouIndex },
    { kUnified, 20098, &StD040PrntJkn::sryHsIndex },
    { kBill, 20068, &StD040PrntJkn::skyDayIndex },
    { kBill, 20069, &StD040PrntJkn::tkyIndex },
};

// Payment slips through an agency (OCR or barcode) are printed on their own paper, never to PDF.
bool isAgencyPayment(const prtform::Form &f)
{
    return f.slip.agencyPayment();
}

// Accepts null because callers pass the result of Ctrl directly, and a screen may lack the
// control.
void setBold(QWidget *w, bool bold)
{
    if (!w)
        return;
    QFont font = w->font();
    font.setBold(bold);
    w->setFont(font);
}
} // namespace

TD042DlgFrm::TD042DlgFrm(QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper)
    : TSlipRecPrintDlg(owner, QStringLiteral("印刷"), helper,
        SlipPrintItems { kFunc, QStringLiteral("D042"), QStringLiteral("::/D/D042.htm") }, proc, prn, kContent)
    , m_sales(proc)
{
    setObjectName(QStringLiteral("D042DlgFrm"));
    resize(720, 560);
}

// For a batch of slips. m_otherFunction hides the current-slip choice, makes CurrentOnly false and
// lets the shipped mark appear.
TD042DlgFrm::TD042DlgFrm(
    QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper, const SlipPrintItems &items)
    : TSlipRecPrintDlg(owner, QStringLiteral("印刷"), helper, items, proc, prn, kContent)
    , m_sales(proc)
    , m_otherFunction(true)
{
    // The name follows the screen: "D042" would give "D042DlgFrm".
    setObjectName(items.screen + QStringLiteral("DlgFrm"));
    resize(720, 560);
}

TD042DlgFrm::~TD042DlgFrm() = default;

void TD042DlgFrm::SetupScreen()
{
    // Marking slips shipped belongs to the batch runs; a company that never
    // marks (setting 2) neither shows nor takes the choice.
    StCMP cmp;
    // Here 0 means the company data was read. If the read fails the choice stays visible in a
    // batch; only a setting of 2 that was really read hides it.
    const bool shipped
        = m_otherFunction && !(TCmpMgr::Instance()->GetCmpData(cmp) == 0 && cmp.iHssZumiMarkKb == 2);
    if (QWidget *mark = Ctrl(kPrinter, 20102, 0)) {
        mark->setVisible(shipped);
        if (m_otherFunction)
            mark->setEnabled(shipped);
    }
    if (m_otherFunction)
        if (QWidget *current = Ctrl(kTop, m_items.current, 0))
            current->setVisible(false);
}

QList<std::pair<long, long>> TD042DlgFrm::OwnLists() const
{
    // The four lists of kLists, plus 20013, which TransferJkn handles as text.
    return { { kContent, 20062 }, { kUnified, 20098 }, { kBill, 20068 }, { kBill, 20069 }, { kBill, 20013 } };
}

// Copies the screen to the record if toRecord is true, otherwise the record to the screen. It does
// nothing until both the record and the screen exist.
void TD042DlgFrm::TransferJkn(bool toRecord)
{
    if (!m_rec || !m_gen)
        return;
    StD040PrntJkn &r = *m_rec;
    auto *picker = qobject_cast<TDTPickerEx *>(Ctrl(kBill, 2008));
    if (toRecord) {
        r.genzaiGamen = Flag(kTop, 20103);
        r.jknNm = cp932::cut(Text(kTop, 70053).trimmed(), 50);
        FormFromScreen();
        // A box or list the screen lacks leaves its field as it was. Without the Has test a
        // missing control would overwrite a loaded condition's value.
        for (const SalesCheck &c : kChecks)
            if (Has(c.section, c.item, c.index))
                r.*c.field = Flag(c.section, c.item, c.index);
        for (const ListItem &l : kLists)
            if (Has(l.section, l.item))
                r.*l.field = int16_t(ListValue(l.section, l.item));
        if (picker)
            r.ninniSkyDay = picker->GetDateByValue();
        if (Has(kBill, 20013))
            r.ninniTky = cp932::cut(Text(kBill, 20013).trimmed(), 30);
        return;
    }
    SetChecked(kTop, 20103, r.genzaiGamen != 0);
    NameToScreen(r.jknNm);
    FormToScreen();
    for (const SalesCheck &c : kChecks)
        SetChecked(c.section, c.item, r.*c.field != 0, c.index);
    for (const ListItem &l : kLists)
        SetListValue(l.section, l.item, r.*l.field);
    if (picker)
        picker->SetDateByValue(r.ninniSkyDay);
    SetText(kBill, 20013, r.ninniTky);
}

// Later calls override earlier ones, so the order matters: the general rules by style come first,
// the limits for forms with a stub last.
void TD042DlgFrm::SetEnableState()
{
    if (!m_gen || !m_info)
        return;
    const prtform::Form &f = Layout();
    const QString &style = f.slip.style;
    // Integer division keeps the leading digits of the form number: 7520012 / 10000 = 752, so all
    // forms from 7520000 to 7529999 count as special below.
    const int n = m_info->lYoshikiNo / 10000;
    const bool noPay = style != u"pay";
    const bool unified = style == u"unified";
    const bool delivery = style == u"A" || style == u"B" || style == u"C" || style == u"D";
    Enable(kForm, 99008, !f.slip.payment.isEmpty());
    // Bold tells the user that payment-slip settings are in effect behind this button; 99007 does
    // the same for the detail options.
    setBold(Ctrl(kForm, 99008, 0), m_rec->furikomiFlag == 1);
    if (Has(kContent, 20061, 0)) {
        // The options open only while 20061 is ticked, which is why OwnClick runs this method
        // after a click on that box.
        Enable(kContent, 99007, Checked(kContent, 20061) && noPay);
        setBold(Ctrl(kContent, 99007, 0), m_rec->shosaiFlag == 1);
    }
    for (long item : { 20061L, 20001L, 13009L, 1013L, 20075L })
        Enable(kContent, item, noPay);
    Enable(kBill, 20068, noPay);
    Enable(kBill, 20069, noPay);
    Enable(kContent, 20063, noPay && !unified);
    Enable(kContent, 20062, delivery);
    const bool special = n == 752 || n == 754;
    Enable(kContent, 20074, style == u"D" && !special);
    Enable(kContent, 20066, style == u"D" && !special);
    for (long item : { 20098L, 20099L, 20101L })
        Enable(kUnified, item, unified);
    // The delivery-note choices: a form with a delivery-note part.
    const bool note = f.hasPartKind(QStringLiteral("delivery")) && !special;
    Enable(kContent, 20064, note);
    Enable(kContent, 20065, note);
    Enable(kContent, 20067, !unified && noPay);
    Enable(kContent, 20100, f.hasPartKind(QStringLiteral("receipt")));
    // The date can be entered only while the list stands at value 2; the text 20013 follows list
    // 20069 in the same way.
    if (Has(kBill, 20068))
        Enable(kBill, 2008, ListValue(kBill, 20068) == 2 && noPay);
    if (Has(kBill, 20069))
        Enable(kBill, 20013, ListValue(kBill, 20069) == 2 && noPay);
    Enable(kBill, 70110, !unified && noPay && !f.slip.stub);
    // Preview and PDF need no printer; print without one says how to set it up.
    EnableShared();
    if (isAgencyPayment(f))
        m_furikomiForm = true;
    Enable(kContent, 20108, f.slip.stub);
    // Must stay after the rules above: 1013, for example, was enabled there for any style but
    // "pay" and is switched off again here.
    if (f.slip.stub)
        for (long item : { 1013L, 13009L, 20075L, 20067L, 20062L })
            Enable(kContent, item, false);
}

bool TD042DlgFrm::PdfAllowed()
{
    return !isAgencyPayment(Layout());
}

bool TD042DlgFrm::CurrentOnly() const
{
    // A batch has no current slip, so a ticked genzaiGamen in its record is ignored.
    return !m_otherFunction && m_rec->genzaiGamen != 0;
}

// ------------------------------------------------------------ option dialogs

void TD042DlgFrm::OpenOptionDlg()
{
    // The method is public, so it checks the button's state itself instead of relying on a click.
    if (!IsEnabled(kContent, 99007, 0))
        return;
    TD043DlgFrm dlg(parentWidget(), m_sales);
    // The dialog edits m_rec directly and puts the old values back itself unless it ends with OK.
    // Its result can therefore be ignored; SetEnableState then renews the bold type.
    dlg.SetPrntJkn(m_rec);
    dlg.SetReportInfo(m_info);
    dlg.SetScreens(m_items);
    (void)ShowModalForm(&dlg);
    SetEnableState();
}

void TD042DlgFrm::OpenFurikomiDlg()
{
    if (!IsEnabled(kForm, 99008, 0))
        return;
    TD044DlgFrm dlg(parentWidget(), m_sales);
    dlg.SetPrntJkn(m_rec);
    dlg.SetScreens(m_items);
    // Agency slips are kind 1 and barcode slips kind 2; for any other payment value SetSlipKind is
    // not called.
    const QString &payment = Layout().slip.payment;
    if (payment == u"agency")
        dlg.SetSlipKind(1);
    else if (payment == u"barcode")
        dlg.SetSlipKind(2);
    (void)ShowModalForm(&dlg);
    SetEnableState();
}

// --------------------------------------------------------- saved conditions

void TD042DlgFrm::AfterLoadJkn()
{
    StD040PrntJkn &r = *m_rec;
    // Payment-slip settings the condition leaves empty come from the company.
    StCMP cmp;
    if (!m_sales->GetCmpData(cmp))
        qCWarning(lcDaily) << "own-company data not read";
    // A value in the condition wins over the company's; a field of spaces alone counts as empty.
    const auto fill = [](QString &field, const QString &v) {
        if (field.trimmed().isEmpty())
            field = v.trimmed();
    };
    fill(r.kaishaCd, cmp.cJshInfoNChr2);
    fill(r.printerMaker, cmp.cJshInfoNChr4);
    fill(r.printerModel, cmp.cJshInfoNChr5);
    if (r.inshiKijun == 0) {
        // The whole part and the sign are put together, so decimals drop out: 50000.75 gives
        // 50000. If the company's amount is 0 too, 31500 is used.
        const _CDecimal &m = cmp.mJshInfoNMny1;
        r.inshiKijun = int32_t(qint64(m.integerPart()) * m.sign());
        if (r.inshiKijun == 0)
            r.inshiKijun = 31500;
    }
    int width = 0, adj = 0;
    // One company number holds both barcode values. Each is taken only where the condition has 0.
    TFurikomiCode::UnpackModule(cmp.iJshInfoNInt6, width, adj); // a width of 0 reads as 16
    if (r.moduleWidth == 0)
        r.moduleWidth = width;
    if (r.moduleAdj == 0)
        r.moduleAdj = adj;
    // The company field packs three values by byte position: 20, 6 and 20, together 46. It is
    // encoded first because a Japanese character takes two bytes in CP932, and padded so that a
    // short text still splits at the right places.
    const QByteArray printer = cp932::encode(cmp.cJshInfoNChr7).leftJustified(46, ' ');
    fill(r.kaizoudo, cp932::decode(printer.mid(0, 20)));
    fill(r.kyushi, cp932::decode(printer.mid(20, 6)));
    fill(r.toner, cp932::decode(printer.mid(26, 20)));
    fill(r.dataId, cmp.cJshInfoNChr8);
    AdjustJkn();
}

void TD042DlgFrm::AdjustJkn()
{
    StD040PrntJkn &r = *m_rec;
    StCMP cmp;
    // Choice 2 for the first name and 3 for the second take nothing from the company, so only that
    // pair can skip the read.
    if (!(r.jshNmIndex == 2 && r.kanyushaIndex == 3))
        if (!m_sales->GetCmpData(cmp))
            qCWarning(lcDaily) << "own-company data not read";
    // The first pass handles jshNmIndex with values 0 to 2, the second kanyushaIndex with 1 to 3.
    // In both, b is the company's first name and b + 1 its second; b + 2 means no name in the
    // first pass and free text in the second.
    for (int b = 0; b <= 1; ++b) {
        int16_t &index = b == 0 ? r.jshNmIndex : r.kanyushaIndex;
        // An index out of range falls back to the first name: a kanyushaIndex of 0 or 5 becomes 1.
        if (index < b || index > b + 2)
            index = int16_t(b);
        // The second name may have been removed since the condition was saved.
        if (index == b + 1 && cmp.cKshNm2Jo.trimmed().isEmpty())
            index = int16_t(b);
        QString l1, l2;
        if (index == b) {
            l1 = cmp.cKshNm1Jo;
            l2 = cmp.cKshNm1Ge;
        } else if (index == b + 1) {
            l1 = cmp.cKshNm2Jo;
            l2 = cmp.cKshNm2Ge;
        } else if (b == 1) {
            l1 = r.kanyushaNm1Free;
            l2 = r.kanyushaNm2Free;
        }
        if (b == 0) {
            r.jshNm1 = l1.trimmed();
            r.jshNm2 = l2.trimmed();
            // The flags are only raised in this loop; a blank name leaves them as they were.
            if (!r.jshNm1.isEmpty())
                r.shosaiFlag = 1;
        } else {
            r.kanyushaNm1Sel = l1.trimmed();
            r.kanyushaNm2Sel = l2.trimmed();
            if (!r.kanyushaNm1Sel.isEmpty() || !r.kanyushaNm2Sel.isEmpty())
                r.furikomiFlag = 1;
        }
    }
    // An account number of 0 means none is printed, so there is nothing to look up.
    if (r.jshKouzaEDPNo != 0) {
        long edp = r.jshKouzaEDPNo;
        QString err;
        (void)m_sales->ReadJshKouza(0, edp, err);
        err.clear();
        const QString name = m_sales->ReadJshKouza(1, edp, err);
        // An empty name alone does not mean the account is missing; an error must come with it.
        if (name.isEmpty() && !err.isEmpty()) {
            // The account is gone: the first account of the company, or none.
            (void)m_sales->ReadJshKouza(0, edp, err);
            edp = 0;
            err.clear();
            const QString first = m_sales->ReadJshKouza(1, edp, err);
            r.jshKouzaEDPNo = first.isEmpty() ? 0 : int32_t(edp);
            // With no account, no name and none of the five switches, no detail is left to print,
            // so the flag is cleared. TD043DlgFrm::Ok applies the same test.
            if (r.jshKouzaEDPNo == 0 && r.jshNmIndex == 2 && !r.postNo && !r.telNo && !r.tntshNm && !r.address
                && !r.faxNo)
                r.shosaiFlag = 0;
        }
        (void)m_sales->ReadJshKouza(0, edp, err);
    }
}

bool TD042DlgFrm::SaveWithJkn(QString &err)
{
    // The payment-slip settings saved with the conditions are the company's too.
    return m_sales->HozonFurikomiInfo(*m_rec, err);
}

// ------------------------------------------------------------------ events

void TD042DlgFrm::OwnClick(long section, long item)
{
    switch (item) {
    case 99007:
        // The button section uses the number 99007 as well, and a click there must not open the
        // options.
        if (section != kButtons)
            OpenOptionDlg();
        return;
    case 99008:
        OpenFurikomiDlg();
        return;
    case 20061:
    case 20064:
        SetEnableState();
        return;
    default:
        return;
    }
}

bool TD042DlgFrm::OwnChange(long item, QWidget *sender)
{
    // False while the list of 20068 is open; OwnListClosed answers true for the same item, so the
    // choice counts once the list has closed.
    return !(item == 20068 && ListOpen(sender));
}

bool TD042DlgFrm::OwnListClosed(long item)
{
    return item == 20068;
}
