/*
 * Produces a dump of one company schema by running pg_dump, then lets pg_restore read the file to
 * the null device; both must exit with 0 before the dump counts. TakeServerDump first checks the
 * server setting and the names, then writes the password to a pass file whose scope object
 * outlives both programs, and hands them its path in the environment. Each failure leaves through
 * one lambda that deletes the target. ServerSizeKb does not depend on a dump and asks the
 * registry's current connection. The only state kept between calls is the folder override that
 * ClientFolder consults first.
 */
#include "shell/Bkupdump.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/ProcessHelper.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bkupdump
{

namespace
{

// Empty means no override: ClientFolder then searches the installed versions.
QString g_clientFolder;

// A value inside single quotes of a libpq connection text.
QString connValue(QString value)
{
    // Backslashes are doubled before the quotes are escaped; in the other order the backslash just
    // added for a quote would be doubled too. The name o'x becomes 'o\'x'.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// A field of a pass-file line.
QString passField(QString value)
{
    // The colon separates the fields of a line, so a:b is written as a\:b. The backslash goes
    // first here as well.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return value;
}

// The last line the program wrote on its error output.
QString lastLine(const QByteArray &errors)
{
    const QStringList lines = QString::fromUtf8(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With no output the reason is empty and only the caller's prefix with the program name
    // remains.
    return lines.isEmpty() ? QString() : lines.last().trimmed().left(400);
}

// The pass file for one dump: written before, removed after the programs ran.
class PassFileScope
{
public:
    bool open(const QString &password, QString *error)
    {
        // No password, no file: the path stays empty and TakeServerDump leaves the inherited
        // environment as it is.
        if (password.isEmpty())
            return true;
        m_path = PassFile();
        if (m_path.isEmpty()) {
            *error = QStringLiteral("no private runtime folder for the pass file");
            return false;
        }
        QFile f(m_path);
        // NewOnly refuses an existing file, so one left by a killed run has to go first.
        f.remove();
        // Created 0600 before the secret is written into it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
            || f.write((QStringLiteral("*:*:*:*:") + passField(password) + QLatin1Char('\n')).toUtf8()) < 0) {
            *error = QStringLiteral("%1: %2").arg(m_path, f.errorString());
            f.close();
            QFile::remove(m_path);
            // Cleared because the file is already gone; the destructor then has nothing to remove.
            m_path.clear();
            return false;
        }
        return true;
    }
    ~PassFileScope()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

QString PassFile()
{
    const QString folder = win::PrivateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/backup-pgpass");
}

void SetClientFolder(const QString &folder)
{
    g_clientFolder = folder;
}

QString ClientFolder()
{
    if (!g_clientFolder.isEmpty())
        return g_clientFolder;
    QStringList versions
        = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric mode compares digit runs as numbers, so 16 counts as newer than 9, which plain text
    // order would reverse. The swapped arguments in the comparison give the descending order.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(
        versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric(b, a); });
    for (const QString &v : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        // A version folder with only one of the two is passed over, so that dump and read-back
        // come from the same release.
        if (QFileInfo(bin + QStringLiteral("/pg_dump")).isExecutable()
            && QFileInfo(bin + QStringLiteral("/pg_restore")).isExecutable())
            return bin;
    }
    return QStringLiteral("/usr/bin");
}

bool TakeServerDump(const QString &dbName, const QString &target, QString *error)
{
    TDbRegistry &registry = TDbRegistry::instance();
    const DbServer server = registry.server();
    const QString schema = registry.backend().ownDatabaseAlias(dbName);
    // Removes the target even when the names are refused before anything has run, so an older file
    // of that name does not survive a failed call.
    auto fail = [&](const QString &why) {
        QFile::remove(target);
        if (error)
            *error = QStringLiteral("[SQLEXCEPT]") + why;
        return false;
    };
    if (!server.isSet() || !SqlDialect::isIdentifier(dbName) || !SqlDialect::isIdentifier(schema))
        return fail(QStringLiteral("%1: not a database of the server").arg(dbName));
    QFile::remove(target);

    // Lives until the function returns, so the pass file is there for both programs and goes on
    // each way out.
    PassFileScope pass;
    QString why;
    if (!pass.open(server.password, &why))
        return fail(why);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!pass.path().isEmpty()) {
        // An inherited PGPASSWORD would win over the pass file.
        env.remove(QStringLiteral("PGPASSWORD"));
        env.insert(QStringLiteral("PGPASSFILE"), pass.path());
    }
    QStringList connection { QStringLiteral("--host=") + server.host,
        QStringLiteral("--port=") + QString::number(server.port) };
    if (!server.user.isEmpty())
        connection << QStringLiteral("--username=") + server.user;

    const TProcessHelper helper(ClientFolder());
    int exitCode = -1;
    QByteArray errors;
    // With --no-password pg_dump fails instead of waiting at a prompt. The database is passed as a
    // connection text, which is why its name needs connValue.
    const QStringList dumpArgs
        = QStringList { QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
              QStringLiteral("--schema=") + schema, QStringLiteral("--file=") + target }
        + connection + QStringList { QStringLiteral("--dbname=dbname=") + connValue(server.database) };
    if (helper.Resolve(QStringLiteral("pg_dump")).isEmpty())
        return fail(QStringLiteral("pg_dump: not installed in %1").arg(ClientFolder()));
    if (!helper.Run(QStringLiteral("pg_dump"), dumpArgs, env, -1, &exitCode, &errors) || exitCode != 0)
        return fail(QStringLiteral("pg_dump: ") + lastLine(errors));
    // Read through once: a dump that does not restore is no backup.
    const QStringList readArgs { QStringLiteral("--file=") + QProcess::nullDevice(), target };
    // Without a target database pg_restore only writes the SQL script, so the archive is read
    // without touching any server.
    if (!helper.Run(QStringLiteral("pg_restore"), readArgs, env, -1, &exitCode, &errors) || exitCode != 0)
        return fail(QStringLiteral("pg_restore: ") + lastLine(errors));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

std::optional<quint32> ServerSizeKb(const QString &dbName)
{
    TDbRegistry &registry = TDbRegistry::instance();
    QString error;
    QSqlDatabase db = registry.current(&error);
    if (!db.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    // Only relkind 'r' is summed because pg_total_relation_size already includes a table's
    // indexes. A schema without tables gives 0, not an empty result.
    if (!dbquery::run(q,
            QStringLiteral(
                "SELECT coalesce(sum(pg_total_relation_size(c.oid)), 0) FROM pg_class c "
                "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND c.relkind = 'r'"),
            { registry.backend().ownDatabaseAlias(dbName) })
        || !q.next())
        return std::nullopt;
    // The shift cuts to whole KB, so 2047 bytes give 1; the limit is applied before the narrowing,
    // which would otherwise wrap.
    return quint32(qMin<qint64>(q.value(0).toLongLong() >> 10, std::numeric_limits<quint32>::max()));
}

} // namespace bkupdump
