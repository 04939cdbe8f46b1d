// Page footer and payment-slip fields of the sales forms.

#include "daily/D040/D040prn.h"

#include "daily/D040/D040prnutil.h"
#include "daily/FurikomiPrn.h"

#include "base/CDecimal.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TFurikomiSetting.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "base/Cp932.h"
#include "platform/managers/TDateHpr.h"

using namespace d040prn;

// Writes the closing fields of one part. Forms with totals get amounts, tax and remarks; unified
// forms get the page sums held in members, which are only read here and must be filled beforehand.
// A missing page entry returns true with the end marker in errText, so it is not taken for a
// failure.
bool TD040Prn::SetFooterData(short part, short row, QString &errText, long page)
{
    const short kind = GetLayoutKind(part);
    StCMP cmp;
    if (!m_sales->GetCmpData(cmp)) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    // Each part follows its own page entry (two-up sheets carry two slips).
    const int entryNo = SheetEntry(page, part);
    StD040PrnPage cur, next;
    QString err;
    if (!GetPageInfo(short(entryNo), cur, err)) {
        errText = Eof();
        return true;
    }
    // On a two-up sheet or on the last entry, next is not read and keeps slip number 0, which
    // makes the test below treat the slip as finished.
    if (!IsTwoUp() && entryNo != m_run.Count() && !GetPageInfo(short(entryNo + 1), next, err)) {
        errText = Eof();
        return true;
    }
    // With entries 1 and 2 both on slip 500 and entry 3 on slip 501, entry 1 is not last and entry
    // 2 is; only entry 2 carries the totals.
    const bool last = next.lEDPNo != cur.lEDPNo;
    StPrnUrgDnpyInfo h;
    if (!readHeader(cur.lEDPNo, h, errText))
        return false;
    const auto set
        = [&](int group, int item, const QString &text) { setField(part, 9, row, group, item, text); };
    // Each amount goes out twice, formatted in group 1 and passed through DelComma in group 2, so
    // a form can use either.
    const auto amount = [&](int item, qint64 units) {
        const QString a = TPrtMgr::EditComma(Yen(units), item);
        set(1, item, a);
        set(2, item, DelComma(a));
    };
    if (Layout().slip.totals) {
        if (m_info.hssskRangai && h.iHssskEDPNo != 0)
            set(1, 80547, QStringLiteral("%1　様納品分").arg(h.cHssskNm));
        // Only the delivery note can have its amounts hidden; the other kinds show them whatever
        // nhnshKngk says.
        const bool shown = kind != 3 || m_info.nhnshKngk;
        // Total before tax: the tax contained in the tax-inclusive sum is taken out. With 1,000
        // exclusive, 1,100 inclusive holding 100 tax, and nothing in mZeigaiTtl, this gives 2,000.
        if (last && shown)
            amount(80548, h.mZnkTtl + h.mZkmTtl + h.mZeigaiTtl - h.mZkmTaxTtl);
        const qint64 tax = h.mZkmTaxTtl + h.mZnkTaxTtl + h.mChsTaxTtl;
        if (last && shown && (tax != 0 || m_info.taxZero))
            amount(80549, tax);
        if (last && shown) {
            // A separate error text keeps an end marker from the rate reading out of errText;
            // other errors stop the page.
            QString rateErr;
            const QString rates = rateTotals(h, rateErr);
            if (!rateErr.isEmpty() && rateErr != Eof()) {
                errText = rateErr;
                return false;
            }
            set(1, 80613, rates);
        }
        // The grand total's field doubles as the continuation notice. On a last page with hidden
        // amounts it is written empty.
        if (!last)
            set(1, 80550, QStringLiteral("次ページへ"));
        else if (shown)
            amount(80550, h.mTtlKngk);
        else
            set(1, 80550, QString());
        // Index 1 prints the slip's own remark and 2 the one from the print conditions; 3 leaves
        // the field untouched, while other values write it empty.
        if (m_info.tkyIndex != 3)
            set(1, 80551, m_info.tkyIndex == 1 ? h.cTky : m_info.tkyIndex == 2 ? m_info.ninniTky : QString());
    } else if (isUnified()) {
        set(1, 80412, QString::number(m_hakoSu));
        // The quantity is rounded to one decimal and cut at the point: 12.5 gives "12" in group 1
        // and "5" in group 2. A decimal of 0 prints as "0" or a space, by the company setting.
        _CDecimal q = Dec(m_sumSry);
        const QString s = q.toQString(1, ModeOf(m_info.sryHsIndex));
        const QString d = s.section(QLatin1Char('.'), 1);
        set(1, 80536, s.section(QLatin1Char('.'), 0, 0));
        set(2, 80536,
            d == QLatin1String("0") ? (cmp.iSryZeroDecKb == 1 ? QStringLiteral("0") : QStringLiteral(" "))
                                    : d);
        const int mode = ModeOf(cmp.iHnbHsSyr);
        set(1, 80538, Yen(m_sumKngk, mode));
        set(1, 80539, Yen(m_sumKouri, mode));
        set(1, 80611, Yen(m_sumYobi));
        if (m_info.tkyIndex != 3)
            set(1, 20013, m_info.tkyIndex == 1 ? h.cTky : m_info.tkyIndex == 2 ? m_info.ninniTky : QString());
        if (m_info.tkskTntsh) {
            QString v, e;
            // Column 5 is the contact person in both master tables, so only the table and key
            // change with the addressee.
            if (m_info.hssskTouitsu && h.iHssskEDPNo != 0)
                v = master('H', long(h.iHssskEDPNo), 5);
            else
                v = master('T', long(h.iTkskEDPNo), 5);
            set(1, 80541, v.trimmed());
        }
        // Index 1 takes the slip's day, other values below 3 the day from the conditions; 3 and
        // above print no date.
        if (m_info.skyDayIndex < 3) {
            int d8 = m_info.skyDayIndex == 1 ? h.iUrgDnpyDay : m_info.ninniSkyDay;
            if (d8 > 0) {
                // The century is dropped: 20240405 becomes 240405, written whole in group 1 and as
                // 24, 04 and 05 in groups 2 to 4.
                if (cmp.iDayHyjKb == 2)
                    d8 %= 1000000;
                else if (cmp.iDayHyjKb == 1) {
                    QString w;
                    if (m_dateHpr->ConvWareki(w, d8, 1))
                        d8 = w.remove(QLatin1Char('/')).toInt();
                }
                set(1, 80532, QString::asprintf("%06d", d8));
                set(2, 80532, QString::asprintf("%02d", d8 / 10000 % 100));
                set(3, 80532, QString::asprintf("%02d", d8 / 100 % 100));
                set(4, 80532, QString::asprintf("%02d", d8 % 100));
            }
        }
        set(1, 1063, h.cHssskNm);
    }
    // An end marker left by a reader is not an error, so it is cleared before the result is taken
    // from errText.
    if (errText == Eof())
        errText.clear();
    return errText.isEmpty();
}

