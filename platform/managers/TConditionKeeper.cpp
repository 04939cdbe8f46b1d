/*
 * Saves, loads, lists and deletes named blobs in the current company database. The store chosen at
 * construction decides the table, the form of the function code and the prefix of most message
 * codes. Load, save and delete first pass the name through checkName, and names are trimmed before
 * they are bound, so a condition is found again whatever blanks surround the typed name. Save and
 * delete count as done only after the commit. The keeper holds no connection; each operation asks
 * the registry for the current one.
 */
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

// The prefix sets engine text apart from the message codes that share the same error parameter.
QString sqlError(const QSqlQuery &q)
{
    return QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
}

// The company database; invalid (with the error text) when there is none.
QSqlDatabase companyDb(QString &errText)
{
    // Collected in a local so that the caller's text changes only on failure.
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid())
        errText = QStringLiteral("[SQLEXCEPT]") + err;
    return db;
}

} // namespace

QString TConditionKeeper::SearchDispId(const QString &functionCode)
{
    // "D040" keeps "D04" and gets "1", giving "D041"; a code that already ends in "1" is
    // unchanged, so applying this twice does no harm. The empty code is returned early because
    // left(-1) yields the whole string, and the result would be "1".
    const QString c = functionCode.trimmed();
    return c.isEmpty() ? c : c.left(c.size() - 1) + QLatin1Char('1');
}

QString TConditionKeeper::table() const
{
    // Table names cannot be bound as parameters, so this goes into the SQL text through arg(). It
    // is one of two fixed literals; caller text reaches the statements only as bound values.
    return m_store == Store::Search ? QStringLiteral("KnskJkn") : QStringLiteral("PrintJkn");
}

QString TConditionKeeper::dispId(const QString &functionCode) const
{
    return m_store == Store::Search ? SearchDispId(functionCode) : functionCode.trimmed();
}

QString TConditionKeeper::code(const char *suffix) const
{
    // The suffix "EXISTS" gives "D040E_JKN_EXISTS" for a print keeper and "YA10E_JKN_EXISTS" for a
    // search keeper.
    return (m_store == Store::Search ? QStringLiteral("YA10E_JKN_") : QStringLiteral("D040E_JKN_"))
        + QLatin1String(suffix);
}

bool TConditionKeeper::checkName(
    const QString &functionCode, const QString &name, QString &errText, bool blankOk) const
{
    // A name of length zero is refused even with blankOk; only a name made of blanks passes, and
    // trimming then turns it into the empty name that is stored.
    if (functionCode.trimmed().isEmpty() || name.isEmpty() || (!blankOk && name.trimmed().isEmpty())) {
        errText = code("NAME_EMPTY");
        return false;
    }
    // The name must fit its column as CP932 and reach peers as typed: no
    // character that CP932 lacks (it would become '?'), no control character.
    const QString n = name.trimmed();
    // Runs on the trimmed name, so a tab or line break at either end is dropped, while one inside
    // the name is refused.
    for (const QChar c : n) {
        if (c.category() == QChar::Other_Control) {
            errText = code("NAME_CHAR");
            return false;
        }
    }
    if (!cp932::isStorable(n)) {
        errText = code("NAME_CHAR");
        return false;
    }
    // The limit counts bytes, not characters: 25 double-byte characters make 50 and pass, 26 make
    // 52 and are refused.
    if (cp932::byteLength(n) > kMaxName) {
        errText = code("NAME_LONG");
        return false;
    }
    return true;
}

