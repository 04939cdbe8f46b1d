/*
 * Finds the page of a help topic and shows it. Initiate settles the install folder and must run
 * before OpenTopicEx, which otherwise returns 0 at once. The installed page is tried first, then
 * the page bundled as a resource, which is copied to the cache folder so that it can be opened as
 * a local file. Both routes check the topic's path through TopicFile.
 */
#include "platform/managers/THHMgr.h"

#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMsgMgr.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

THHMgr *hhInstance = nullptr;
// Kept outside the instance, so Release does not clear it.
std::function<bool(const QUrl &)> opener;

} // namespace

THHMgr *THHMgr::Instance()
{
    if (!hhInstance)
        hhInstance = new THHMgr;
    return hhInstance;
}

void THHMgr::Release()
{
    delete hhInstance;
    hhInstance = nullptr;
}

void THHMgr::SetOpener(std::function<bool(const QUrl &)> o)
{
    opener = std::move(o);
}

bool THHMgr::Initiate()
{
    QString key;
    QString folder;
    // Entry 5 of the name table is itself a settings key. A missing name, key or value leaves the
    // folder empty, and the program's own folder is used.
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

// Reduces the topic to a relative path before checking it: "::\D\D040.htm" becomes "D/D040.htm",
// and under "/opt/app" the result is "/opt/app/help/D/D040.htm". The file need not exist.
QString THHMgr::TopicFile(const QString &installFolder, const QString &topic)
{
    QString path = topic.trimmed();
    if (path.startsWith(QLatin1String("::")))
        path = path.mid(2);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    // Each part must begin with a letter, digit or underscore, which rules out "..", and an empty
    // part fails too, so an empty topic or a double slash is refused.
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
    // A relative folder is refused because the result would depend on the current working
    // directory.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    return QDir::cleanPath(folder + QStringLiteral("/help/") + path);
}

namespace
{

// Writes the file unless it already holds the text.
bool writeCopy(const QString &file, const QByteArray &text)
{
    QFile have(file);
    if (have.open(QIODevice::ReadOnly) && have.readAll() == text)
        return true;
    have.close();
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous copy
    // intact.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

} // namespace

QString THHMgr::EmbeddedTopicFile(const QString &topic)
{
    // TopicFile under "/" gives "/help/L/L030.htm": the resource path.
    const QString rel = TopicFile(QStringLiteral("/"), topic);
    if (rel.isEmpty() || !QFileInfo::exists(QLatin1Char(':') + rel))
        return QString();
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath() + QStringLiteral("/frontdesk");
    // The topic's whole folder (its style sheet and the pages it links to).
    const QString folder = QFileInfo(rel).path();
    const QDir source(QLatin1Char(':') + folder);
    const QString target = QDir::cleanPath(cache + folder);
    if (!QDir().mkpath(target))
        return QString();
    // Only files directly in the folder are copied, not subfolders. One failed copy gives up the
    // whole topic.
    for (const QString &name : source.entryList(QDir::Files)) {
        QFile src(source.filePath(name));
        if (!src.open(QIODevice::ReadOnly) || !writeCopy(target + QLatin1Char('/') + name, src.readAll()))
            return QString();
    }
    return QDir::cleanPath(cache + rel);
}

int THHMgr::OpenTopicEx(const QString &topic)
{
    if (!m_initiated)
        return 0;
    QString file = TopicFile(m_installFolder, topic);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        file = EmbeddedTopicFile(topic); // the copy that travels with the program
    if (file.isEmpty()) {
        // Never silence: the operator learns that this topic has no page.
        QString name = QFileInfo(topic.trimmed()).completeBaseName();
        // "::/D/D040.htm" is reported as "D040"; a topic without a base name is shown whole.
        if (name.isEmpty())
            name = topic.trimmed();
        (void)TMsgMgr::Instance()->DispMsg(0, QStringLiteral("0000N_NO_HELP"), { name });
        return 0;
    }
    const QUrl url = QUrl::fromLocalFile(file);
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    return opened ? 1 : 0;
}
