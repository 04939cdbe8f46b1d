#include "daily/SlipPrn.h"

#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"

#include <exception>

TSlipPrn::TSlipPrn() = default;

TSlipPrn::~TSlipPrn() = default;

bool TSlipPrn::InitPrtMgr(TPrtHelper *helper, QString &errText)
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

bool TSlipPrn::Connect(TPipe *pipe, HWND window, QString &errText)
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

void TSlipPrn::DetachPipe()
{
    if (m_helper)
        m_helper->DetachPipe();
}

void TSlipPrn::Disconnect()
{
    if (m_helper)
        m_helper->DisconnectPrtBase();
}

void TSlipPrn::ClearCache()
{
    if (m_mgr)
        m_mgr->ClearCache();
}