bool TConditionKeeper::LoadPrntJkn(const QString &functionCode, const QString &name, QByteArray &blob,
    long &length, QString &version, QString &errText)
{
    if (!checkName(functionCode, name, errText, m_store == Store::Print))
        return false;
    QSqlDatabase db = companyDb(errText);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT bJknData, cJknVer FROM %1 WHERE cDispID = ? AND cJknNm = ?").arg(table()));
    q.addBindValue(dispId(functionCode));
    q.addBindValue(name.trimmed());
    if (!q.exec()) {
        errText = sqlError(q);
        return false;
    }
    if (!q.next()) {
        // This code is the same for both stores and does not carry the keeper's prefix.
        errText = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    const QByteArray data = q.value(0).toByteArray();
    // Tested before any output is written, so blob, length and version keep their old values on
    // every failure. 7,500 bytes pass, 7,501 do not.
    if (data.size() > kMaxBlob) {
        errText = code("BROKEN");
        return false;
    }
    blob = data;
    length = long(data.size());
    version = q.value(1).toString().trimmed();
    return true;
}

bool TConditionKeeper::Exists(const QString &functionCode, const QString &name)
{
    // The name is not checked here and the error is dropped: an invalid name is just not found,
    // and false does not prove that the name is free.
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE cDispID = ? AND cJknNm = ?").arg(table()));
    q.addBindValue(dispId(functionCode));
    q.addBindValue(name.trimmed());
    return q.exec() && q.next();
}

bool TConditionKeeper::SavePrntJkn(const QString &functionCode, const QString &name, const QByteArray &blob,
    long length, const QString &version, QString &errText, bool overwrite)
{
    if (!checkName(functionCode, name, errText, m_store == Store::Print))
        return false;
    // The length says how much of the blob is stored: a 7,500-byte buffer with length 1200 saves
    // its first 1200 bytes. A length beyond the blob is refused, since left() would quietly store
    // fewer bytes than stated.
    if (length < 0 || length > blob.size() || length > kMaxBlob) {
        errText = code("BROKEN");
        return false;
    }
    QSqlDatabase db = companyDb(errText);
    if (!db.isValid())
        return false;
    // Opened before the look-up, so that the test for an existing name and the write belong to one
    // transaction.
    DbTransaction tx(db);
    if (!tx.isActive()) {
        errText = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    const SqlDialect dialect = SqlDialect::forConnection(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iOmomi FROM %1 WHERE cDispID = ? AND cJknNm = ?").arg(table()));
    q.addBindValue(dispId(functionCode));
    q.addBindValue(name.trimmed());
    if (!q.exec()) {
        errText = sqlError(q);
        return false;
    }
    // Only the presence of the row matters; the selected weight is not used.
    const bool exists = q.next();
    if (exists && !overwrite) {
        errText = code("EXISTS");
        return false;
    }
    QSqlQuery w(db);
    if (exists) {
        // iOmomi is left out of the SET list, which is how the row keeps its weight. The time is
        // an SQL expression of the dialect and therefore part of the text, not a bound value.
        w.prepare(QStringLiteral("UPDATE %1 SET bJknData = ?, cJknVer = ?, dLstUpdDay = %2 "
                                 "WHERE cDispID = ? AND cJknNm = ?")
                      .arg(table(), dialect.currentDateTime()));
        w.addBindValue(blob.left(length));
        w.addBindValue(version);
        w.addBindValue(dispId(functionCode));
        w.addBindValue(name.trimmed());
    } else {
        // A new condition starts with weight 0. The values are bound in a different order from the
        // UPDATE: key first, then blob and version.
        w.prepare(QStringLiteral("INSERT INTO %1 (cDispID, cJknNm, iOmomi, dLstUpdDay, bJknData, cJknVer) "
                                 "VALUES (?, ?, 0, %2, ?, ?)")
                      .arg(table(), dialect.currentDateTime()));
        w.addBindValue(dispId(functionCode));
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
    QSqlDatabase db = companyDb(errText);
    if (!db.isValid())
        return false;
    DbTransaction tx(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE cDispID = ? AND cJknNm = ?").arg(table()));
    q.addBindValue(dispId(functionCode));
    q.addBindValue(name.trimmed());
    // The transaction is tested first, so the DELETE never runs without one, and the same test
    // picks whose error text is reported.
    if (!tx.isActive() || !q.exec()) {
        errText = tx.isActive() ? sqlError(q) : QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    // The number of deleted rows is not looked at: deleting a name that does not exist also
    // returns true.
    if (!tx.commit()) {
        errText = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    return true;
}

bool TConditionKeeper::Names(const QString &functionCode, QStringList &names, QString &errText)
{
    // Emptied first, so a failure does not leave the names of an earlier call.
    names.clear();
    QSqlDatabase db = companyDb(errText);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT cJknNm FROM %1 WHERE cDispID = ? ORDER BY iOmomi DESC, cJknNm").arg(table()));
    q.addBindValue(dispId(functionCode));
    if (!q.exec()) {
        errText = sqlError(q);
        return false;
    }
    // A print condition saved under blanks appears in the list as an empty text.
    while (q.next())
        names << q.value(0).toString().trimmed();
    return true;
}

bool TConditionKeeper::ExistsJoken(int kind, const QString &name, const QString &functionCode)
{
    // Any kind other than 1 is treated as a search.
    if (kind == 1)
        return TConditionKeeper(Store::Print).Exists(functionCode, name);
    if (functionCode.trimmed() != QLatin1String("G090"))
        return TConditionKeeper(Store::Search).Exists(functionCode, name);
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM KyotuKnsk WHERE cDispID = ? AND cJknTitle = ?"));
    // The code is bound as it is, "G090" and not "G091": the rule of the last character does not
    // apply to KyotuKnsk.
    q.addBindValue(functionCode.trimmed());
    q.addBindValue(name.trimmed());
    return q.exec() && q.next();
}
