#include "shell/ShellDb.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneralHelper.h"

#include <QSqlQuery>
#include <QVariant>

namespace shelldb
{

QString ServerVersionText()
{
    TQcomConn conn;
    if (!conn.isConnected())
        return QString();
    QSqlDatabase db = conn.connection();
    QSqlQuery q(db);
    if (SqlDialect::forConnection(db).engine() == SqlDialect::Engine::PostgreSQL) {
        if (!q.exec(QStringLiteral("SELECT version()")) || !q.next())
            return QString();
        // "PostgreSQL 15.3 on x86_64-pc-linux-gnu, compiled by ..." -> "PostgreSQL 15.3"
        QString v = q.value(0).toString();
        const qsizetype on = v.indexOf(QLatin1String(" on "));
        return on > 0 ? v.left(on) : v;
    }
    if (!q.exec(QStringLiteral("SELECT sqlite_version()")) || !q.next())
        return QString();
    return QStringLiteral("SQLite ") + q.value(0).toString();
}

int StartupCheckValue()
{
    TqcomGeneralHelper helper;
    QString error;
    const QString table = QStringLiteral("JshInfo");
    QStringList select { QStringLiteral("iJshInfoNInt2") };
    if (helper.DoProcAlter(table, 0, 6, &select, 1, error) != 0)
        return -1;
    QStringList row { QString() };
    if (helper.DoProcAlter(table, 0, 8, &row, 1, error) != 0)
        return -1;
    const QString text = row.value(0).trimmed();
    return text.isEmpty() ? 0 : text.toInt();
}

bool ConnectionAnswers()
{
    TQcomConn conn;
    if (!conn.isConnected())
        return true;
    QString error;
    return conn.Execute(QStringLiteral("SELECT 1"), &error);
}

} // namespace shelldb
