// The slip engine: reading a slip's header and lines into the item buffer,
// one saved version in one read transaction.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbTransaction.h"

#include <QRegularExpression>

using namespace slip;

// ---------------------------------------------------------------------------
// Reading

namespace
{

// Loads one saved slip into the item buffer. The key is taken from the buffer's first item before
// the buffer is emptied, and the header and line queries then run inside one read snapshot. Both
// queries are built from the kind's column lists, so result values are matched to buffer positions
// by list order. A slip that is not found is reported as a message with a true result, while false
// means the database work failed.
struct ReadColumn {
    const Column *column;
    int joinIndex; // -1: the table's own column
};

// "SELECT s.a, s.b, m0.code ... FROM table s LEFT JOIN master m0 ON ..." for a column list.
QString selectOf(const char *table, const Column *cols, int count, const QString &where, const QString &order)
{
    QStringList select;
    QStringList joins;
    for (int i = 0; i < count; ++i) {
        const Column &c = cols[i];
        if (c.type == ColType::Master) {
            // The alias number counts the joins so far, not the columns: the first master column
            // gets m0 and the next m1, even with plain columns between them.
            const QString alias = QStringLiteral("m%1").arg(joins.size());
            select.append(alias + QLatin1Char('.') + latin(c.master->codeColumn));
            QString join = QStringLiteral(" LEFT JOIN %1 %2 ON %2.%3 = s.%4")
                               .arg(latin(c.master->table), alias, latin(c.master->edpColumn), latin(c.name));
            // The filter belongs in the ON clause; in WHERE it would drop the slip row itself when
            // no master row matches, instead of giving an empty code.
            if (c.master->filterColumn) {
                join += QStringLiteral(" AND %1.%2 = %3")
                            .arg(alias, latin(c.master->filterColumn))
                            .arg(c.master->filterValue);
            }
            joins.append(join);
        } else {
            select.append(QStringLiteral("s.") + latin(c.name));
        }
    }
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + latin(table) + QStringLiteral(" s") + joins.join(QString()) + QStringLiteral(" WHERE ") + where
        + order;
}

} // namespace

bool TSlipEngine::Impl::read()
{
    static const QRegularExpression keyPattern(QStringLiteral("^\\[=(-?\\d+)\\]$"));
    const QRegularExpressionMatch m = keyPattern.match(buf->at(0).trimmed());
    // "[=12]" gives 12; text of another form gives -1, and a number too large for qint64 gives 0,
    // so both end as not found below.
    const qint64 edp = m.hasMatch() ? m.captured(1).toLongLong() : -1;
    for (QString &s : *buf)
        s = QString();
    knownLineCount = -1;
    if (edp <= 0) {
        msgs.append(Msg { 0, 0, QStringLiteral("Z000N_READ_EOF"), true });
        return true;
    }
    // Header and lines in one snapshot: a save of another program between the
    // two statements must not give the header of one version and the lines of
    // the next.
    DbTransaction snapshot(db, DbTransaction::ReadSnapshot);
    if (!snapshot.isActive()) {
        dbError = snapshot.errorText();
        return false;
    }
    if (!readVersion(edp))
        return false;
    if (!snapshot.commit()) {
        dbError = snapshot.errorText();
        return false;
    }
    return true;
}

bool TSlipEngine::Impl::readVersion(qint64 edp)
{
    QString keyColumn = latin(k.keyColumn);
    QSqlQuery &hq = stmt(selectOf(
        k.headTable, k.headColumns, k.headColumnCount, QStringLiteral("s.%1 = ?").arg(keyColumn), QString()));
    if (!run(hq, { edp }))
        return false;
    if (!hq.next()) {
        hq.finish();
        msgs.append(Msg { 0, 0, QStringLiteral("Z000N_READ_EOF"), true });
        return true;
    }
    for (int i = 0; i < k.headColumnCount; ++i)
        (*buf)[k.headColumns[i].pos] = textOf(k.headColumns[i], hq.value(i));
    hq.finish();

    int lineNoIndex = -1;
    for (int i = 0; i < k.lineColumnCount; ++i) {
        if (k.lineColumns[i].type == ColType::LineNo)
            lineNoIndex = i;
    }
    QSqlQuery &lq = stmt(
        selectOf(k.lineTable, k.lineColumns, k.lineColumnCount, QStringLiteral("s.%1 = ?").arg(keyColumn),
            QStringLiteral(" ORDER BY s.%1").arg(latin(k.lineNoColumn))));
    if (!run(lq, { edp }))
        return false;
    while (lq.next()) {
        const int row = lq.value(lineNoIndex).toInt() - 1;
        if (row < 0 || row >= k.maxLines)
            continue;
        for (int i = 0; i < k.lineColumnCount; ++i) {
            const Column &c = k.lineColumns[i];
            if (c.type == ColType::Key)
                continue;
            (*buf)[k.lineSlot(row, c.pos)] = textOf(c, lq.value(i));
        }
    }
    lq.finish();
    // The buffer was written directly here, so the cached count is dropped and lineCount() scans
    // again.
    knownLineCount = -1;
    rowsTouched = k.maxLines;
    return true;
}
