/*
 * Looks up a set product with its parts, and the name of a fixed class, with parameterised queries
 * through mgrquery; values pass through dbvalue::toText on their way to the caller.
 */
#include "platform/managers/MasterReads.h"

#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"

#include <QSqlQuery>

namespace masterreads
{

bool readSetProduct(const QString &code, QString *name, QList<QStringList> *parts, QString *error)
{
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, QStringLiteral("SELECT iShhnEDPNo, cShhnNm FROM Shhn WHERE cShhnCd = ?"),
            { code.trimmed() }, error))
        return false;
    // An unknown code is an error, while a product without parts returns true and adds nothing.
    if (!q.next()) {
        *error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    const qint64 edp = q.value(0).toLongLong();
    *name = dbvalue::toText(q.value(1));
    QSqlQuery k;
    // The LEFT JOIN keeps a part whose product is gone from Shhn; iKsiNo sets the order of the
    // parts.
    if (!mgrquery::runCurrent(&k,
            QStringLiteral("SELECT s.cShhnCd, k.cShhnNm, s.cShhnNm, k.mSry FROM ShhnKsi k "
                           "LEFT JOIN Shhn s ON s.iShhnEDPNo = k.iKsiShhnEDPNo "
                           "WHERE k.iShhnEDPNo = ? ORDER BY k.iKsiNo"),
            { edp }, error))
        return false;
    while (k.next()) {
        // The name stored with the part wins, and the product's own name stands in when it is
        // empty.
        const QString partName = dbvalue::toText(k.value(1));
        // Rows are added to what parts already holds, so the caller passes an empty list.
        parts->append({ dbvalue::toText(k.value(0)),
            partName.isEmpty() ? dbvalue::toText(k.value(2)) : partName, dbvalue::toText(k.value(3)) });
    }
    return true;
}

bool fixedClassName(long item, long value, QString *name, QString *error)
{
    name->clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT cKoteiKbnNm FROM KoteiKbn WHERE iKmkCd = ? AND iKoteiKbnCd = ?"),
            { qint64(item), qint64(value) }, error))
        return false;
    // A missing class is no error: the name stays empty and the result is true.
    if (q.next())
        *name = dbvalue::toText(q.value(0)).trimmed();
    return true;
}

} // namespace masterreads
