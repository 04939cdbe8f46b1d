#include "platform/dialogs/TWaitMgr.h"

#include "platform/db/TDbRegistry.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace
{

// Events are handled at most this often while the work reports progress.
constexpr qint64 kPumpMs = 50;

// The wait window: Cancel, Esc and the close box only ask to stop; the work
// closes the window itself with EndScale.
class WaitDialog : public QDialog
{
public:
    WaitDialog(QWidget *parent, std::function<void()> onAbort)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
        , m_onAbort(std::move(onAbort))
    {
    }

    void reject() override { m_onAbort(); }

private:
    std::function<void()> m_onAbort;
};

} // namespace

TWaitMgr::TWaitMgr() = default;

TWaitMgr::~TWaitMgr()
{
    Terminate();
}

int TWaitMgr::Initiate(HWND owner)
{
    if (owner != 0 && !IsWindow(owner))
        return 0;
    m_owner = owner;
    m_initiated = true;
    return 1;
}

void TWaitMgr::Terminate()
{
    if (m_dialog)
        EndScale(1);
    while (m_cursorDepth > 0)
        DestroyCursor();
    m_initiated = false;
    m_owner = 0;
}

void TWaitMgr::CreateCursor(int, int)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_cursorDepth;
}

void TWaitMgr::DestroyCursor()
{
    if (m_cursorDepth <= 0)
        return;
    --m_cursorDepth;
    QApplication::restoreOverrideCursor();
}

int TWaitMgr::StartScale(QWidget *owner, const QString &first, const QString &message, int)
{
    if (!m_initiated)
        return 0;
    if (m_dialog)
        EndScale(1);
    if (!owner)
        owner = qobject_cast<QWidget *>(win::ObjectOf(m_owner));
    m_aborted.store(false);
    m_pos = 0;
    m_message = message;

    auto *dlg = new WaitDialog(owner ? owner->window() : nullptr, [this] {
        m_aborted.store(true);
        if (m_cancel)
            m_cancel->setEnabled(false);
        if (m_label)
            m_label->setText(QStringLiteral("中止しています。しばらくお待ちください....."));
    });
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setWindowModality(Qt::ApplicationModal);
    QString title = first;
    if (title.isEmpty() || title == QLatin1String("0"))
        title = owner ? owner->window()->windowTitle() : QApplication::applicationDisplayName();
    dlg->setWindowTitle(title);
    dlg->setObjectName(QStringLiteral("WaitWindow"));

    auto *box = new QVBoxLayout(dlg);
    auto *label = new QLabel(message, dlg);
    label->setObjectName(QStringLiteral("WaitMessage"));
    label->setMinimumWidth(360);
    label->setWordWrap(true);
    auto *bar = new QProgressBar(dlg);
    bar->setRange(0, 100);
    bar->setValue(0);
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("中止"), dlg);
    cancel->setObjectName(QStringLiteral("WaitCancel"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    row->addStretch();
    row->addWidget(cancel);
    box->addWidget(label);
    box->addWidget(bar);
    box->addLayout(row);

    m_dialog = dlg;
    m_label = label;
    m_bar = bar;
    m_cancel = cancel;
    dlg->show();
    cancel->setFocus();
    m_lastPump.invalidate();
    pump(true);
    return 1;
}

int TWaitMgr::DispScale(long percent)
{
    if (!m_dialog)
        return 0;
    m_pos = qBound(0L, percent, 100L);
    m_bar->setValue(int(m_pos));
    pump(false);
    return 1;
}

int TWaitMgr::DispMessage(const QString &message)
{
    m_message = message;
    if (!m_dialog)
        return 0;
    if (!m_aborted.load())
        m_label->setText(message);
    pump(false);
    return 1;
}

int TWaitMgr::CheckAbort()
{
    if (m_dialog)
        pump(false);
    return m_aborted.load() ? 1 : 0;
}

int TWaitMgr::EndScale(int)
{
    if (!m_dialog)
        return 0;
    QDialog *dlg = m_dialog;
    m_dialog = nullptr;
    dlg->hide();
    delete dlg;
    return 1;
}

bool TWaitMgr::IsScaleShown() const
{
    return m_dialog && m_dialog->isVisible();
}

void TWaitMgr::pump(bool force)
{
    if (!force && m_lastPump.isValid() && m_lastPump.elapsed() < kPumpMs)
        return;
    m_lastPump.start();
    // The wait window is application-modal: the operator's input can only
    // reach it, so handling events here lets it paint and take Cancel.
    if (!TDbRegistry::instance().threadInTransaction()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return;
    }
    // Inside a transaction the rest of the program must not run: its timers,
    // socket handlers and queued window messages would write into the work's
    // open transaction. They wait until the work is done; only the window
    // system's events (painting, the Cancel click) are handled.
    const win::PostedMessagesHold hold;
    QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers, 20);
}
