#include "shell/HelpWnd.h"

#include "platform/managers/THHMgr.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>

namespace
{

// The help window closes with Esc, as the program's other windows do.
class THelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

QPointer<QTextBrowser> g_window;

} // namespace

bool helpwnd::Show(const QUrl &page)
{
    const QString path = page.scheme() == QLatin1String("qrc") ? QStringLiteral(":") + page.path()
                                                                : page.toLocalFile();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // Opened from a modal dialog, the window is a dialog of that dialog: the
    // window manager keeps it above its owner and it takes input, where a
    // window of its own would lie blocked behind the program. It goes with
    // the dialog.
    QWidget *modal = QApplication::activeModalWidget();
    if (g_window && g_window->parentWidget() != modal)
        delete g_window.data();
    if (!g_window) {
        g_window = new THelpBrowser(modal);
        if (modal)
            g_window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setObjectName(QStringLiteral("HelpWindow"));
        g_window->setOpenExternalLinks(true);
        g_window->resize(560, 420);
    }
    // Pictures and pages the topic links to lie beside it.
    g_window->setSearchPaths({ QFileInfo(path).absolutePath() });
    g_window->setHtml(QString::fromUtf8(file.readAll()));
    g_window->setWindowTitle(g_window->documentTitle().isEmpty()
            ? QStringLiteral("ヘルプ")
            : g_window->documentTitle() + QStringLiteral(" - ヘルプ"));
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return true;
}

void helpwnd::Close()
{
    delete g_window.data();
}

QString helpwnd::TopicOf(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString topic = QStringLiteral("::/%1/%2.htm").arg(trimmed.left(1), trimmed);
    THHMgr *help = THHMgr::Instance();
    help->Initiate();
    const QString installed = THHMgr::TopicFile(help->InstallFolder(), topic);
    const QString bundled = THHMgr::TopicFile(QStringLiteral("/"), topic);
    if ((!installed.isEmpty() && QFileInfo(installed).isFile())
        || (!bundled.isEmpty() && QFile::exists(u':' + bundled)))
        return topic;
    return QString();
}

void helpwnd::Open(const QString &topic)
{
    THHMgr *help = THHMgr::Instance();
    help->Initiate();
    help->OpenTopicEx(topic); // a topic without a page says so itself
}
