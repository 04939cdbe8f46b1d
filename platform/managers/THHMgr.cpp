#include "platform/managers/THHMgr.h"

#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMsgMgr.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

THHMgr *instance = nullptr;
std::function<bool(const QUrl &)> opener;

} // namespace

THHMgr *THHMgr::Instance()
{
    if (!instance)
        instance = new THHMgr;
    return instance;
}

void THHMgr::Release()
{
    delete instance;
    instance = nullptr;
}

void THHMgr::SetOpener(std::function<bool(const QUrl &)> o)
{
    opener = std::move(o);
}

bool THHMgr::Initiate()
{
    QString key;
    QString folder;
    if (TNameMgr::Instance()->GetName(5, key)) {
        const TRegMgr reg;
        if (reg.GetString(key, QStringLiteral("InstallFolder"), folder) != TRegMgr::Ok)
            folder.clear();
    }
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    m_installFolder = folder;
    m_initiated = true;
    return true;
}

void THHMgr::Terminate()
{
    m_initiated = false;
}

QString THHMgr::TopicFile(const QString &installFolder, const QString &topic)
{
    QString path = topic.trimmed();
    if (path.startsWith(QLatin1String("::")))
        path = path.mid(2);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.\\-]{0,63}$"));
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p == QLatin1String("..") || !part.match(p).hasMatch())
            return QString();
    }
    if (!path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
        && !path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return QString();
    QString folder = installFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    return QDir::cleanPath(folder + QStringLiteral("/help/") + path);
}

int THHMgr::OpenTopicEx(const QString &topic)
{
    if (!m_initiated)
        return 0;
    QUrl url;
    const QString file = TopicFile(m_installFolder, topic);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        url = QUrl::fromLocalFile(file);
    } else {
        const QString bundled = BundledTopic(topic);
        if (!bundled.isEmpty())
            url = QUrl(QStringLiteral("qrc") + bundled);
    }
    if (url.isEmpty()) {
        // Never silence: the operator learns that this topic has no page.
        QString name = QFileInfo(topic.trimmed()).completeBaseName();
        if (name.isEmpty())
            name = topic.trimmed();
        (void)TMsgMgr::Instance()->DispMsg(0, QStringLiteral("0000N_NO_HELP"), { name });
        return 0;
    }
    bool opened = false;
    if (opener)
        opened = opener(url);
    else if (url.isLocalFile())
        opened = QDesktopServices::openUrl(url);
    return opened ? 1 : 0;
}

QString THHMgr::BundledTopic(const QString &topic)
{
    // The same plain-path rules as the installed files.
    const QString file = TopicFile(QStringLiteral("/"), topic);
    if (file.isEmpty())
        return QString();
    const QString path = QStringLiteral(":") + file; // ":/help/D/D040.htm"
    return QFileInfo(path).isFile() ? path : QString();
}
