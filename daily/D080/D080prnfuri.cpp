// Invoices with a payment slip (report kind 3): one billing customer a part.

#include "daily/D080/D080prn.h"

#include "base/CDecimal.h"
#include "base/Cp932.h"
#include "daily/D080/D080util.h"
#include "daily/FurikomiPrn.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TFurikomiSetting.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"

namespace
{

// "yyyy/mm/dd" of a yyyymmdd number; empty for none.
QString furikomiDate(qint64 ymd)
{
    // Zero and negative numbers both count as no date, so a caller can pass an unset day without
    // testing it first.
    if (ymd <= 0)
        return QString();
    // 20240305 splits into 2024, 3 and 5 and gives "2024/03/05"; the digits are only split, not
    // checked against a calendar.
    return QString::asprintf("%04d/%02d/%02d", int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100));
}

// The payment slip of a form code's file; none without a readable file.
prtform::SlipLayout slipOfCode(const QString &formCode)
{
    // The load's error text ends here: the two form tests below get a default layout for a form
    // that cannot be loaded and have no way to report why.
    QString err;
    const auto form = prtform::Load(formCode.trimmed(), err);
    return form ? form->slip : prtform::SlipLayout();
}

// The payment slip of the form prepared for the run.
prtform::SlipLayout slipOfRun(const TPrtHelper *helper)
{
    // A missing helper and a helper with no current form are treated alike, so callers need no
    // null test of their own.
    const prtform::Form *form = helper ? helper->CurrentForm() : nullptr;
    return form ? form->slip : prtform::SlipLayout();
}

// Whole yen, rounded half up.
QString furikomiYen(const _CDecimal &value)
{
    _CDecimal v = value;
    return v.toQString(0, 0);
}

// Slots of the print table row (kind 3).
enum : int {
    // Each number is an index into StTmpPrintInfo::s and has to match the column at the same
    // position of kInvSlots in D080prnread.cpp, for example 12 for cPostNo. A slot whose column is
    // not among those of the print kind stays empty.
    kEdp = 0,
    kCode = 1,
    kPost = 12,
    kAddr1 = 13,
    kAddr2 = 14,
    kName = 15,
    kDept = 16,
    kHonorific = 18,
    kTax = 23,
    kBilled = 25,
    kTermKind = 27,
    kTermDays = 28,
    kTermMonths = 29,
    kTermDay = 30,
};

} // namespace

// Loads the form file by its code, so it does not depend on a form being prepared for the run; the
// printing methods below ask slipOfRun instead.
bool TD080Prn::IsAgencyForm(const QString &formCode)
{
    return slipOfCode(formCode).agencyPayment();
}

// The same "barcode" test decides in PrintFurikomiPart between the Conveni and the Postal kind of
// code.
bool TD080Prn::IsConveniForm(const QString &formCode)
{
    return slipOfCode(formCode).payment == u"barcode";
}

// Splits by cp932 bytes, not characters. Three double-byte characters with n = 5 give a head of
// two (4 bytes) and a tail of one. The tail is not limited to n, so a caller needing more lines
// divides it again.
void TD080Prn::DivideText(const QString &text, int n, QString &head, QString &tail)
{
    // Head and tail keep their old contents here, so a caller that reuses its strings must clear
    // them first.
    if (text.isEmpty() || n < 1)
        return;
    if (cp932::byteLength(text) <= n) {
        head = text;
        tail.clear();
        return;
    }
    head = cp932::cut(text, n); // one byte less where byte n starts a double-byte character
    tail = text.mid(head.size());
}

// Tells whether the amount may go into the eight boxes: empty, negative and 100,000,000 or more
// are refused, and a slip with agency payment has the lower ceiling of 1,000,000. It reads the
// run's form, so that must be prepared before the call.
bool TD080Prn::CheckFurikomiKingaku(const QString &amount) const
{
    const QString t = amount.trimmed();
    if (t.isEmpty())
        return false;
    const _CDecimal v(t);
    if (v < _CDecimal(0) || v >= _CDecimal(100000000))
        return false;
    return !(slipOfRun(m_helper).agencyPayment() && v > _CDecimal(1000000));
}

