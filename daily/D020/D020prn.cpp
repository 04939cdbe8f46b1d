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
    TSlipJknPrn::ClearCache();
    m_pages.clear();
    m_meanings.clear();
}

long TD020Prn::PrintEdp() const
{
    return (m_info.iGenzaiGamen == 1 && m_curDnpy != -1) ? m_curDnpy : -1;
}

bool TD020Prn::Start(int mode, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    if (!MakePages(PrintEdp(), errText)) {
        ClearCache();
        return false;
    }
    if (m_pages.isEmpty()) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        ClearCache();
        return false;
    }
    if (mode == 3) {
        QList<long> slips;
        for (const StD020PrnPage &p : std::as_const(m_pages))
            slips << p.DnpyEDPNo;
        if (m_split && !splitPdfPages(slips, errText))
            return false;
        m_helper->SetSplitPdf(m_split ? 1 : 0);
    }
    return startJob(mode, long(m_pages.size()),
        { QStringLiteral("1"), QStringLiteral("17"), QStringLiteral("18") }, errText);
}

bool TD020Prn::RequestNextData(long page, QString &errText)
{
    if (m_helper)
        m_helper->SetFormName(QString());
    if (page < 1 || page > m_pages.size()) {
        errText = slipprn::Eof();
        return false;
    }
    for (short part = 1; part <= std::max<short>(1, m_report.sPartCount); ++part)
        if (!SetPageData(page, part, errText))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// PDF split

bool TD020Prn::MakeSplitList(QString &errText)
{
    m_splitList.clear();
    QList<StD020Dnpy> slips;
    if (!m_read.ReadPrnDnpyList(PrintEdp(), slips, errText))
        return false;
    for (const StD020Dnpy &d : std::as_const(slips))
        addSplitEntry(d.DnpyEDPNo, d.DnpyNoStr.trimmed(), d.TkskNmStr);
    return true;
}

std::pair<int, int> TD020Prn::FindDnpyPages(long edp) const
{
    int first = 0, count = 0;
    for (int n = 0; n < m_pages.size(); ++n) {
        if (m_pages.at(n).DnpyEDPNo != edp)
            continue;
        if (count++ == 0)
            first = n + 1;
    }
    return { first, count };
}

QString TD020Prn::NotComma(const QString &value)
{
    return slipprn::NotComma(value);
}
