// The pages of the deposit print: the half pages of the list forms and the
// receipts, filled field by field.
#include "daily/D090/D090prn.h"

#include "daily/SlipPrnUtil.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDateHpr.h"
#include "platform/print/TPrtMgr.h"

namespace
{

// Lists the group numbers as text, followed by the given count of "0" entries: groupsOf({ 52, 53
// }, 6) gives eight entries. The callers choose the count so that header 21 and footer 21 get
// eight entries and detail 22 gets nine.
QStringList groupsOf(std::initializer_list<int> groups, int zeros)
{
    QStringList out;
    for (int g : groups)
        out << QString::number(g);
    for (int i = 0; i < zeros; ++i)
        out << QStringLiteral("0");
    return out;
}

// "\12,345-" (with commas) or "\12345-" of a total in units of 1/10,000, rounded half up to the
// yen; the backslash is the yen sign of the Japanese code page, as on the sales receipts.
QString receiptTotal(qint64 units, int item, bool commas)
{
    // 123,455,000 units are 12,345.5 yen, which gives "\12,346-" with commas and "\12346-"
    // without. The commas are removed after editing, so both forms go through the same edit for
    // the item.
    QString text = TPrtMgr::EditComma(slipprn::Yen(units, 0), item);
    if (!commas)
        text.remove(QLatin1Char(','));
    return QLatin1Char('\\') + text + QLatin1Char('-');
}

// Reaching the end of the data is not a failure: a row that is not there leaves its field blank,
// while any other error text stops the page.
bool failed(const QString &errText)
{
    return !errText.isEmpty() && errText != slipprn::Eof();
}

} // namespace

// Fills one half page in one part. Kind 1 uses groups 51 to 53 and any other kind 61 to 63, so the
// two halves of a sheet do not overwrite each other.
bool TD090Prn::printListPage(const StD090PrnPage &page, long record, int kind, int part, QString &errText)
{
    const int g1 = kind == 1 ? 51 : 61;
    const QString &key = page.cEDPNo;
    if (m_companyHeader) {
        const QStringList g = groupsOf({ g1 }, 0);
        if (!m_mgr->PrintHeader(1, key, QString(), 0, part, &g, errText))
            return false;
    }
    const QStringList head = groupsOf({ g1 + 1, g1 + 2 }, 6);
    if (!m_mgr->PrintHeader(21, key, QString(), 0, part, &head, errText))
        return false;
    // Numbers count half pages, not sheets: with a first page of 3, record 4 prints as page 6.
    if (m_pageNumbers)
        setField(part, 1, 0, kind, 80029, QString::asprintf("%ld頁", long(m_firstPage + record - 1)));
    const QStringList detail = groupsOf({ g1 }, 8);
    int row = 1;
    for (int i = page.lFirst; i <= page.lLast; ++i, ++row)
        if (!m_mgr->PrintDetail(22, key, QString::number(i), row, part, &detail, errText))
            return false;
    const QStringList foot = groupsOf({ g1 }, 7);
    if (!m_mgr->PrintFooter(21, key, QString(), 0, part, &foot, errText))
        return false;
    // Written after PrintFooter so that the text chosen in pageAt, total or continuation note, is
    // the one that stays.
    setField(part, 9, 0, g1, 2022, page.cFoot);
    return true;
}

bool TD090Prn::printReceiptPage(long page, QString &errText)
{
    const int parts = std::max<int>(1, m_report.sPartCount);
    for (int p = 1; p <= parts; ++p) {
        if (!setReceiptHead(p, page, errText) || !setReceiptFoot(p, page, errText))
            return false;
    }
    // An end-of-data text does not fail the sheet, but any other error text left by a part does.
    return !failed(errText);
}

// Finds the deposit for one part. True with fill false means the part is left blank, which is not
// an error; false means a read failed.
bool TD090Prn::receiptRecord(long page, int part, bool &fill, StD090PrnDnpy &rec, QString &errText)
{
    fill = false;
    rec = StD090PrnDnpy();
    long record = page;
    const Family f = family();
    if (f == Family::SalesReceipt) {
        // The receipt goes where the form's deposit variant places it.
        if (layout().ForFunction(QStringLiteral("D090")).partKind(part) != u"receipt")
            return true;
    } else if (!m_info.iPrnHikae) {
        // The parts of a sheet carry consecutive deposits.
        record = (page - 1) * std::max<int>(1, m_report.sPartCount) + part;
    }
    // Without the kept copy, sheet 3 of a two-part form carries records (3 - 1) * 2 + 1 = 5 and 6.
    // If the run has only 5 records, there is no entry for the second part and it stays blank.
    // With the kept copy every part uses the sheet's own number.
    const slipprn::PageRun::Entry *e = m_run.At(record);
    if (!e)
        return true;
    // The part's deposit is read with its chunk.
    if (!m_run.Reach(record, errText))
        return false;
    QString err;
    if (!ReadPrnDnpy(e->slip, rec, err) && err != slipprn::Eof()) {
        errText = err;
        return false;
    }
    // A deposit gone before it was read prints as an empty receipt.
    fill = true;
    return true;
}