// Right-aligns the text in width columns and returns the one at the 1-based position. "123" in
// width 5 becomes two blanks and the digits, so position 3 gives "1" and position 1 a blank.
// Longer text loses its leading characters; a position outside the field gives an empty string.
QString TD080Prn::GetFormatedCdChar(const QString &text, int width, int position)
{
    const QString f = text.trimmed().right(width).rightJustified(width, QLatin1Char(' '));
    return position >= 1 && position <= f.size() ? f.mid(position - 1, 1) : QString();
}

int TD080Prn::PrintFurikomiPage(long page, QString &errText)
{
    if (!m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return 0;
    }
    // The customer list is read again only when the table or kind differs from the one held or no
    // list is held; the rows themselves come by window in FetchInvMeisai.
    if (!m_billing->OpenInvMeisai(m_kind, m_printTable, errText))
        return 0;
    // A sheet of payment slips carries one customer a slip; an invoice part
    // beside a slip (a sheet of both) shows that customer's invoice.
    QList<int> slips = sheetParts(QStringLiteral("pay"));
    // A form without "pay" parts is taken to have its customers on parts 1 to sheetCustomers().
    if (slips.isEmpty())
        for (int p = 1; p <= sheetCustomers(); ++p)
            slips << p;
    const QList<int> bills = sheetParts(QStringLiteral("bill"));
    // Pages count from 1 and rows from 0: with two slips a sheet, page 3 starts at row 4 and takes
    // rows 4 and 5. The loop also stops at m_rowCount, so the last sheet may be partly filled.
    const int first = int(page - 1) * int(slips.size());
    for (int i = 0; i < slips.size() && first + i < m_rowCount; ++i) {
        StTmpPrintInfo r;
        // The order matters: the row is fetched before the slip is filled from it, and the invoice
        // part comes last. Slips and invoice parts pair up by index; a slip without a partner
        // prints alone. The first failing step ends the page with its own errText.
        if (!m_billing->FetchInvMeisai(first + i, r, errText) || !PrintFurikomiPart(r, slips.at(i), errText)
            || (i < bills.size() && !PrintGoukeiPart(r, bills.at(i), errText))) {
            m_billing->CloseInvMeisai();
            return 0;
        }
    }
    m_billing->CloseInvMeisai();
    return 1;
}

