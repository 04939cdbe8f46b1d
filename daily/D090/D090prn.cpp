/*
 * Turns the chosen deposits into numbered page records and fills the sheets of a print, preview or
 * PDF job from them. StartRun calls MakePageList, which reads every deposit once and hands its
 * page records to m_run, and only then starts the job with the sheet count. RequestNextData maps a
 * sheet number back to its records and fills them through the page methods. The deposits behind
 * the records are held one chunk at a time in m_records and the slip reader, so a record has to be
 * reached through m_run before its deposit is looked up.
 */
#include "daily/D090/D090prn.h"

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/SlipPrnPages.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/TCnvMgr.h"

#include <algorithm>

namespace
{

// The deposit and its lines under the print manager's names.
std::unique_ptr<TPrtTableReader> depositReader()
{
    using L = QLatin1String;
    // Both tables are keyed by iNyknEDPNo, the number the list pages pass as the key of their
    // headers, lines and footers.
    TPrtTableReader::Table header { QStringLiteral("NyknDnpy"), QStringLiteral("iNyknEDPNo"),
        { { L("number"), L("cNyknDnpyNo") }, { L("date"), L("iNyknDnpyDay") },
            { L("staff"), L("iJshTntshEDPNo") }, { L("customer"), L("iTkskEDPNo") },
            { L("customerName"), L("cTkskNm") }, { L("lines"), L("iMsGyouSu") } } };
    TPrtTableReader::Table lines { QStringLiteral("NyknDnpyMs"), QStringLiteral("iNyknEDPNo"),
        { { L("line"), L("iNyknMsNo") }, { L("kind"), L("iNyknMsKb") }, { L("amount"), L("mKngk") },
            { L("dueDate"), L("iTgtKjtDay") }, { L("billNo"), L("cTgtNo") }, { L("remark"), L("cBikou") } } };
    return std::make_unique<TPrtTableReader>(std::move(header), std::move(lines));
}

// Rounds up: 5 records at 2 per sheet give (5 + 2 - 1) / 2 = 3 sheets, and 0 records give 0. A
// divisor of 0 or less returns the count itself instead of dividing.
long ceilDiv(long a, long b)
{
    return b <= 0 ? a : (a + b - 1) / b;
}

} // namespace

TD090Prn::TD090Prn(TSlipProc *proc, HWND window)
    : TSlipJknPrn(proc, QStringLiteral("D090"), { d090jkn::MakeJknData, d090jkn::SetJknData }, depositReader())
    , m_window(window)
{
    // m_run decides when a chunk is read or let go and calls back here for the work. The callbacks
    // capture this, so they are valid only as long as this object lives.
    m_run.SetReader(
        [this](const QList<long> &deposits, QString &errText) { return loadChunk(deposits, errText); },
        [this] { dropChunk(); });
    m_run.SetAfterLast([this] { EndReads(); });
}

TD090Prn::~TD090Prn() = default;

// Only stores the two values; nothing is read until a page list or split list is built, so call it
// before starting the run.
void TD090Prn::SetSelection(const slipnav::Condition &condition, slipnav::Order order)
{
    m_cond = condition;
    m_order = order;
}

// A form whose family is neither of the two names, an empty one included, is treated as a list and
// drawn in half pages.
TD090Prn::Family TD090Prn::family() const
{
    const QString &family = layout().family;
    if (family == u"depositReceipt")
        return Family::DepositReceipt;
    if (family == u"salesReceipt")
        return Family::SalesReceipt;
    return Family::List;
}

// A list sheet carries two half pages of the form's report.
int TD090Prn::halfKinds() const
{
    // Without a form code the answer is 0, and StartRun refuses such a run before any sheet is
    // counted.
    return m_report.cYoshikiCd.trimmed().isEmpty() ? 0 : 2;
}

// ---------------------------------------------------------------------------
// Conditions

bool TD090Prn::readCompany(StCMP &cmp)
{
    return TCmpMgr::Instance()->GetCmpData(cmp) == 0;
}

void TD090Prn::ownDefaults()
{
    long edp = 0;
    QString err;
    (void)ReadJshKouza(0, edp, err);
    // With the cursor closed and edp at 0, mode 1 opens it on all own accounts and reads the first
    // one by code, leaving its internal number in edp.
    const QString first = ReadJshKouza(1, edp, err);
    // An empty name means no account only when an error text came with it; an account whose name
    // is merely blank is still taken.
    m_info.iJshKouzaEDPNo = first.isEmpty() && !err.isEmpty() ? 0 : int32_t(edp);
    (void)ReadJshKouza(0, edp, err);
    if (!err.isEmpty() && err != slipprn::Eof())
        qCWarning(lcDaily) << "D090 print: own accounts not read:" << err;
}

