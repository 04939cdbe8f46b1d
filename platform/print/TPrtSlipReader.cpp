/*
 * Reads slip headers and slip lines through the row server, keeps them as plain value lists, and
 * builds rows under print names whenever they are asked for. Values reach the two stores by a read
 * here or handed over through KeepSlip and KeepLines. Both ways must follow the column order of
 * the Table descriptions, because names and values are matched by position alone. Each read uses
 * one helper from start to end: select list, then condition, then first row, then next rows.
 */
#include "platform/print/TPrtSlipReader.h"

#include "platform/db/TqcomGeneral.h"
#include "platform/db/TqcomGeneralHelper.h"

#include <QSet>

#include <utility>

namespace
{

// The order of t.columns is kept, and rowOf depends on that. With alias "MT" a column "c" comes
// out as "MT.c", without one as "c".
QStringList columnsOf(const TPrtTableReader::Table &t, const QString &alias = QString())
{
    QStringList cols;
    for (const auto &c : t.columns)
        cols << (alias.isEmpty() ? c.second : alias + QLatin1Char('.') + c.second);
    return cols;
}

// A row under print names from the values at `from` on.
TPrtSlipReader::Row rowOf(const TPrtTableReader::Table &t, const QStringList &values, qsizetype from)
{
    TPrtSlipReader::Row row;
    // value() gives an empty text past the end of the list, so a short row leaves its last names
    // empty instead of failing.
    for (qsizetype i = 0; i < t.columns.size(); ++i)
        row.insert(t.columns.at(i).first, values.value(from + i));
    return row;
}

void trimAll(QStringList &values)
{
    for (QString &v : values)
        v = v.trimmed();
}

// Missing or non-numeric text gives 0, so rows without a usable number share the entry 0 in a line
// hash and the last one stays.
int lineNoOf(const TPrtSlipReader::Row &row)
{
    return row.value(QStringLiteral("line")).trimmed().toInt();
}

// Opens the rows of one slip: the column list, then the key condition.
bool openRows(TqcomGeneralHelper &g, const TPrtTableReader::Table &t, long key, QString &errText)
{
    // The select list must name the columns in rowOf's order, and the fetches that follow must use
    // the same helper g.
    QStringList data = columnsOf(t);
    if (g.DoProcAlter(t.table, 0, 6, &data, long(data.size()), errText) < 0)
        return false;
    data = QStringList { t.key + QStringLiteral(" = ?") };
    return g.DoProcAlter(t.table, 0, 0, &data, 1, { qlonglong(key) }, errText) >= 0;
}

// The next row's values into `values`; false at the end (errText empty) or on a failure.
bool nextRow(TqcomGeneralHelper &g, const TPrtTableReader::Table &t, bool first, QStringList &values,
    QString &errText)
{
    // A fresh list of full width for each fetch keeps texts of the row before from showing
    // through.
    values = QStringList(t.columns.size(), QString());
    QString err;
    if (g.DoProcAlter(t.table, 0, first ? 3 : 4, &values, long(values.size()), err) < 0) {
        // The end of the rows also arrives as a negative result, and only IsReadEof tells it from
        // a failure. errText is not cleared here, so callers pass in an empty one.
        if (!TqcomGeneral::IsReadEof(err))
            errText = err;
        return false;
    }
    return true;
}

} // namespace

namespace prtslips
{

// 1200 keys give lists of 500, 500 and 200; no keys give no list, and so no statement.
QList<QList<long>> Chunks(const QList<long> &keys)
{
    QList<QList<long>> chunks;
    for (qsizetype at = 0; at < keys.size(); at += kPerRead)
        chunks.append(keys.mid(at, kPerRead));
    return chunks;
}

// Keys 5, 0, 7, 5 with 7 already read give just 5.
QList<long> Unread(const QList<long> &keys, const std::function<bool(long)> &read)
{
    QList<long> wanted;
    QSet<long> seen;
    for (const long key : keys)
        if (key != 0 && !read(key) && !seen.contains(key)) {
            seen.insert(key);
            wanted << key;
        }
    return wanted;
}

// Two keys for column "k" give "k in (?, ?)". The keys are appended to values, so conditions bound
// earlier keep their places. At least one key is needed, as an empty list would leave the brackets
// empty.
QString KeyIn(const QString &column, const QVariantList &keys, QVariantList &values)
{
    QString marks;
    // The first mark takes one character and each later one three, so three per key is enough
    // room.
    marks.reserve(keys.size() * 3);
    for (const QVariant &key : keys) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        values << key;
    }
    return QStringLiteral("%1 in (%2)").arg(column, marks);
}

