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

namespace
{

// The deposit and its lines under the print manager's names.
std::unique_ptr<TPrtTableReader> depositReader()
{
    using L = QLatin1String;
    TPrtTableReader::Table header { QStringLiteral("NyknDnpy"), QStringLiteral("iNyknEDPNo"),
        { { L("number"), L("cNyknDnpyNo") }, { L("date"), L("iNyknDnpyDay") },
            { L("staff"), L("iJshTntshEDPNo") }, { L("customer"), L("iTkskEDPNo") },
            { L("customerName"), L("cTkskNm") }, { L("lines"), L("iMsGyouSu") } } };
    TPrtTableReader::Table lines { QStringLiteral("NyknDnpyMs"), QStringLiteral("iNyknEDPNo"),
        { { L("line"), L("iNyknMsNo") }, { L("kind"), L("iNyknMsKb") }, { L("amount"), L("mKngk") },
            { L("dueDate"), L("iTgtKjtDay") }, { L("billNo"), L("cTgtNo") }, { L("remark"), L("cBikou") } } };
    return std::make_unique<TPrtTableReader>(std::move(header), std::move(lines));
}

long ceilDiv(long a, long b)
{
    return b <= 0 ? a : (a + b - 1) / b;
}

} // namespace

TD090Prn::TD090Prn(TSlipProc *proc, HWND window)
    : TSlipJknPrn(proc, QStringLiteral("D090"), { d090jkn::MakeJknData, d090jkn::SetJknData }, depositReader())
    , m_window(window)
{
}

TD090Prn::~TD090Prn() = default;

void TD090Prn::SetSelection(const slipnav::Condition &condition, slipnav::Order order)
{
    m_cond = condition;
    m_order = order;
}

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
    const QString first = ReadJshKouza(1, edp, err);
    m_info.iJshKouzaEDPNo = first.isEmpty() && !err.isEmpty() ? 0 : int32_t(edp);
    (void)ReadJshKouza(0, edp, err);
    if (!err.isEmpty() && err != slipprn::Eof())
        qCWarning(lcDaily) << "D090 print: own accounts not read:" << err;
}

// ---------------------------------------------------------------------------
// Run

void TD090Prn::ClearCache()
{
    TSlipJknPrn::ClearCache();
    m_pages.clear();
    m_pageCount = 0;
    m_records.clear();
}

QString TD090Prn::footTotal(const QString &total) const
{
    const QString text = total.trimmed().isEmpty() ? QStringLiteral("0") : total.trimmed();
    if (m_totalDigits > 0 && cp932::byteLength(text) > m_totalDigits)
        return TCnvMgr::MakeOverFlow(m_totalDigits, 0, 0);
    return TPrtMgr::EditComma(text, 2022);
}

bool TD090Prn::MakePageList(QString &errText)
{
    m_pages.clear();
    m_pageCount = 0;
    QList<StD090PrnKey> list;
    if (!ReadPrnDnpyList(PrintedDnpy(), list, errText))
        return false;
    const Family f = family();
    // A receipt is one page per deposit; a list half page holds the form's lines per part.
    slipprn::PageRule rule;
    rule.linesPerPage = std::max<int>(1, m_report.sLineCount);
    rule.onePagePerSlip = f != Family::List;
    for (const StD090PrnKey &k : std::as_const(list)) {
        StD090PrnPage page;
        page.lEDPNo = k.iNyknEDPNo;
        page.cEDPNo = QString::number(k.iNyknEDPNo);
        const QList<slipprn::SlipPage> cut
            = slipprn::SlipPages(slipprn::NumberedLines(k.iMsGyouSu), k.iMsGyouSu, rule);
        for (qsizetype n = 0; n < cut.size(); ++n) {
            page.lFirst = cut.at(n).first;
            page.lLast = cut.at(n).last;
            if (f == Family::List)
                page.cFoot = n + 1 < cut.size() ? QStringLiteral("次ページに続く") : footTotal(k.cTtlKngk);
            m_pages.append(page);
        }
    }
    const long records = long(m_pages.size());
    const int parts = std::max<int>(1, m_report.sPartCount);
    if (f == Family::DepositReceipt)
        m_pageCount = m_info.iPrnHikae ? records : ceilDiv(records, parts);
    else if (f == Family::SalesReceipt)
        m_pageCount = records;
    else
        m_pageCount = ceilDiv(records, halfKinds());
    return true;
}

bool TD090Prn::Start(int mode, QString &errText)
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
    if (mode == 3) {
        if (m_split && !setSplitPages(errText))
            return false;
        m_helper->SetSplitPdf(m_split ? 1 : 0);
    }
    return startJob(mode, m_pageCount,
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("21"), QStringLiteral("22") }, errText);
}

bool TD090Prn::RequestNextData(long page, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    m_helper->SetFormName(QString());
    if (page < 1)
        return false;
    if (family() != Family::List)
        return printReceiptPage(page, errText);
    const int kinds = halfKinds();
    const int parts = std::max<int>(1, m_report.sPartCount);
    for (int p = 1; p <= parts; ++p) {
        for (int j = 1; j <= kinds; ++j) {
            const long r = (page - 1) * kinds + j;
            if (r > m_pages.size())
                break;
            if (!printListPage(r, j, p, errText))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// PDF split

bool TD090Prn::MakeSplitList(QString &errText)
{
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
    const Family f = family();
    const int perSheet = f == Family::List                  ? halfKinds()
        : (f == Family::DepositReceipt && !m_info.iPrnHikae) ? std::max<int>(1, m_report.sPartCount)
                                                            : 1;
    QList<long> slips;
    for (const StD090PrnPage &p : std::as_const(m_pages))
        slips << p.lEDPNo;
    return splitPdfPages(slips, errText, perSheet);
}