// ---------------------------------------------------------------------------
// Run

void TD090Prn::ClearCache()
{
    // The page entries and the deposits held for them belong together, so both go at once.
    // PageCount answers 0 until MakePageList runs again.
    TSlipJknPrn::ClearCache();
    m_run.Clear();
    dropChunk();
    m_pageCount = 0;
}

qsizetype TD090Prn::HeldSlips() const
{
    // The same deposit can be held twice, as a record here and as print values in the slip reader,
    // so the larger count is taken rather than the sum.
    return std::max(qsizetype(m_records.size()), SlipReader() ? SlipReader()->Held() : 0);
}

QString TD090Prn::footTotal(const QString &total) const
{
    // The limit is compared before commas are inserted, and a sign or decimal point counts as a
    // byte: with 8 digits allowed, "-1234567" fits and "-12345678" prints the overflow mark.
    const QString text = total.trimmed().isEmpty() ? QStringLiteral("0") : total.trimmed();
    if (m_totalDigits > 0 && cp932::byteLength(text) > m_totalDigits)
        return TCnvMgr::MakeOverFlow(m_totalDigits, 0, 0);
    return TPrtMgr::EditComma(text, 2022);
}

bool TD090Prn::MakePageList(QString &errText)
{
    m_run.Clear();
    dropChunk();
    m_pageCount = 0;
    const Family f = family();
    // A receipt is one page per deposit; a list half page holds the form's lines per part.
    slipprn::PageRule rule;
    // At least one line per page is assumed, so a form that reports none still gives a usable
    // rule. With 5 lines per part, a deposit of 12 lines needs three page records.
    rule.linesPerPage = std::max<int>(1, m_report.sLineCount);
    rule.onePagePerSlip = f != Family::List;
    // Every deposit is read once: those of the first chunk kept for its pages.
    const auto take = [&](const QStringList &row, const QStringList &printValues, QString &err) {
        const StD090PrnDnpy rec = record(row);
        const QList<slipprn::SlipPage> cut
            = slipprn::SlipPages(slipprn::NumberedLines(rec.iMsGyouSu), rec.iMsGyouSu, rule);
        if (!m_run.Append(rec.iNyknEDPNo, cut, err))
            return false;
        // After Append, Count() is the number of this deposit's last record, so chunk 0 means the
        // deposit belongs to the first chunk. A deposit that was cut into no pages is skipped,
        // since Count() would then still point at the one before it.
        if (!cut.isEmpty() && m_run.ChunkOf(m_run.Count()) == 0) {
            m_records.insert(rec.iNyknEDPNo, rec);
            SlipReader()->KeepSlip(rec.iNyknEDPNo, printValues);
        }
        return true;
    };
    QVariantList values;
    const QString from = selection(PrintedDnpy(), values);
    if (!readDeposits(from, values, take, errText)) {
        m_run.Clear();
        dropChunk();
        return false;
    }
    // The first chunk's deposits were kept during the read above, so the run is told it already
    // holds chunk 0 and need not read it again.
    if (m_run.Chunks() == 0)
        dropChunk();
    else
        m_run.Hold(0);
    // Five deposit receipts on a two-part form take 5 sheets with the kept copy and 3 without it.
    // These counts must agree with recordsPerSheet, or sheets would be missing or empty at the
    // end.
    const long records = long(m_run.Count());
    const int parts = std::max<int>(1, m_report.sPartCount);
    if (f == Family::DepositReceipt)
        m_pageCount = m_info.iPrnHikae ? records : ceilDiv(records, parts);
    else if (f == Family::SalesReceipt)
        m_pageCount = records;
    else
        m_pageCount = ceilDiv(records, halfKinds());
    return true;
}

bool TD090Prn::pageAt(long n, StD090PrnPage &page, QString &errText)
{
    page = StD090PrnPage();
    // Reached may replace the chunk held, so m_records is consulted only after it.
    const slipprn::PageRun::Entry *e = m_run.Reached(n, errText);
    if (!e)
        return false;
    page.lEDPNo = e->slip;
    page.cEDPNo = QString::number(e->slip);
    page.lFirst = e->first;
    page.lLast = e->last;
    // Only the record that closes a deposit carries its total. A deposit absent from m_records
    // yields an empty record, whose total text becomes "0".
    if (family() == Family::List)
        page.cFoot = m_run.ClosesSlip(n) ? footTotal(m_records.value(e->slip).cTtlKngk)
                                         : QStringLiteral("次ページに続く");
    return true;
}

