/*
 * Works through a fixed list of window handles, one close request per event-loop turn, and ends in
 * finish(), which counts what is still open.
 */
#include "shell/Closer.h"

#include "platform/win/WinMessages.h"
#include "shell/Mdifrm.h"

#include <QTimer>

TCloser::TCloser(TMainForm *mainForm)
    : QObject(mainForm)
    , m_main(mainForm)
{
}

void TCloser::Execute()
{
    m_snapshot = m_main->MdiChildHandles();
    m_index = 0;
    next();
}

void TCloser::next()
{
    // A handle may have gone stale since the snapshot, so dead windows are stepped over.
    while (m_index < m_snapshot.size()
        && (m_snapshot.at(m_index) == ExcludeHandle || !IsWindow(m_snapshot.at(m_index))))
        ++m_index;
    if (m_index >= m_snapshot.size()) {
        finish();
        return;
    }
    const HWND window = m_snapshot.at(m_index);
    // A zero answer counts as refusal if the window still exists.
    if (SendMessage(window, WM_CLOSE, 0, 0) == 0 && IsWindow(window)) {
        // Refused: the attempt ends here.
        finish();
        return;
    }
    ++m_index;
    win::PostCall(this, [this] { next(); });
}

void TCloser::finish()
{
    m_returnValue = m_main->FunctionWindowCount();
    m_finished = true;
    if (m_returnValue == 0)
        PostMessage(m_main->Handle(), WM_CLOSE, 0, 0);
    Q_EMIT finished();
}