// Fills one slip from the customer's row, the print conditions in m_info and the company data. The
// header call comes before the fields, and some fields are set twice, so the order of the blocks
// counts.
bool TD080Prn::PrintFurikomiPart(const StTmpPrintInfo &r, int part, QString &errText)
{
    const StD080PrintInfo &i = m_info;
    const prtform::SlipLayout slip = slipOfRun(m_helper);
    const bool agency = slip.agencyPayment();
    const bool conveni = slip.payment == u"barcode";
    // Bound to this part; the furikomiprn functions get the same setter and so write to the same
    // slip.
    const furikomiprn::FieldSetter set
        = [&](int group, int item, const QString &text) { this->set(part, 1, 0, group, item, text); };
    // Leaves the field alone for an empty text, whereas set passes the empty text on.
    const auto setIf = [&](int group, int item, const QString &text) {
        if (!text.isEmpty())
            set(group, item, text);
    };
    // The company data as reloaded at the start of the run (the postal collection code).
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    QStringList groups;
    SetGroupList(1, m_kind, groups);
    if (!m_mgr->PrintHeader(1, QString(), QString(), 0, part, &groups, errText))
        return false;
    set(55, 1002, r.s[kPost].isEmpty() ? QString() : QStringLiteral("〒") + r.s[kPost]);
    set(55, 13007, r.s[kAddr1]);
    set(55, 13008, r.s[kAddr2]);
    set(55, 80505, r.s[kCode]);

    // Transfer account.
    const bool noApproval = i.shiseiNo1.trimmed().isEmpty() || i.shiseiNo2.trimmed().isEmpty();
    if (i.jshKoyu == 1) {
        set(1, 80450, i.todofuken);
        set(1, 80451, i.shiseiNo1);
        set(1, 80452, i.shiseiNo2);
        // Only an agency slip lacking either approval number goes without the account number;
        // other slips print it regardless.
        if (!agency || !noApproval) {
            // Puts one character in each consecutive item, in groups 1 and 2. For width 7 from
            // item 80459, "123" fills 80463 to 80465 and leaves the first four boxes untouched.
            const auto boxes = [&](const QString &digits, int firstItem, int width) {
                for (int k = 1; k <= width; ++k) {
                    const QString c = GetFormatedCdChar(digits, width, k);
                    if (!c.trimmed().isEmpty())
                        for (int g : { 1, 2 })
                            set(g, firstItem + k - 1, c);
                }
            };
            boxes(i.kouzaNo1, 80453, 5);
            if (!i.kouzaNo2.trimmed().isEmpty())
                for (int g : { 1, 2 })
                    set(g, 80458, i.kouzaNo2.trimmed());
            boxes(i.kouzaNo3, 80459, 7);
        }
    }
    // Amount boxes.
    const QString billed = r.s[kBilled];
    // An amount the check refuses leaves the boxes blank instead of showing only part of its
    // digits.
    if (i.prtKngk == 1 && CheckFurikomiKingaku(billed)) {
        const QString whole = _CDecimal(billed.trimmed()).toQString(0, 0);
        // For 12345 the first three positions are blank, "1" goes to item 80469 and "5" to 80473,
        // so the last digit stays in the rightmost box.
        for (int k = 1; k <= 8; ++k) {
            const QString c = GetFormatedCdChar(whole, 8, k);
            if (!c.trimmed().isEmpty())
                for (int g : { 1, 2 })
                    set(g, 80465 + k, c);
        }
    }
    // Subscriber.
    QString sub1, sub2;
    // Kinds 1 and 2 choose a name pair of the company data and 3 the texts of the print
    // conditions; with another value both stay empty and setIf prints nothing.
    if (i.kanyushaKind == 1) {
        sub1 = m_cmp.cKshNm1Jo.trimmed();
        sub2 = m_cmp.cKshNm1Ge.trimmed();
    } else if (i.kanyushaKind == 2) {
        sub1 = m_cmp.cKshNm2Jo.trimmed();
        sub2 = m_cmp.cKshNm2Ge.trimmed();
    } else if (i.kanyushaKind == 3) {
        sub1 = i.kanyushaNm1;
        sub2 = i.kanyushaNm2;
    }
    if (i.jshKoyu == 1) {
        setIf(1, 80474, sub1);
        setIf(1, 80475, sub2);
        QString head, tail;
        // Group 1 takes the upper name whole, while groups 2 and 3 share it, split at 20 bytes.
        DivideText(sub1, 20, head, tail);
        setIf(2, 80474, head);
        setIf(3, 80474, tail);
        setIf(2, 80475, sub2);
    }
    // Payer: first layout on one or two lines, second layout up to four.
    const QString name = r.s[kName], dept = r.s[kDept], ksh = r.s[kHonorific];
    {
        QString head, tail;
        // The honorific follows the name only when there is no department; otherwise it goes after
        // the department on its own line.
        DivideText(dept.isEmpty() ? name + QLatin1Char(' ') + ksh : name, 45, head, tail);
        setIf(1, 80476, head);
        setIf(1, 80477, tail);
        if (!dept.isEmpty())
            set(1, 80478, dept + QLatin1Char(' ') + ksh);
        QString a, b, c, d;
        // Counts the lines used so far. A 50-byte single-byte name takes three lines (20, 20, 10);
        // a department then goes to the fourth and the honorific to group 4.
        int n = 1;
        DivideText(name, 20, a, b);
        if (!b.isEmpty()) {
            // The copy is needed because DivideText writes its head before it cuts the tail from
            // the text; with b as both, the third line would be lost.
            const QString rest = b;
            b.clear();
            DivideText(rest, 20, b, c);
            n = c.isEmpty() ? 2 : 3;
        }
        if (!dept.isEmpty()) {
            QString *const next[] = { &b, &c, &d };
            *next[n - 1] = dept;
            ++n;
        }
        setIf(2, 80476, a);
        setIf(2, 80477, b);
        setIf(2, 80478, c);
        setIf(2, 80479, d);
        if (!ksh.isEmpty())
            set(n, 80487, ksh);
    }
    {
        const bool replaced = agency && i.noIraininAddr == 1;
        QString head, tail;
        DivideText(replaced ? i.address1 : r.s[kAddr1], 20, head, tail);
        setIf(1, 13007, head);
        setIf(2, 13007, tail);
        // DivideText does not touch its outputs for an empty text, so without this an empty second
        // address would repeat the first.
        head.clear();
        tail.clear();
        DivideText(replaced ? i.address2 : r.s[kAddr2], 20, head, tail);
        setIf(1, 13008, head);
        setIf(2, 13008, tail);
    }
    // The due day of the collection terms, for cutoff billing only.
    const bool cutoff = m_knsk && d080::atol(m_knsk->cTkskShmCd) != 0;
    const bool dueShown = i.prtTsushin == 1 && i.shrKigen == 1 && cutoff;
    // m_knsk is read only when dueShown holds, which implies it is not null.
    const QString dueDay = dueShown ? TD080Proc::CalcKaisyuYoteiDay(m_knsk->cSkyDay, r.s[kTermKind],
                               r.s[kTermDays], r.s[kTermMonths], r.s[kTermDay])
                                    : QString();
    if (agency) {
        // The amount in yen with its sign; a fraction is dropped.
        const _CDecimal a(billed.trimmed().isEmpty() ? QStringLiteral("0") : billed.trimmed());
        if (a >= _CDecimal(1000000) || a < _CDecimal(0)) {
            m_overflow6 = 1; // no codes, no printed amount, no agency line
        } else {
            const TFurikomiSetting fs = TFurikomiSetting::Load();
            StFurikomiData fd;
            fd.kind = conveni ? FurikomiKind::Conveni : FurikomiKind::Postal;
            fd.companyCode = int(d080::atol(i.kaishaCd));
            fd.customerNo = long(d080::atol(r.s[kEdp]));
            fd.dataId = int(d080::atol(i.dataId));
            fd.amount = long(a.integerPart());
            // The amount equal to the limit counts too: with a limit of 31500, 31499 gives false
            // and 31500 true.
            fd.stamp = fd.amount >= i.inshiKijun;
            fd.agencyAccount = fs.agencyAccount;
            // Without a printed deadline the due day counts as none (99999999).
            fd.deadline = furikomiprn::DeadlineField(
                fd.kind, i.shrKigenIndex, dueShown ? long(d080::atol(dueDay)) : 99999999L, i.shrKigenDay);
            const int postal = int(d080::atol(cmp.cJshInfoNChr1.trimmed().left(5)));
            // Barcode slips take their own routing code; others use the first five characters of
            // the company's field and fall back to the setting when that number is 0.
            fd.routingCode = conveni ? fs.barcodeRoutingCode : (postal != 0 ? postal : fs.ocrRoutingCode);
            const furikomiprn::Flags f = furikomiprn::SetCodes(set, fd, TPrtMgr::EditComma(furikomiYen(a), 0),
                TPrtMgr::EditComma(
                    furikomiYen(_CDecimal(r.s[kTax].isEmpty() ? QStringLiteral("0") : r.s[kTax])), 0));
            // The overflow members are only raised here, not reset, so one customer's overflow
            // stays known after later slips.
            if (f.overflow6)
                m_overflow6 = 1;
            if (f.overflow30)
                m_overflow30 = 1;
        }
        if (noApproval) {
            set(1, 99032, QStringLiteral("コ ン ビ ニ で"));
            set(2, 99032, QStringLiteral("お支払ください"));
        }
        furikomiprn::SetAgencySubscriber(set, sub1, sub2, i.mtKshIndex == 1);
        furikomiprn::SetAgencyPayer(set, name, dept.trimmed(), ksh);
    }
    // The seven lines share one item and differ by group, 1 to 7; empty lines are set as well.
    if (i.prtTsushin == 1)
        for (int k = 0; k < 7; ++k)
            set(k + 1, 80480, i.tsushin[k]);
    // Choice 0 prints the calculated due day, 1 the fixed date of the conditions; with another
    // choice, or no date, the caption is left out too.
    if (dueShown) {
        const QString date = i.shrKigenIndex == 0 ? furikomiDate(d080::atol(dueDay))
            : i.shrKigenIndex == 1                ? furikomiDate(i.shrKigenDay)
                                                  : QString();
        if (!date.isEmpty()) {
            set(1, 20010, date);
            set(1, 80489, QStringLiteral("お支払期限"));
        }
    }
    if (i.prtDate == 1)
        set(1, 80488, furikomiDate(i.skyDay));
    // Has to follow the address set from the row at the top, because it replaces those same fields
    // and blanks the postal code.
    if (agency && i.noIraininAddr == 1) {
        set(55, 1002, QString());
        set(55, 13007, i.address1);
        set(55, 13008, i.address2);
    }
    return true;
}
