/*
 * Shows a billing run's progress by driving a wait manager that lives as long as this object.
 * StartScale opens the display, DispScale and CheckAbort act while it is open, and EndScale or the
 * destructor closes it.
 */
#include "daily/D080/D080wait.h"

// The wait manager's header reads its window members inline: their classes first.
#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include "platform/dialogs/TWaitMgr.h"
#include "platform/win/WinMessages.h"

TD080WaitProgress::TD080WaitProgress(QWidget *owner)
    : m_owner(owner)
    , m_wait(std::make_unique<TWaitMgr>())
{
    m_wait->Initiate(owner ? win::RegisterWindow(owner) : 0);
}

TD080WaitProgress::~TD080WaitProgress()
{
    EndScale();
    m_wait->Terminate();
}

void TD080WaitProgress::StartScale(const QString &message)
{
    // A second start first closes the running display, so CreateCursor and DestroyCursor stay
    // paired.
    EndScale();
    m_wait->CreateCursor(1, 0);
    m_wait->StartScale(m_owner, QStringLiteral("0"), message, 1);
    m_started = true;
}

void TD080WaitProgress::DispScale(int value)
{
    if (m_started)
        m_wait->DispScale(value);
}

bool TD080WaitProgress::CheckAbort()
{
    return m_started && m_wait->CheckAbort() == 1;
}

void TD080WaitProgress::EndScale()
{
    if (!m_started)
        return;
    m_wait->EndScale(1);
    m_wait->DestroyCursor();
    m_started = false;
}