// For 20240305 the western style gives "2024年 3月 5日" and year "2024". In the Japanese era style,
// year is whatever precedes "年" in the converted text. A missing date, an unread company record or
// another style gives empty texts.
QString TD090Prn::billingDate(const StD090PrnDnpy &rec, QString &year) const
{
    year.clear();
    const int ymd = m_info.iSkyDayIdx == 1 ? rec.iNyknDnpyDay : m_info.iSkyDay;
    StCMP cmp;
    if (ymd <= 0 || TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        return QString();
    if (cmp.iDayHyjKb == 2) {
        year = QString::asprintf("%4d", ymd / 10000);
        return QString::asprintf("%4d年%2d月%2d日", ymd / 10000, ymd / 100 % 100, ymd % 100);
    }
    if (cmp.iDayHyjKb == 1) {
        QString full;
        if (!TDateHpr().ConvWareki(full, ymd, 3))
            return QString();
        year = full.section(QStringLiteral("年"), 0, 0);
        return full;
    }
    return QString();
}

// Lets the print manager fill the groups first and then overwrites or blanks single items, so the
// setField calls must stay below the PrintHeader calls. A part without a deposit is left
// untouched.
bool TD090Prn::setReceiptHead(int p, long page, QString &errText)
{
    bool fill = false;
    StD090PrnDnpy rec;
    if (!receiptRecord(page, p, fill, rec, errText))
        return false;
    if (!fill)
        return true;
    const StD090PrintJkn &j = m_info;
    // Master switch for the company's own data: when it is off, the account, names, telephone, fax
    // and staff are left out whatever their own switches say.
    const bool own = j.iPrnJshInfo != 0;
    if (own) {
        const QStringList g = groupsOf({ 51 }, 0);
        if (!m_mgr->PrintHeader(1, QString(), QString(), 0, p, &g, errText))
            return false;
    }
    if (own && j.iJshKouzaEDPNo != 0) {
        // The account number filters only when the cursor opens, so the cursor is closed first in
        // case one is still open. It is closed again after the one row needed.
        long edp = j.iJshKouzaEDPNo;
        QString err;
        (void)ReadJshKouza(0, edp, err);
        const QString code = ReadJshKouza(3, edp, err);
        (void)ReadJshKouza(0, edp, err);
        if (code.isEmpty() && failed(err)) {
            errText = err;
            return false;
        }
        // An account deleted since the condition was saved prints no account.
        if (!code.isEmpty()) {
            const QStringList g = groupsOf({ 52 }, 0);
            if (!m_mgr->PrintHeader(2, code, QString(), 0, p, &g, errText))
                return false;
        }
    }
    const QStringList head = groupsOf({ 52, 55 }, 6);
    if (!m_mgr->PrintHeader(21, QString::number(rec.iNyknEDPNo), QString(), 0, p, &head, errText))
        return false;

    QString err;
    // A failed read does not stop here: it leaves a blank value and its text in errText, which
    // turns the method's final answer to false.
    const auto customer = [&](int column) {
        QString v;
        if (!ReadTksk(rec.iTkskEDPNo, column, v, err) && failed(err))
            errText = err;
        return v;
    };
    const auto setIf = [&](int group, int item, const QString &text) {
        if (!text.isEmpty())
            setField(p, 1, 0, group, item, text);
    };
    setIf(1, 80496, customer(0));
    setIf(1, 80497, customer(1));
    setIf(1, 80498, customer(2));
    // The name is divided at 40 bytes over two fields; an empty second half leaves its field
    // alone.
    const auto name = slipprn::SplitBytes(rec.cTkskNm, 40);
    setIf(1, 80499, name.first);
    setIf(1, 80500, name.second);
    // With the switch off, or the company's data off altogether, the item is set to an empty text
    // to clear what the header may have placed there.
    if (!own || !j.iPrnPost)
        setField(p, 1, 0, 51, 1002, QString());
    if (!own || !j.iPrnAddress) {
        setField(p, 1, 0, 51, 3005, QString());
        setField(p, 1, 0, 51, 3006, QString());
    }
    if (!own || !j.iPrnTntsh)
        setField(p, 1, 0, 52, 1010, QString());
    StCMP cmp;
    const bool hasCmp = TCmpMgr::Instance()->GetCmpData(cmp) == 0;
    if (own && j.iJshNmIdx != 2) {
        setField(p, 1, 0, 1, 80492, j.cJshNm1);
        setField(p, 1, 0, 1, 80493, j.cJshNm2);
    }
    if (own && hasCmp && j.iPrnTel && !cmp.cTelNo.trimmed().isEmpty())
        setField(p, 1, 0, 1, 80494, QStringLiteral("TEL:") + cmp.cTelNo.trimmed());
    if (own && hasCmp && j.iPrnFax && !cmp.cFaxNo.trimmed().isEmpty())
        setField(p, 1, 0, 1, 80495, QStringLiteral("FAX:") + cmp.cFaxNo.trimmed());
    setField(p, 1, 0, 1, 80503, customer(5));
    if (j.iSkyDayIdx < 3) {
        const int ymd = j.iSkyDayIdx == 1 ? rec.iNyknDnpyDay : j.iSkyDay;
        // Groups 1 to 4 of the item take the whole date, the year, the month and the day, so a
        // form can place them separately; 20240305 gives " 3" and " 5" for the last two. Without a
        // date all four are left as they are.
        if (ymd > 0) {
            QString year;
            setField(p, 1, 0, 1, 80504, billingDate(rec, year));
            setField(p, 1, 0, 2, 80504, year);
            setField(p, 1, 0, 3, 80504, QString::asprintf("%2d", ymd / 100 % 100));
            setField(p, 1, 0, 4, 80504, QString::asprintf("%2d", ymd % 100));
        }
    }
    setField(p, 1, 0, 1, 80552, receiptTotal(rec.mTtlKngk, 80552, true));
    setField(p, 1, 0, 2, 80552, receiptTotal(rec.mTtlKngk, 80552, false));
    if (j.iTekiyoIdx != 3)
        setField(p, 1, 0, 1, 80551, j.iTekiyoIdx == 2 ? j.cTekiyo : QString());
    if (own && j.iPrnTntsh) {
        QString staff;
        if (!ReadTntsh(rec.iJshTntshEDPNo, 2, staff, err) && failed(err))
            errText = err;
        setField(p, 1, 0, 1, 1010, QStringLiteral("担当者：") + staff);
    }
    const bool deposit = family() == Family::DepositReceipt;
    if (j.iPrnDnpyNo) {
        if (deposit)
            setField(p, 1, 0, 1, 80574, rec.cNyknDnpyNo);
        else
            setField(p, 1, 0, 53, 20001, rec.cNyknDnpyNo);
    }
    if (deposit && j.iPrnHikae)
        setField(p, 1, 0, 1, 99021, QStringLiteral("（控）"));
    // With the kept copy printed, part 1 gets no revenue-stamp label. Without it every part is a
    // receipt of its own and gets one.
    if (deposit && (!j.iPrnHikae || p != 1))
        setField(p, 1, 0, 1, 99022, QStringLiteral("収入印紙"));
    return !failed(errText);
}

// Looks up the part's deposit again by the same rule as setReceiptHead, so head and foot show the
// same deposit and skip the same parts.
bool TD090Prn::setReceiptFoot(int p, long page, QString &errText)
{
    bool fill = false;
    StD090PrnDnpy rec;
    if (!receiptRecord(page, p, fill, rec, errText))
        return false;
    if (!fill)
        return true;
    setField(p, 9, 0, 1, 80550, receiptTotal(rec.mTtlKngk, 80550, true));
    setField(p, 9, 0, 2, 80550, receiptTotal(rec.mTtlKngk, 80550, false));
    // Choice 3 writes nothing and leaves the form's own remark; any choice other than 2 and 3
    // overwrites it with an empty text.
    if (m_info.iTekiyoIdx != 3)
        setField(p, 9, 0, 1, 80551, m_info.iTekiyoIdx == 2 ? m_info.cTekiyo : QString());
    return !failed(errText);
}
