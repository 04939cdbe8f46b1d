#include "daily/SlipPrn.h"

#include "daily/SlipPrnPages.h"
#include "platform/managers/TDateHpr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"

#include <exception>

TPrnLink::TPrnLink() = default;

TPrnLink::~TPrnLink() = default;

TSlipPrn::TSlipPrn()
    : m_dateHpr(std::make_unique<TDateHpr>())
{
}

TSlipPrn::~TSlipPrn() = default;

bool TPrnLink::InitPrtMgr(TPrtHelper *helper, QString &errText)
{
    m_helper = helper;
    m_mgr = std::make_unique<TPrtMgr>();
    try {
        if (!m_mgr->Init(helper, errText)) {
            m_mgr.reset();
            return false;
        }
    } catch (const std::exception &e) {
        m_mgr.reset();
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

bool TPrnLink::Connect(TPipe *pipe, HWND window, QString &errText)
{
    if (!m_helper) {
        errText = QStringLiteral("印刷サーバーの接続に失敗");
        return false;
    }
    if (!m_helper->ConnectPrtBase(pipe, window)) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_001");
        return false;
    }
    return true;
}

void TPrnLink::DetachPipe()
{
    if (m_helper)
        m_helper->DetachPipe();
}

void TPrnLink::Disconnect()
{
    if (m_helper)
        m_helper->DisconnectPrtBase();
}

void TPrnLink::ClearCache()
{
    if (m_mgr)
        m_mgr->ClearCache();
}

bool TSlipPrn::prepareJob(QString &errText)
{
    if (!m_helper->SetProperties(m_report.cYoshikiNm, m_report.cText2, m_report.cText1)
        || !m_helper->SetBkgInfo(m_report.bkg)) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    if (!m_helper->MakeFormFile(m_report.lYoshikiNo, QString())) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    // The parameters of the form just made (its page numbering among them).
    m_params = PRN_DLGINFO();
    m_helper->GetPrintParams(m_params);
    return true;
}

bool TSlipPrn::runJob(int mode, long pages, const QStringList &cacheKinds, QString &errText)
{
    (void)m_mgr->GetPrintDate(m_params.sPrintDate);
    if (!m_mgr->SetReportInfo(m_report.cYoshikiCd, m_report.lYoshikiNo, errText))
        return false;
    if (!m_mgr->LoadCache(cacheKinds, errText))
        return false;
    if (mode == 3 && !m_helper->StartExpPDF(pages)) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_005");
        return false;
    }
    if (mode == 1 && !m_helper->StartPrint(pages)) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_002");
        return false;
    }
    if (mode == 2 && !m_helper->StartPreview(pages, 1)) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_003");
        return false;
    }
    return true;
}

void TSlipPrn::setField(int part, int section, int row, int group, int item, const QString &text)
{
    if (m_helper)
        m_helper->SetFieldData(prtfield::Id(part, section, row, group, item), text);
}

QString TSlipPrn::PageNoText(long page) const
{
    if (m_params.sPageNo == 0)
        return QString();
    return QStringLiteral("%1頁").arg(long(m_params.sFirstPage) + page - 1);
}

QString TSlipPrn::YearText(int ymd, int style) const
{
    if (style == 2)
        return QString::number(ymd / 10000);
    if (style == 1) {
        QString era;
        if (!m_dateHpr->ConvWareki(era, ymd, 3))
            return QString();
        const qsizetype at = era.indexOf(QStringLiteral("年"));
        return at < 0 ? era : era.left(at);
    }
    return QString();
}

void TSlipPrn::addSplitEntry(long edp, const QString &slipNo, const QString &customer)
{
    FDKPDF_SPLITINFO s;
    s.bSelect = 1;
    s.lEDPNo = edp;
    s.cDnpyNo = slipNo;
    s.cTkskNm = customer;
    m_splitList.append(s);
}

bool TSlipPrn::splitPdfPages(const QList<long> &pageSlips, QString &errText, int perSheet)
{
    int files = 0;
    for (const slipprn::SplitRange &r : slipprn::SplitRanges(m_splitList, pageSlips, perSheet)) {
        m_helper->SetListDataSplitPdf(r.file, r.first, r.last);
        ++files;
    }
    if (files == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    return true;
}
