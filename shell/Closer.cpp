#include "shell/Closer.h"

#include "platform/win/WinMessages.h"
#include "shell/Mdifrm.h"

namespace
{

constexpr int kWaitMs = 100;
constexpr int kMaxWaits = 6;

} // namespace

TCloser::TCloser(TMainForm *mainForm)
    : QObject(mainForm)
    , m_main(mainForm)
{
    m_timer.setInterval(kWaitMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TCloser::poll);
}

void TCloser::Execute()
{
    m_snapshot = m_main->MdiChildHandles();
    m_index = 0;
    next();
}

void TCloser::next()
{
    while (m_index < m_snapshot.size()
        && (m_snapshot.at(m_index) == ExcludeHandle || !IsWindow(m_snapshot.at(m_index))))
        ++m_index;
    if (m_index >= m_snapshot.size()) {
        finish();
        return;
    }
    SendMessage(m_snapshot.at(m_index), WM_CLOSE, 0, 0);
    m_waits = 0;
    m_timer.start();
}

void TCloser::poll()
{
    ++m_waits;
    if (!IsWindow(m_snapshot.at(m_index))) {
        ++m_index;
        next();
        return;
    }
    if (m_waits < kMaxWaits) {
        m_timer.start();
        return;
    }
    // Still open: the attempt ends here.
    finish();
}

void TCloser::finish()
{
    m_returnValue = m_main->FunctionWindowCount();
    m_finished = true;
    if (m_returnValue == 0)
        PostMessage(m_main->Handle(), WM_CLOSE, 0, 0);
    Q_EMIT finished();
}
