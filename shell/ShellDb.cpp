#include "shell/ShellDb.h"

#include "platform/db/DbBackend.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneralHelper.h"

#include <QVariant>

namespace shelldb
{

QString ServerVersionText()
{
    TQcomConn conn;
    if (!conn.isConnected())
        return QString();
    QSqlDatabase db = conn.connection();
    return DbBackend::of(db).versionText(db);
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
