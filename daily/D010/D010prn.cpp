/*
 * Drives a print run of estimates from the page list to the single pages. StartRun builds the
 * list, hands over the split ranges for a PDF and starts the job; RequestNextData then draws one
 * page per request and reports it to `m_run`. Through the callbacks set in the constructor,
 * `m_run` has the estimates read in chunks and let go again, so the page code works on the chunk
 * held. MakeSplitList stands apart from this and reads only the keys of the estimates to choose
 * from.
 */
#include "daily/D010/D010prn.h"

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

namespace
{

// The estimate and its lines under the print manager's names.
std::unique_ptr<TPrtTableReader> estimateReader()
{
    using L = QLatin1String;
    // Header and lines are tied together by the same column, iMtsmrEDPNo.
    TPrtTableReader::Table header { QStringLiteral("Mtsmr"), QStringLiteral("iMtsmrEDPNo"),
        { { L("number"), L("cMtsmrNo") }, { L("date"), L("iMtsmrDay") }, { L("staff"), L("iJshTntshEDPNo") },
            { L("shipTo"), L("cHssskNm") }, { L("subject"), L("cMtsmrKnm") }, { L("terms"), L("cShhriJkn") },
            { L("remark"), L("cMtsmrBikou") } } };
    TPrtTableReader::Table lines { QStringLiteral("MtsmrMs"), QStringLiteral("iMtsmrEDPNo"),
        { { L("line"), L("iMtsmrMsNo") }, { L("product"), L("iShhnEDPNo") }, { L("name"), L("cShhnNm") },
            { L("quantity"), L("mSry") }, { L("unit"), L("cTni") }, { L("price"), L("mTnk") },
            { L("perPack"), L("iHnbIriSu") }, { L("packs"), L("iHakoSu") }, { L("spec"), L("cKikk") },
            { L("colour"), L("cColor") }, { L("size"), L("cSize") } } };
    return std::make_unique<TPrtTableReader>(std::move(header), std::move(lines));
}

} // namespace

TD010Prn::TD010Prn(TSlipProc *proc, HWND window)
    : TSlipJknPrn(
        proc, QStringLiteral("D010"), { d010jkn::MakeJknBuf, d010jkn::ParseJknBuf }, estimateReader())
    , m_window(window)
    , m_read(proc)
{
    // SlipReader() comes from the base class, which is built before this body runs. The columns it
    // names are added to what `m_read` fetches.
    m_read.HeaderExtra().columns = SlipReader()->HeaderColumns(QStringLiteral("MT"));
    m_read.LineExtra().columns = SlipReader()->LineColumns();
    m_run.SetReader([this](const QList<long> &estimates, QString &errText) { return loadChunk(estimates, errText); },
        [this] { dropChunk(); });
    m_run.SetAfterLast([this] { EndReads(); });
}

TD010Prn::~TD010Prn() = default;

// ---------------------------------------------------------------------------
// Settings

void TD010Prn::ownDefaults()
{
    // Read once, so that the three dates agree even when midnight passes in between.
    const int today = CConvYmd::GetNowDate();
    m_info.iSttDay = today;
    m_info.iNnyKjt = today;
    m_info.iYkKgn = today;
}

// ---------------------------------------------------------------------------
// Run

void TD010Prn::ClearCache()
{
    TSlipJknPrn::ClearCache();
    clearRunCache();
}

// Also drops the tax settings and staff lines kept by customer and staff member, so the next run
// reads them afresh.
void TD010Prn::clearRunCache()
{
    m_run.Release();
    dropChunk();
    m_customerTax.clear();
    m_staffLines.clear();
}

bool TD010Prn::StartRun(int mode, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    // Negative means failure, with the reason already in `errText`; zero means that the selection
    // holds nothing to print, which gets its own message.
    const short pages = MakePageList(errText);
    if (pages < 0)
        return false;
    if (pages == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    // Needs the page list made above, since the split ranges come from the slips in `m_run`. The
    // helper is told 0 as well, so a split set by an earlier run does not linger.
    if (mode == 3) {
        if (m_split && !SetSplitPages(errText))
            return false;
        m_helper->SetSplitPdf(m_split ? 1 : 0);
    }
    return startJob(
        mode, pages, { QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("16") }, errText);
}

bool TD010Prn::RequestNextData(long page, QString &errText)
{
    if (m_helper)
        m_helper->SetFormName(QString());
    if (!MakePage(page, errText))
        return false;
    // Reached only when the page was made; a failed page is not reported as drawn.
    m_run.Drawn(page);
    return true;
}

// ---------------------------------------------------------------------------
// PDF split

bool TD010Prn::MakeSplitList(QString &errText)
{
    m_splitList.clear();
    // The current estimate is used only when the settings ask for it and one is loaded (-1: none);
    // otherwise 0 is passed.
    const long edp = (m_info.iGenzaiGamen == 1 && m_curDnpy != -1) ? m_curDnpy : 0;
    const StPrnSql sql = m_read.MakePrnSql(0, edp, 0, 0);
    StPrnMtsmrKey key;
    (void)m_read.ReadPrnDnpyList(sql, key, true, errText);
    for (;;) {
        QString err;
        // A fresh key each round keeps values of the previous estimate out of the next entry.
        key = StPrnMtsmrKey();
        if (!m_read.ReadPrnDnpyList(sql, key, false, err)) {
            // The end of the data also comes back as false, so the text tells it from a real
            // error. On an error the partial list is thrown away; `err` is local so that the end
            // mark never reaches the caller.
            if (err != slipprn::Eof()) {
                m_splitList.clear();
                errText = err;
                return false;
            }
            break;
        }
        addSplitEntry(key.iMtsmrEDPNo, key.cMtsmrNo, key.cTkskNm);
    }
    return true;
}

// Works on the slips of the current page list, so MakePageList has to come first.
bool TD010Prn::SetSplitPages(QString &errText)
{
    return splitPdfPages(m_run.Slips(), errText);
}

QString TD010Prn::DelComma(const QString &text)
{
    return slipprn::NotComma(text);
}