QString KeyIn(const QString &column, const QList<long> &keys, QVariantList &values)
{
    QVariantList bound;
    bound.reserve(keys.size());
    // QVariant has no constructor for long, hence the cast.
    for (const long key : keys)
        bound << qlonglong(key);
    return KeyIn(column, bound, values);
}

} // namespace prtslips

TPrtTableReader::TPrtTableReader(Table header, Table lines)
    : m_header(std::move(header))
    , m_lines(std::move(lines))
{
}

bool TPrtTableReader::ReadSlip(long key, Row &header, QString &errText)
{
    if (const auto kept = m_keptSlips.constFind(key); kept != m_keptSlips.constEnd()) {
        // An empty kept list stands for a slip known not to exist; it is answered with an empty
        // row and no new statement.
        header = kept->isEmpty() ? Row() : rowOf(m_header, *kept, 0);
        return true;
    }
    header.clear();
    ++m_reads;
    TqcomGeneralHelper g;
    if (!openRows(g, m_header, key, errText))
        return false;
    QStringList values;
    QString err;
    // No row and no error text means the slip is not there: that is remembered and counts as
    // success. A failed read is not kept, so the next call tries again.
    if (!nextRow(g, m_header, true, values, err)) {
        errText = err;
        if (err.isEmpty())
            m_keptSlips.insert(key, QStringList());
        return err.isEmpty();
    }
    trimAll(values);
    // The row is built before the values are moved into the store.
    header = rowOf(m_header, values, 0);
    m_keptSlips.insert(key, std::move(values));
    return true;
}

// Lines that share a line number overwrite each other in the result, though the store holds every
// row.
bool TPrtTableReader::ReadLines(long key, QHash<int, Row> &lines, QString &errText)
{
    lines.clear();
    if (const auto kept = m_keptLines.constFind(key); kept != m_keptLines.constEnd()) {
        for (const QStringList &values : *kept) {
            Row row = rowOf(m_lines, values, 0);
            lines.insert(lineNoOf(row), std::move(row));
        }
        return true;
    }
    ++m_reads;
    TqcomGeneralHelper g;
    if (!openRows(g, m_lines, key, errText))
        return false;
    QList<QStringList> rows;
    QStringList values;
    QString err;
    for (bool first = true; nextRow(g, m_lines, first, values, err); first = false)
        rows.append(values);
    // Nothing is kept or returned from a read that broke off, so a partial slip never passes for a
    // whole one.
    if (!err.isEmpty()) {
        errText = err;
        return false;
    }
    for (const QStringList &v : std::as_const(rows)) {
        Row row = rowOf(m_lines, v, 0);
        lines.insert(lineNoOf(row), std::move(row));
    }
    m_keptLines.insert(key, std::move(rows));
    return true;
}

