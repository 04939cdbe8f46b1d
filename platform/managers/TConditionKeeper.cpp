#include "platform/managers/TConditionKeeper.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "base/Cp932.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

QString sqlError(const QSqlQuery &q)
{
    return QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
}

} // namespace

bool TConditionKeeper::checkName(const QString &functionCode, const QString &name, QString &errText) const
{
    if (functionCode.trimmed().isEmpty() || name.trimmed().isEmpty()) {
        errText = QStringLiteral("D040E_JKN_NAME_EMPTY");
        return false;
    }
    if (cp932::byteLength(name.trimmed()) > kMaxName) {
        errText = QStringLiteral("D040E_JKN_NAME_LONG");
        return false;
    }
    return true;
}

bool TConditionKeeper::LoadPrntJkn(const QString &functionCode, const QString &name, QByteArray &blob,
    long &length, QString &version, QString &errText)
{
    if (!checkName(functionCode, name, errText))
        return false;
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid()) {
        errText = QStringLiteral("[SQLEXCEPT]") + err;
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT bJknData, cJknVer FROM PrintJkn WHERE cDispID = ? AND cJknNm = ?"));
    q.addBindValue(functionCode.trimmed());
    q.addBindValue(name.trimmed());
    if (!q.exec()) {
        errText = sqlError(q);
        return false;
    }
    if (!q.next()) {
        errText = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    const QByteArray data = q.value(0).toByteArray();
    if (data.size() > kMaxBlob) {
        errText = QStringLiteral("D040E_JKN_BROKEN");
        return false;
    }
    blob = data;
    length = long(data.size());
    version = q.value(1).toString().trimmed();
    return true;
}

bool TConditionKeeper::Exists(const QString &functionCode, const QString &name)
{
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM PrintJkn WHERE cDispID = ? AND cJknNm = ?"));
    q.addBindValue(functionCode.trimmed());
    q.addBindValue(name.trimmed());
    return q.exec() && q.next();
}

bool TConditionKeeper::SavePrntJkn(const QString &functionCode, const QString &name, const QByteArray &blob,
    long length, const QString &version, QString &errText, bool overwrite)
{
    if (!checkName(functionCode, name, errText))
        return false;
    if (length < 0 || length > blob.size() || length > kMaxBlob) {
        errText = QStringLiteral("D040E_JKN_BROKEN");
        return false;
    }
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid()) {
        errText = QStringLiteral("[SQLEXCEPT]") + err;
        return false;
    }
    DbTransaction tx(db);
    if (!tx.isActive()) {
        errText = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    const SqlDialect dialect = SqlDialect::forConnection(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iOmomi FROM PrintJkn WHERE cDispID = ? AND cJknNm = ?"));
    q.addBindValue(functionCode.trimmed());
    q.addBindValue(name.trimmed());
    if (!q.exec()) {
        errText = sqlError(q);
        return false;
    }
    const bool exists = q.next();
    if (exists && !overwrite) {
        errText = QStringLiteral("D040E_JKN_EXISTS");
        return false;
    }
    QSqlQuery w(db);
    if (exists) {
        w.prepare(QStringLiteral("UPDATE PrintJkn SET bJknData = ?, cJknVer = ?, dLstUpdDay = %1 "
                                 "WHERE cDispID = ? AND cJknNm = ?")
                      .arg(dialect.currentDateTime()));
        w.addBindValue(blob.left(length));
        w.addBindValue(version);
        w.addBindValue(functionCode.trimmed());
        w.addBindValue(name.trimmed());
    } else {
        w.prepare(QStringLiteral("INSERT INTO PrintJkn (cDispID, cJknNm, iOmomi, dLstUpdDay, bJknData, cJknVer) "
                                 "VALUES (?, ?, 0, %1, ?, ?)")
                      .arg(dialect.currentDateTime()));
        w.addBindValue(functionCode.trimmed());
        w.addBindValue(name.trimmed());
        w.addBindValue(blob.left(length));
        w.addBindValue(version);
    }
    if (!w.exec()) {
        errText = sqlError(w);
        return false;
    }
    if (!tx.commit()) {
        errText = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    return true;
}

bool TConditionKeeper::DeletePrntJkn(const QString &functionCode, const QString &name, QString &errText)
{
    if (!checkName(functionCode, name, errText))
        return false;
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid()) {
        errText = QStringLiteral("[SQLEXCEPT]") + err;
        return false;
    }
    DbTransaction tx(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM PrintJkn WHERE cDispID = ? AND cJknNm = ?"));
    q.addBindValue(functionCode.trimmed());
    q.addBindValue(name.trimmed());
    if (!tx.isActive() || !q.exec()) {
        errText = tx.isActive() ? sqlError(q) : QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    if (!tx.commit()) {
        errText = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    return true;
}
