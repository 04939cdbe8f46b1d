#include "daily/D010/D010prn.h"

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TDateHpr.h"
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

const QString &eofText()
{
    static const QString eof = QStringLiteral("0-0-Z000N_READ_EOF");
    return eof;
}

} // namespace

TD010Prn::TD010Prn(TSlipProc *proc, HWND window)
    : m_proc(proc)
    , m_window(window)
    , m_read(proc)
    , m_slipReader(estimateReader())
    , m_dateHpr(std::make_unique<TDateHpr>())
{
}

TD010Prn::~TD010Prn() = default;

// ---------------------------------------------------------------------------
// Settings

void TD010Prn::SetDefaults()
{
    m_info = StD010PrintInfo();
    const int today = CConvYmd::GetNowDate();
    m_info.iSttDay = today;
    m_info.iNnyKjt = today;
    m_info.iYkKgn = today;
    StCMP cmp;
    if (m_proc && m_proc->GetCmpData(cmp)) {
        m_info.cJshNmU = cp932::cut(cmp.cKshNm1Jo.trimmed(), 60);
        m_info.cJshNmD = cp932::cut(cmp.cKshNm1Ge.trimmed(), 60);
    }
}

void TD010Prn::Init()
{
    m_report = tagStREPORTINFO();
    SetDefaults();
    QString err;
    if (!LoadPrntJkn(err) || m_info.cJknNm.isEmpty()) {
        if (!err.isEmpty())
            qCWarning(lcDaily) << "D010 print: last condition not loaded:" << err;
        SetDefaults();
    }
}

bool TD010Prn::LoadPrntJkn(QString &errText)
{
    m_info.cJknNm = m_read.ReadLastPrintJkn(errText);
    if (m_info.cJknNm.isEmpty()) {
        // No saved condition is no fault.
        if (errText == eofText())
            errText.clear();
        return errText.isEmpty();
    }
    TConditionKeeper keeper;
    QByteArray blob;
    long length = 0;
    QString version;
    if (!keeper.LoadPrntJkn(QStringLiteral("D010"), m_info.cJknNm, blob, length, version, errText))
        return false;
    return UnpackPrntJkn(blob.left(length), errText);
}

QByteArray TD010Prn::PackPrntJkn(QString &version) const
{
    long number = 0;
    const QByteArray block = d010jkn::MakeJknBuf(m_info, m_report.lYoshikiNo, number);
    version = QString::number(number);
    return block;
}

bool TD010Prn::UnpackPrntJkn(const QByteArray &blob, QString &errText)
{
    int32_t reportNo = m_report.lYoshikiNo;
    if (!d010jkn::ParseJknBuf(blob, m_info, reportNo, errText))
        return false;
    m_report.lYoshikiNo = reportNo;
    return true;
}

// ---------------------------------------------------------------------------
// Run

bool TD010Prn::InitPrtMgr(TPrtHelper *helper, QString &errText)
{
    if (!TSlipPrn::InitPrtMgr(helper, errText))
        return false;
    m_mgr->SetSlipReader(m_slipReader.get());
    return true;
}

void TD010Prn::ClearCache()
{
    TSlipPrn::ClearCache();
    clearRunCache();
}

void TD010Prn::clearRunCache()
{
    m_headers.clear();
    m_linesOf = 0;
    m_lines.clear();
}

bool TD010Prn::Start(int mode, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    const short pages = MakePageList(errText);
    if (pages < 0)
        return false;
    if (pages == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    if (mode == 3) {
        if (m_split && !SetSplitPages(errText))
            return false;
        m_helper->SetSplitPdf(m_split ? 1 : 0);
    }
    // The engine numbers every page of a run from 1.
    m_numbered = true;
    m_firstPage = 1;
    return startJob(
        mode, pages, { QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("16") }, errText);
}

bool TD010Prn::RequestNextData(long page, QString &errText)
{
    if (m_helper)
        m_helper->SetFormName(QString());
    return MakePage(page, errText);
}

// ---------------------------------------------------------------------------
// PDF split

bool TD010Prn::MakeSplitList(QString &errText)
{
    m_splitList.clear();
    const long edp = (m_info.iGenzaiGamen == 1 && m_curDnpy != -1) ? m_curDnpy : 0;
    const StPrnSql sql = m_read.MakePrnSql(0, edp, 0, 0);
    StPrnMtsmrKey key;
    (void)m_read.ReadPrnDnpyList(sql, key, true, errText);
    for (;;) {
        QString err;
        key = StPrnMtsmrKey();
        if (!m_read.ReadPrnDnpyList(sql, key, false, err)) {
            if (err != eofText()) {
                m_splitList.clear();
                errText = err;
                return false;
            }
            break;
        }
        FDKPDF_SPLITINFO s;
        s.bSelect = 1;
        s.lEDPNo = key.iMtsmrEDPNo;
        s.cTkskNm = key.cTkskNm;
        s.cDnpyNo = key.cMtsmrNo;
        m_splitList.append(s);
    }
    return true;
}

void TD010Prn::SetSplit(const QList<FDKPDF_SPLITINFO> &list, bool split)
{
    m_splitList = list;
    m_split = split;
}

bool TD010Prn::SetSplitPages(QString &errText)
{
    int files = 0;
    for (const FDKPDF_SPLITINFO &s : std::as_const(m_splitList)) {
        if (!s.bSelect)
            continue;
        int count = 0, last = 0;
        for (const StD010PageInfo &e : std::as_const(m_pages)) {
            if (e.lEDPNo != s.lEDPNo)
                continue;
            ++count;
            last = e.sPage;
        }
        // An estimate that printed no page gets no file (never a range of 1 to 0).
        if (count == 0 || s.cFileName.isEmpty())
            continue;
        m_helper->SetListDataSplitPdf(s.cFileName, last - count + 1, last);
        ++files;
    }
    if (files == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    return true;
}

QString TD010Prn::DelComma(const QString &text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    return s;
}
