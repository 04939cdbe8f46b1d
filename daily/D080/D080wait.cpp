#include "daily/D080/D080wait.h"

#include <QApplication>
#include <QProgressDialog>

TD080WaitProgress::TD080WaitProgress(QWidget *owner)
    : m_owner(owner)
{
}

TD080WaitProgress::~TD080WaitProgress()
{
    EndScale();
}

void TD080WaitProgress::StartScale(const QString &message)
{
    EndScale();
    m_dialog = new QProgressDialog(message, QStringLiteral("キャンセル"), 0, 100, m_owner);
    m_dialog->setObjectName(QStringLiteral("D080Progress"));
    m_dialog->setWindowTitle(QStringLiteral("処理中"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_dialog->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursor = true;
    QCoreApplication::processEvents();
}

void TD080WaitProgress::DispScale(int value)
{
    if (m_dialog)
        m_dialog->setValue(qBound(0, value, 100));
}

bool TD080WaitProgress::CheckAbort()
{
    if (!m_dialog)
        return false;
    QCoreApplication::processEvents();
    return m_dialog && m_dialog->wasCanceled();
}

void TD080WaitProgress::EndScale()
{
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    if (m_cursor) {
        QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
}
