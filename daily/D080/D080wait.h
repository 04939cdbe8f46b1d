#pragma once
// The progress of a billing run on screen, through the wait manager: the
// wait window with its message, scale and Cancel button over the window of
// the run, and the busy cursor.

#include "daily/D080/D080proc.h"

#include <QPointer>

#include <memory>

class TWaitMgr;
class QWidget;

class TD080WaitProgress : public TD080Progress
{
public:
    explicit TD080WaitProgress(QWidget *owner);
    ~TD080WaitProgress() override;

    void StartScale(const QString &message) override;
    void DispScale(int value) override;
    // Lets the wait window take a press of Cancel (it is application-modal,
    // so nothing else of the program takes input meanwhile).
    bool CheckAbort() override;
    void EndScale() override;

    TWaitMgr *Manager() const { return m_wait.get(); }

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<TWaitMgr> m_wait;
    bool m_started = false;
};