// Each chunk is stored once it is completely read. If a later chunk fails, the earlier ones stay
// kept, and a repeated call reads only the rest.
bool TPrtTableReader::ReadLinesOf(const QList<long> &keys, QString &errText)
{
    const QList<long> wanted = prtslips::Unread(keys, [this](long key) { return m_keptLines.contains(key); });
    for (const QList<long> &chunk : prtslips::Chunks(wanted)) {
        ++m_reads;
        // The slip's key behind the print columns tells whose line a row is.
        const qsizetype width = m_lines.columns.size();
        TqcomGeneralHelper g;
        QStringList data = columnsOf(m_lines) << m_lines.key;
        if (g.DoProcAlter(m_lines.table, 0, 6, &data, long(data.size()), errText) < 0)
            return false;
        QVariantList values;
        data = QStringList { prtslips::KeyIn(m_lines.key, chunk, values) };
        if (g.DoProcAlter(m_lines.table, 0, 0, &data, 1, values, errText) < 0)
            return false;
        QHash<long, QList<QStringList>> read;
        // Every slip asked for starts with an empty list, so one without lines is stored too and
        // not read again.
        for (const long key : chunk)
            read.insert(key, {});
        for (bool first = true;; first = false) {
            data = QStringList(width + 1, QString());
            QString err;
            if (g.DoProcAlter(m_lines.table, 0, first ? 3 : 4, &data, long(data.size()), err) < 0) {
                if (TqcomGeneral::IsReadEof(err))
                    break;
                errText = err;
                return false;
            }
            const long key = data.at(width).trimmed().toLong();
            // The key column is cut off again, leaving the row in the shape of LineColumns that
            // rowOf expects.
            data.resize(width);
            read[key].append(std::move(data));
        }
        for (auto it = read.begin(); it != read.end(); ++it)
            m_keptLines.insert(it.key(), std::move(it.value()));
    }
    return true;
}

void TPrtTableReader::Drop()
{
    m_keptSlips.clear();
    m_keptLines.clear();
}

// A slip with both header and lines kept counts once: headers of 1 and 2 with lines of 2 and 3
// give 3.
qsizetype TPrtTableReader::Held() const
{
    qsizetype n = m_keptSlips.size();
    for (auto it = m_keptLines.constBegin(); it != m_keptLines.constEnd(); ++it)
        if (!m_keptSlips.contains(it.key()))
            ++n;
    return n;
}

QStringList TPrtTableReader::HeaderColumns(const QString &alias) const
{
    return columnsOf(m_header, alias);
}

QStringList TPrtTableReader::LineColumns(const QString &alias) const
{
    return columnsOf(m_lines, alias);
}

void TPrtTableReader::KeepSlip(long key, const QStringList &values)
{
    QStringList kept = values.mid(0, m_header.columns.size());
    // Surplus values were cut above and missing ones are filled up here. The list thus has full
    // width and is not mistaken for the empty mark of a missing slip.
    kept.resize(m_header.columns.size());
    trimAll(kept);
    m_keptSlips.insert(key, std::move(kept));
}

// The rows replace what was kept for the slip and are taken as complete: ReadLines will not query
// for more.
void TPrtTableReader::KeepLines(long key, const QList<QStringList> &rows)
{
    m_keptLines.insert(key, rows);
}

// The column order here sets both the select lists and the matching in rowOf, so a column can be
// added or moved in this one place. Printings that take the lists from HeaderColumns and
// LineColumns follow along.
std::unique_ptr<TPrtTableReader> TPrtTableReader::SalesSlips()
{
    using L = QLatin1String;
    Table header { QStringLiteral("UrgDnpy"), QStringLiteral("iUrgEDPNo"),
        { { L("number"), L("cUrgDnpyNo") }, { L("date"), L("iUrgDnpyDay") },
            { L("staff"), L("iJshTntshEDPNo") }, { L("shipTo"), L("cHssskNm") },
            { L("shipDate"), L("iHssYoteiDay") }, { L("payer"), L("iSkyTkskEDPNo") },
            { L("payerName"), L("cSkyTkskNm") } } };
    Table lines { QStringLiteral("UrgDnpyMs"), QStringLiteral("iUrgEDPNo"),
        { { L("line"), L("iUrgMsNo") }, { L("product"), L("iShhnEDPNo") }, { L("name"), L("cShhnNm") },
            { L("quantity"), L("mSry") }, { L("unit"), L("cTni") }, { L("price"), L("mTnk") },
            { L("perPack"), L("iHnbIriSu") }, { L("packs"), L("iHakoSu") }, { L("spec"), L("cKikk") },
            { L("colour"), L("cColor") }, { L("size"), L("cSize") }, { L("taxKb"), L("iTaxKb") } } };
    return std::make_unique<TPrtTableReader>(std::move(header), std::move(lines));
}
