/*
 * Builds and runs the SQL behind the batch lists, on the connection CurrentDb hands out. CountRows
 * sizes a selection; PageStatement writes the text for one page from the filter, a bound on the
 * order key or a row skip, and the order; ReadRows executes it. Values are bound by position, so
 * code that adds placeholders to the text must add their values in the same order. Reads that fail
 * return false and leave the reason in error.
 */
#include "daily/BatchProc.h"

#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TProcHpr.h"

bool TBatchProc::Init(QString &error)
{
    // The && stops at a failed connection, so the login user is not asked for without a valid
    // database.
    return batchproc::CurrentDb(m_db, error) && TProcHpr().GetLoginUser(m_userCode, m_userName, error);
}

int TBatchProc::GetSgyCd(long item, long value) const
{
    TDBCommon *common = TDBCommon::Instance();
    return common ? common->GetSgyCd(item, value) : -1;
}

namespace batchproc
{

bool CurrentDb(QSqlDatabase &db, QString &error)
{
    QString e;
    db = TDbRegistry::instance().current(&e);
    if (!db.isValid()) {
        error = QStringLiteral("[SQLEXCEPT]") + e;
        return false;
    }
    return true;
}

namespace
{
void bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
}
} // namespace

bool CountRows(
    const QSqlDatabase &db, const QString &tail, const QVariantList &values, int &count, QString &error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM ") + tail);
    bindAll(q, values);
    // A count without GROUP BY gives one row even for an empty selection, so a missing row counts
    // as a failure.
    if (!q.exec() || !q.next()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    count = q.value(0).toInt();
    return true;
}

namespace
{
// Each key as it is compared and ordered.
QStringList orderTerms(const QSqlDatabase &db, const QList<TListOrderKey> &keys)
{
    const QString binary = SqlDialect::forConnection(db).binaryCollation();
    QStringList terms;
    // Bounds and ORDER BY both use these terms; with different collations a page could skip or
    // repeat rows.
    for (const TListOrderKey &k : keys)
        terms << QLatin1String(k.column) + (k.text ? binary : QString());
    return terms;
}
} // namespace

QString OrderClause(const QSqlDatabase &db, const QList<TListOrderKey> &keys)
{
    return QStringLiteral(" ORDER BY ") + orderTerms(db, keys).join(QStringLiteral(", "));
}

namespace
{
// The rows after (or before) a key in the order of keys from `from` on:
// "k1 >= ? AND (k1 > ? OR (k2 >= ? AND (k2 > ? OR k3 > ?)))". The leading
// bound of each key lets an index of the order seek to the page.
QString keysetFrom(
    const QStringList &terms, int from, bool after, const QVariantList &key, QVariantList &binds)
{
    const QString t = terms.at(from);
    const QString strict = after ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    // The last key is compared strictly, which keeps the row the key came from out of the page.
    if (from == terms.size() - 1) {
        binds << key.at(from);
        return t + strict;
    }
    // Two placeholders stand for this key, both before those of rest. Keys a, b with values 5, 9
    // going forward give a >= ? AND (a > ? OR (b > ?)), bound as 5, 5, 9.
    binds << key.at(from) << key.at(from);
    const QString rest = keysetFrom(terms, from + 1, after, key, binds);
    return t + (after ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?")) + QStringLiteral(" AND (") + t
        + strict + QStringLiteral(" OR (") + rest + QStringLiteral("))");
}

// The FROM text with its first table read through index (the dialect's
// hint); from as it is when it does not start with a table name.
QString walkFrom(const QSqlDatabase &db, const QString &from, const QString &index)
{
    // Passes the opening brackets of nested joins, so in ((t1 JOIN the hint goes right after t1.
    qsizetype start = 0;
    while (start < from.size() && (from.at(start) == u'(' || from.at(start) == u' '))
        ++start;
    qsizetype end = start;
    while (end < from.size() && (from.at(end).isLetterOrNumber() || from.at(end) == u'_'))
        ++end;
    if (end == start || !SqlDialect::isIdentifier(QStringView(from).mid(start, end - start)))
        return from;
    QString out = from;
    out.insert(end, SqlDialect::forConnection(db).indexedBy(index));
    return out;
}
} // namespace

namespace
{
// At this setting a list of 9999 rows gets no index hint and one of 10000 does.
int g_orderWalkFrom = 10000;
} // namespace

int OrderWalkFrom()
{
    return g_orderWalkFrom;
}

void SetOrderWalkFrom(int rows)
{
    g_orderWalkFrom = rows;
}

QString PageStatement(const QSqlDatabase &db, const QString &select, const QString &from,
    const QString &index, const QString &where, const QList<TListOrderKey> &keys, const QVariantList &values,
    const TPageRead &page, QVariantList &binds)
{
    const QStringList terms = orderTerms(db, keys);
    QStringList columns, order;
    for (int i = 0; i < keys.size(); ++i) {
        columns << QLatin1String(keys.at(i).column);
        // Reversed order lets the limit take the rows nearest the end or the key; ReadPage puts
        // them back at falling places.
        order << terms.at(i) + (page.Backwards() ? QStringLiteral(" DESC") : QString());
    }
    // The filter's values go first because its placeholders precede the key bound's in the text.
    binds = values;
    QStringList conditions;
    // Brackets keep an OR inside the filter from escaping the AND with the key bound.
    if (!where.isEmpty())
        conditions << QStringLiteral("(") + where + QStringLiteral(")");
    if ((page.from == TPageRead::After || page.from == TPageRead::Before) && page.key.size() == keys.size()
        && !keys.isEmpty())
        conditions << QStringLiteral("(")
                + keysetFrom(terms, 0, page.from == TPageRead::After, page.key, binds) + QStringLiteral(")");
    QString sql = QStringLiteral("SELECT ") + select + QStringLiteral(", ")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + (index.isEmpty() ? from : walkFrom(db, from, index));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "))
        + SqlDialect::forConnection(db).limitClause(page.count, page.skip);
}

bool ReadRows(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString &error)
{
    dbquery::readForward(q);
    if (!dbquery::run(q, sql, binds)) {
        error = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

} // namespace batchproc