QList<StD090PrnPage> TD090Prn::PageList()
{
    return slipprn::EveryPage<StD090PrnPage>(
        m_run, [this](long n, StD090PrnPage &page, QString &err) { return pageAt(n, page, err); });
}

// Has to stay in step with the sheet count in MakePageList and the record number worked out in
// receiptRecord, since together they decide which deposit lands on which sheet.
int TD090Prn::recordsPerSheet() const
{
    const Family f = family();
    if (f == Family::List)
        return halfKinds();
    // The parts of a deposit receipt carry consecutive deposits unless the kept copy is printed.
    if (f == Family::DepositReceipt && !m_info.iPrnHikae)
        return std::max<int>(1, m_report.sPartCount);
    return 1;
}

// Sheets and records both count from 1. With 2 per sheet and 5 records, sheet 3 covers 5 and 6 but
// is cut to record 5 alone.
QList<long> TD090Prn::sheetRecords(long sheet) const
{
    const long perSheet = recordsPerSheet();
    QList<long> records;
    for (long r = (sheet - 1) * perSheet + 1; r <= sheet * perSheet && r <= m_run.Count(); ++r)
        records << r;
    return records;
}

bool TD090Prn::StartRun(int mode, QString &errText)
{
    if (m_report.cYoshikiCd.trimmed().isEmpty() || (family() == Family::List && halfKinds() == 0)) {
        errText = QStringLiteral("帳票情報が取得できていません。");
        return false;
    }
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    PRN_DLGINFO params;
    m_helper->GetPrintParams(params);
    m_pageNumbers = params.sPageNo != 0;
    m_firstPage = params.sFirstPage;
    m_companyHeader = params.sCompanyHeader != 0;
    if (!MakePageList(errText))
        return false;
    if (m_pageCount == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    // The split needs the page records, so it comes after MakePageList. The switch is also set to
    // 0 when no split is wanted, so that an earlier setting does not carry over.
    if (mode == 3) {
        if (m_split && !setSplitPages(errText))
            return false;
        m_helper->SetSplitPdf(m_split ? 1 : 0);
    }
    // These are the numbers the page methods pass first to the print manager: 1, 2 and 21 for
    // headers, 22 for detail lines and 21 for footers.
    return startJob(mode, m_pageCount,
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("21"), QStringLiteral("22") }, errText);
}

// Fills sheet number page, counted from 1; a smaller number answers false without an error text.
// Records are reported as drawn only after the whole sheet succeeded, because letting their chunk
// go earlier could take away deposits the sheet still needs.
bool TD090Prn::RequestNextData(long page, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    m_helper->SetFormName(QString());
    if (page < 1)
        return false;
    if (family() != Family::List) {
        if (!printReceiptPage(page, errText))
            return false;
    } else {
        // Each half page's deposit is read with its chunk before any part of it is filled.
        const int parts = std::max<int>(1, m_report.sPartCount);
        const QList<long> records = sheetRecords(page);
        for (int j = 1; j <= records.size(); ++j) {
            StD090PrnPage half;
            if (!pageAt(records.at(j - 1), half, errText))
                return false;
            // Every part repeats the same half page; j, the position on the sheet, selects the
            // item groups.
            for (int p = 1; p <= parts; ++p)
                if (!printListPage(half, records.at(j - 1), j, p, errText))
                    return false;
        }
    }
    // A chunk whose last record was on this sheet is let go.
    for (const long r : sheetRecords(page))
        m_run.Drawn(r);
    return true;
}

// ---------------------------------------------------------------------------
// PDF split

bool TD090Prn::MakeSplitList(QString &errText)
{
    // Emptied before the read, so a failed read leaves no entries of an earlier list. The deposits
    // come from their own query and do not need a page list.
    m_splitList.clear();
    QList<StD090PrnKey> list;
    if (!ReadPrnDnpyList(PrintedDnpy(), list, errText))
        return false;
    for (const StD090PrnKey &k : std::as_const(list))
        addSplitEntry(k.iNyknEDPNo, k.cNyknDnpyNo, k.cTkskNm);
    return true;
}

// Each chosen deposit's file takes the sheets its page records are on.
bool TD090Prn::setSplitPages(QString &errText)
{
    // Needs the page list of the run. With 2 records per sheet, a deposit on records 2 to 4 takes
    // sheets 1 and 2, and sheet 1 also goes to the deposit on record 1.
    return splitPdfPages(m_run.Slips(), errText, recordsPerSheet());
}
