/*
 * Reads the server connection settings from a key=value file, a connection text and a pass file
 * into a DbServer. load parses the whole file into a local value, then lets readPassFile fetch the
 * password, and hands the result over only when both succeeded. fromConnectionText is a separate
 * path that changes single fields of a given base and reads no file.
 */
#include "platform/db/DbServerSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace dbserversettings
{

QString defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/server.conf");
}

// Fields that are not named keep base's value. "port=abc" and "port=0" both leave the port as it
// was, because only a number above 0 replaces it.
DbServer fromConnectionText(const QString &text, const DbServer &base)
{
    DbServer s = base;
    for (const QString &word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        // Splits at the first '=' only, so "user=a=b" gives the value "a=b".
        const QString key = word.section(u'=', 0, 0), value = word.section(u'=', 1);
        if (key == QLatin1StringView("host"))
            s.host = value;
        else if (key == QLatin1StringView("port"))
            s.port = value.toInt() > 0 ? value.toInt() : s.port;
        else if (key == QLatin1StringView("user"))
            s.user = value;
        else if (key == QLatin1StringView("dbname"))
            s.database = value;
    }
    return s;
}

bool readPassFile(const QString &file, QString *password, QString *error)
{
    const QFileInfo fi(file);
    const auto missing = [&] {
        *error = QStringLiteral("パスワードファイルが見つかりません: %1").arg(file);
        return false;
    };
    if (!fi.exists() || !fi.isFile())
        return missing();
    // One bit out of this mask is enough to refuse the file: mode 0640 fails through ReadGroup,
    // while 0600 and 0400 pass.
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (fi.permissions() & others) {
        *error = QStringLiteral("パスワードファイルは所有者だけが読めるようにしてください（chmod 600）: %1").arg(file);
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("パスワードファイルを読み取れません: %1").arg(file);
        return false;
    }
    QByteArray line = f.readLine(4096);
    // Only line ends are cut, CR LF included. Blanks stay, since they may belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromUtf8(line);
    // Overwrites the raw bytes once the text has been decoded; the caller's string is then the
    // copy that remains.
    line.fill('\0');
    // An empty password would be sent as one: no password is no pass file.
    if (password->isEmpty())
        return missing();
    return true;
}

// *server is reset first and assigned again only at the end, so after a false return it holds
// defaults and no half-read settings.
bool load(const QString &file, DbServer *server, QString *error)
{
    *server = DbServer();
    QFile f(file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("サーバー設定ファイルを読み取れません: %1").arg(file);
        return false;
    }
    DbServer s;
    QString passFile;
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(f.readLine(4096)).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        // A line without '=' has eq at -1 and one with an empty key has 0; both are refused, even
        // when the whole line reads "host".
        bool ok = eq > 0;
        if (key == QLatin1StringView("host")) {
            s.host = value;
        } else if (key == QLatin1StringView("port")) {
            // toInt overwrites ok, so an empty or non-numeric port fails here, and the range test
            // then refuses 0 and 65536.
            s.port = value.toInt(&ok);
            ok = ok && s.port > 0 && s.port < 65536;
        } else if (key == QLatin1StringView("database")) {
            s.database = value;
        } else if (key == QLatin1StringView("user")) {
            s.user = value;
        } else if (key == QLatin1StringView("passfile")) {
            passFile = value;
        } else {
            // An unknown key is an error with its line number, so a misspelt name does not pass
            // unnoticed.
            ok = false;
        }
        if (!ok) {
            *error = QStringLiteral("サーバー設定ファイル %1 の %2 行目を解釈できません").arg(file).arg(lineNo);
            return false;
        }
    }
    if (s.host.isEmpty() || s.database.isEmpty()) {
        *error = QStringLiteral("サーバー設定ファイル %1 に host と database を書いてください").arg(file);
        return false;
    }
    // Read after the loop, so passfile may stand anywhere in the file. Without one the password
    // stays empty.
    if (!passFile.isEmpty() && !readPassFile(passFile, &s.password, error))
        return false;
    *server = s;
    return true;
}

} // namespace dbserversettings
