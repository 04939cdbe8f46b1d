#pragma once
// The progress of a billing run on screen: a window-modal progress window
// with a message, a 0-100 scale and a Cancel button, and the busy cursor.
//
// CheckAbort lets the event loop run so that a press of Cancel (mouse or
// keyboard) arrives while the run goes on; the progress window is modal, so
// nothing else of the application takes input meanwhile.

#include "daily/D080/D080proc.h"

#include <QPointer>
#include <QProgressDialog>

class QWidget;

class TD080WaitProgress : public TD080Progress
{
public:
    explicit TD080WaitProgress(QWidget *owner);
    ~TD080WaitProgress() override;

    void StartScale(const QString &message) override;
    void DispScale(int value) override;
    bool CheckAbort() override;
    void EndScale() override;

    // The progress window while a run shows it (tests press its Cancel).
    QProgressDialog *Dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_owner;
    QPointer<QProgressDialog> m_dialog;
    bool m_cursor = false;
};
