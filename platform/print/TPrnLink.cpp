/*
 * Prepares the print engine for a job on the chosen form and holds the database snapshot that the
 * job's pages are read from. InitPrtMgr has to succeed before a job is started, because prepareJob
 * and runJob use the helper and the print manager without checking them. The snapshot and the
 * m_previewRun flag belong together: the flag decides whether EndReads may let the snapshot go,
 * and EndRunReads clears both.
 */
#include "platform/print/TPrnLink.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"

#include <exception>

TPrnLink::TPrnLink() = default;

TPrnLink::~TPrnLink()
{
    EndRunReads();
}

bool TPrnLink::holdReads(QString &errText)
{
    EndRunReads();
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid()) {
        errText = QStringLiteral("[SQLEXCEPT]") + error;
        return false;
    }
    // m_reads stays empty here, so EndRunReads later leaves the caller's transaction alone.
    if (DbBackend::of(db).inTransaction(db))
        return true;
    // Kept local until it is known to be active, so that HoldsReads does not report a snapshot
    // that failed to open.
    auto reads = std::make_unique<DbTransaction>(db, DbTransaction::ReadSnapshot);
    if (!reads->isActive()) {
        errText = QStringLiteral("[SQLEXCEPT]") + reads->errorText();
        return false;
    }
    m_reads = std::move(reads);
    return true;
}

void TPrnLink::EndReads()
{
    if (!m_previewRun)
        EndRunReads();
}

void TPrnLink::EndRunReads()
{
    // Cleared even when no snapshot is held, so the flag of an old preview cannot keep the next
    // run's reads open.
    m_previewRun = false;
    if (!m_reads)
        return;
    // Committed rather than rolled back: nothing is lost should a write have
    // gone into it.
    if (!m_reads->commit())
        m_reads->rollback();
    m_reads.reset();
}

bool TPrnLink::InitPrtMgr(TPrtHelper *helper, QString &errText)
{
    m_helper = helper;
    m_mgr = std::make_unique<TPrtMgr>();
    try {
        if (!m_mgr->Init(helper, errText)) {
            // Without a manager ClearCache does nothing, so ending a run whose set-up failed is
            // harmless.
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

bool TPrnLink::prepareJob(QString &errText)
{
    if (!m_helper->SetProperties(m_report.cYoshikiNm, m_report.cText2, m_report.cText1)
        || !m_helper->SetBkgInfo(m_report.bkg)) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    // Has to precede GetPrintParams, which reads the settings of the form number that this call
    // selects.
    if (!m_helper->MakeFormFile(m_report.lYoshikiNo, QString())) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    // The parameters of the form just made (its page numbering among them).
    m_params = PRN_DLGINFO();
    m_helper->GetPrintParams(m_params);
    return true;
}

bool TPrnLink::runJob(int mode, long pages, const QStringList &cacheKinds, QString &errText)
{
    m_printDate = m_mgr->GetPrintDate(m_params.sPrintDate);
    if (!m_mgr->SetReportInfo(m_report.cYoshikiCd, m_report.lYoshikiNo, errText))
        return false;
    // The caches are loaded before the start, so they are ready when the first page is asked for.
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
    // Set after the start succeeded. The helper only queues the job, so the flag is in place
    // before a page is filled and EndReads could drop the snapshot.
    m_previewRun = mode == 2;
    return true;
}