void TD040Prn::setFurikomiData(
    short part, short row, short kind, const StPrnUrgDnpyInfo &h, const StCMP &cmp, QString &errText)
{
    // Barcode forms count as agency forms too; barcodeForm then picks out what differs, the kind
    // of code and the routing code.
    const QString &payment = Layout().slip.payment;
    const bool agency = payment == u"agency" || payment == u"barcode";
    const bool barcodeForm = payment == u"barcode";
    const auto set
        = [&](int group, int item, const QString &text) { setField(part, 1, row, group, item, text); };
    // SetHeaderData calls PrintHeader with group 53 before this method, so the blank comes after
    // it. Calling this method earlier would let the slip number back in.
    if (!m_info.prtDnpyNo)
        set(53, 20001, QString());
    const bool noApproval = m_info.shiseiNo1.isEmpty() || m_info.shiseiNo2.isEmpty();
    if (m_info.jshKoyu) {
        set(1, 80450, m_info.todofuken);
        set(1, 80451, m_info.shiseiNo1);
        set(1, 80452, m_info.shiseiNo2);
        // Agency forms leave the account boxes empty when either half of the approval number is
        // missing.
        if (!(agency && noApproval)) {
            // Digits are set to the right: "123" in five boxes from 80453 fills 80455 to 80457 and
            // leaves the first two untouched. Longer input keeps its last digits.
            const auto boxes = [&](const QString &digits, int firstItem, int count) {
                const QString d = digits.right(count);
                for (int k = 0; k < d.size(); ++k)
                    for (int g : { 1, 2 })
                        set(g, firstItem + count - int(d.size()) + k, d.mid(k, 1));
            };
            boxes(m_info.kouzaNo1, 80453, 5);
            boxes(m_info.kouzaNo2, 80458, 1);
            boxes(m_info.kouzaNo3, 80459, 7);
        }
        set(1, 80474, m_info.kanyushaNm1Sel);
        set(1, 80475, m_info.kanyushaNm2Sel);
        const auto p = SplitBytes(m_info.kanyushaNm1Sel, 20);
        set(2, 80474, p.first);
        set(3, 80474, p.second);
        set(2, 80475, m_info.kanyushaNm2Sel);
    }
    const long amount = Yen(h.mTtlKngk).toLong();
    if (m_info.prtKngk) {
        long a = amount;
        // There are eight amount boxes; -1 marks an amount that does not fit and turns them all
        // into asterisks.
        if (a > 99999999)
            a = -1;
        // Agency forms take six digits at most: 1,000,000 prints as asterisks and raises the flag
        // GetOverflow6Keta returns.
        if (agency && a > 999999) {
            a = -1;
            m_overflow6 = 1;
        }
        for (int g : { 1, 2 }) {
            if (a < 0) {
                for (int item = 80466; item <= 80473; ++item)
                    set(g, item, QStringLiteral("*"));
                continue;
            }
            // Leading zeros are left out: 12345 starts at 80469 and ends at 80473. The test on the
            // last item makes an amount of 0 print one "0".
            long div = 10000000;
            for (int item = 80466; item <= 80473; ++item, div /= 10)
                if (a >= div || item == 80473)
                    set(g, item, QString::number((a / div) % 10));
        }
    }
    // Payer: the billing customer.
    QString a1, a2, dept, e;
    // Columns 3, 4 and 6 are the two address lines and the department, in the order of the column
    // list in partyValue.
    a1 = master('T', long(h.iSkyTkskEDPNo), 3);
    a2 = master('T', long(h.iSkyTkskEDPNo), 4);
    dept = master('T', long(h.iSkyTkskEDPNo), 6);
    a1 = a1.trimmed();
    a2 = a2.trimmed();
    dept = dept.trimmed();
    if (agency && m_info.noIraininAddr) {
        a1 = m_info.address1;
        a2 = m_info.address2;
    }
    // Each address line on a line of its own, never cut inside a place name
    // (the form narrows a long one).
    {
        // k counts only lines that hold text, so a lone second address line moves up to group 1.
        int k = 0;
        for (const QString &t : { a1, a2 })
            if (!t.isEmpty())
                set(++k, 13007, t);
    }
    const QString N = h.cSkyTkskNm;
    const QString K = GetAteSakiKsh(kind, h);
    {
        // The text K follows the last part of the payer: the name when there is no department,
        // otherwise the department line.
        const QString text = dept.isEmpty() ? N + QLatin1Char(' ') + K : N;
        const auto p = SplitBytes(text, 45);
        if (!p.first.isEmpty())
            set(1, 80476, p.first);
        if (!p.second.isEmpty())
            set(1, 80477, p.second);
        if (!dept.isEmpty())
            set(1, 80478, dept + QLatin1Char(' ') + K);
    }
    {
        // A second layout for narrow fields: the name in lines of up to 20 bytes, then the
        // department. Empty lines are skipped, and K takes the number of the last line used as its
        // group, so it stands beside that line.
        QStringList lines;
        const auto l1 = LineBytes(N, 20);
        lines << l1.first;
        if (cp932::byteLength(l1.second) > 20) {
            const auto l2 = LineBytes(l1.second, 20);
            lines << l2.first << l2.second;
        } else {
            lines << l1.second;
        }
        lines << dept;
        int h2 = 0;
        for (const QString &l : std::as_const(lines))
            if (!l.isEmpty())
                set(2, 80476 + h2++, l);
        if (h2 >= 1)
            set(h2, 80487, K);
    }
    if (agency) {
        const TFurikomiSetting fs = TFurikomiSetting::Load();
        StFurikomiData fd;
        fd.kind = barcodeForm ? FurikomiKind::Conveni : FurikomiKind::Postal;
        fd.companyCode = m_info.kaishaCd.trimmed().toInt();
        fd.customerNo = h.iSkyTkskEDPNo;
        fd.dataId = m_info.dataId.trimmed().toInt();
        // Only the last seven digits go into the code: 123456789 becomes 3456789.
        fd.slipNo = h.iUrgEDPNo % 10000000;
        fd.printCount = h.iUrgDnpyNInt2;
        fd.amount = amount;
        fd.stamp = amount >= m_info.inshiKijun;
        fd.agencyAccount = fs.agencyAccount;
        fd.deadline
            = furikomiprn::DeadlineField(fd.kind, m_info.shrKigenIndex, h.iKshDayShmkr, m_info.shrKigenDay);
        if (barcodeForm) {
            fd.routingCode = fs.barcodeRoutingCode;
        } else {
            // A number in the first five characters of the company's spare field overrides the
            // routing code of the settings. Empty or non-numeric text converts to 0 and falls back
            // to them.
            const int spare = cmp.cJshInfoNChr1.trimmed().left(5).toInt();
            fd.routingCode = spare != 0 ? spare : fs.ocrRoutingCode;
        }
        const furikomiprn::FieldSetter setter = set;
        const furikomiprn::Flags flags
            = furikomiprn::SetCodes(setter, fd, TPrtMgr::EditComma(QString::number(amount), 0),
                TPrtMgr::EditComma(Yen(h.mZnkTaxTtl + h.mZkmTaxTtl + h.mChsTaxTtl), 0));
        // The flags are only raised here, so a later slip within the limits does not hide an
        // earlier one that went over.
        if (flags.overflow6)
            m_overflow6 = 1;
        if (flags.overflow30)
            m_overflow30 = 1;
        if (noApproval) {
            set(1, 99032, QStringLiteral("コ ン ビ ニ で"));
            set(2, 99032, QStringLiteral("お支払ください"));
        }
        furikomiprn::SetAgencySubscriber(
            setter, m_info.kanyushaNm1Sel, m_info.kanyushaNm2Sel, m_info.mtKshIndex == 1);
        furikomiprn::SetAgencyPayer(setter, N, dept, K);
    }
    StCMP c2 = cmp;
    // Style 2 turns 20240405 into 2024/04/05 and style 1 asks for the era date; another style or a
    // failed conversion gives empty text.
    const auto dateText = [&](int d) -> QString {
        if (c2.iDayHyjKb == 2)
            return QString::asprintf("%04d/%02d/%02d", d / 10000, d / 100 % 100, d % 100);
        if (c2.iDayHyjKb == 1) {
            QString w;
            if (m_dateHpr->ConvWareki(w, d, 0))
                return w;
        }
        return QString();
    };
    if (m_info.prtTsushin) {
        for (int k = 0; k < 7; ++k)
            set(k + 1, 80480, m_info.tsushin[size_t(k)]);
        // The deadline is part of the message block and needs the slip's own collection day, even
        // when index 1 prints the day from the conditions. A day of 99999999 leaves the caption
        // with an empty date.
        if (m_info.prtShrKigen && h.iKshDayShmkr > 0 && m_info.shrKigenIndex != 2) {
            set(1, 80489, QStringLiteral("お支払期限"));
            const int d = m_info.shrKigenIndex == 0 ? h.iKshDayShmkr
                : m_info.shrKigenIndex == 1         ? m_info.shrKigenDay
                                                   : 0;
            set(1, 20010, d > 0 && d != 99999999 ? dateText(d) : QString());
        }
    }
    if (m_info.prtDate && h.iUrgDnpyDay > 0)
        set(1, 80488, dateText(h.iUrgDnpyDay));
    (void)errText;
}
