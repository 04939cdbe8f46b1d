/*
 * Prints orders as a run of pages. StartRun collects the pages and starts the job; RequestNextData
 * then fills one page per call. The orders behind the pages are read in chunks: m_run calls
 * loadChunk and dropChunk through the callbacks set in the constructor, and the data sits in
 * m_orders and the slip reader meanwhile. For a split PDF, MakeSplitList lists the orders and
 * FindDnpyPages finds the pages of one.
 */
#include "daily/D020/D020prn.h"

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/CConvYmd.h"

#include <algorithm>

namespace
{

// The order and its lines under the print manager's names.
std::unique_ptr<TPrtTableReader> orderReader()
{
    using L = QLatin1String;
    TPrtTableReader::Table header { QStringLiteral("JchDnpy"), QStringLiteral("iJchEDPNo"),
        { { L("number"), L("cJchDnpyNo") }, { L("date"), L("iJchDnpyDay") },
            { L("staff"), L("iJshTntshEDPNo") }, { L("shipTo"), L("cHssskNm") },
            { L("remark"), L("cTky") } } };
    TPrtTableReader::Table lines { QStringLiteral("JchDnpyMs"), QStringLiteral("iJchEDPNo"),
        { { L("line"), L("iJchMsNo") }, { L("product"), L("iShhnEDPNo") }, { L("name"), L("cShhnNm") },
            { L("quantity"), L("mSry") }, { L("unit"), L("cTni") }, { L("price"), L("mTnk") },
            { L("perPack"), L("iHnbIriSu") }, { L("packs"), L("iHakoSu") }, { L("spec"), L("cKikk") },
            { L("colour"), L("cColor") }, { L("size"), L("cSize") }, { L("kind"), L("iJchMsKb") },
            { L("memo"), L("cBikou") }, { L("amount"), L("mKngk") }, { L("lineTax"), L("mChsTaxYn") } } };
    return std::make_unique<TPrtTableReader>(std::move(header), std::move(lines));
}

} // namespace

TD020Prn::TD020Prn(TSlipProc *proc)
    : TSlipJknPrn(proc, QStringLiteral("D020"), { d020jkn::MakeJknData, d020jkn::SetJknData }, orderReader())
    , m_read(proc)
{
    m_run.SetReader(
        [this](const QList<long> &orders, QString &errText) { return loadChunk(orders, errText); },
        [this] { dropChunk(); });
    m_run.SetAfterLast([this] { EndReads(); });
}

TD020Prn::~TD020Prn() = default;

// ---------------------------------------------------------------------------
// Conditions

void TD020Prn::ownDefaults()
{
    m_info.iJchDnpyDay = CConvYmd::GetNowDate();
}

// ---------------------------------------------------------------------------
// Run

void TD020Prn::ClearCache()
{
    // The looked-up meanings and staff lines go along with the pages and orders, so a later run
    // looks them up afresh.
    TSlipJknPrn::ClearCache();
    m_run.Clear();
    dropChunk();
    m_meanings.clear();
    m_staffLines.clear();
}

// Orders and reader content are dropped together, so the two do not describe different chunks.
void TD020Prn::dropChunk()
{
    m_orders.clear();
    if (SlipReader())
        SlipReader()->Drop();
}

// The orders are gathered in a local table and moved to m_orders only after headers and lines have
// both been read. When either read fails, what the reader already kept is dropped too, so no
// half-read chunk remains.
bool TD020Prn::loadChunk(const QList<long> &orders, QString &errText)
{
    dropChunk();
    QHash<long, StD020Dnpy> read;
    const auto keep = [&](const StD020Dnpy &d, const QStringList &values, QString &) {
        SlipReader()->KeepSlip(d.DnpyEDPNo, values);
        read.insert(d.DnpyEDPNo, d);
        return true;
    };
    if (!m_read.ReadPrnDnpys(
            m_read.MakePrnSql(orders), [] { return true; }, keep, errText, SlipReader())
        || !SlipReader()->ReadLinesOf(orders, errText)) {
        dropChunk();
        return false;
    }
    m_orders = std::move(read);
    return true;
}

qsizetype TD020Prn::HeldSlips() const
{
    // The same orders sit in both places, so the larger count is taken and not the sum: 20 orders
    // here and 20 in the reader give 20.
    return std::max(qsizetype(m_orders.size()), SlipReader() ? SlipReader()->Held() : 0);
}

// Gives the current order when the settings ask for it and there is one; -1 stands for no single
// order.
long TD020Prn::PrintEdp() const
{
    return (m_info.iGenzaiGamen == 1 && m_curDnpy != -1) ? m_curDnpy : -1;
}

bool TD020Prn::StartRun(int mode, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    if (!MakePages(PrintEdp(), errText)) {
        ClearCache();
        return false;
    }
    // A selection without pages is reported as an error here, before any job is started.
    if (m_run.Count() == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        ClearCache();
        return false;
    }
    // The split works on the slips of the collected run, so it has to come after MakePages. The
    // helper is told 0 as well, so that a split from an earlier run does not stay set.
    if (mode == 3) {
        if (m_split && !splitPdfPages(m_run.Slips(), errText))
            return false;
        m_helper->SetSplitPdf(m_split ? 1 : 0);
    }
    return startJob(mode, long(m_run.Count()),
        { QStringLiteral("1"), QStringLiteral("17"), QStringLiteral("18") }, errText);
}

bool TD020Prn::RequestNextData(long page, QString &errText)
{
    if (m_helper)
        m_helper->SetFormName(QString());
    // Pages count from 1: in a run of 3 pages, page 4 answers false with the end text.
    if (page < 1 || page > m_run.Count()) {
        errText = slipprn::Eof();
        return false;
    }
    // A report with a part count of 0 still gets part 1. A part that fails ends the page before
    // m_run is told it was drawn.
    for (short part = 1; part <= std::max<short>(1, m_report.sPartCount); ++part)
        if (!SetPageData(page, part, errText))
            return false;
    // The chunk whose last page this was is let go.
    m_run.Drawn(page);
    return true;
}

// ---------------------------------------------------------------------------
// PDF split

bool TD020Prn::MakeSplitList(QString &errText)
{
    m_splitList.clear();
    QList<StD020Dnpy> slips;
    // PrintEdp is also what StartRun collects its pages by, so list and run cover the same
    // selection.
    if (!m_read.ReadPrnDnpyList(PrintEdp(), slips, errText))
        return false;
    for (const StD020Dnpy &d : std::as_const(slips))
        addSplitEntry(d.DnpyEDPNo, d.DnpyNoStr.trimmed(), d.TkskNmStr);
    return true;
}

// Returns the first page and the page count of an order. If pages 1 to 5 belong to orders 7, 7, 8,
// 8, 8, order 8 gives 3 and 3; an order not in the run gives 0 and 0.
std::pair<int, int> TD020Prn::FindDnpyPages(long edp) const
{
    int first = 0, count = 0;
    for (long n = 1; n <= m_run.Count(); ++n) {
        if (m_run.At(n)->slip != edp)
            continue;
        if (count++ == 0)
            first = int(n);
    }
    return { first, count };
}

QString TD020Prn::NotComma(const QString &value)
{
    return slipprn::NotComma(value);
}
