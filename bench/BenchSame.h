#pragma once
// The check that both sides of a benchmark did the same work: each side
// hands what it wrote (rows, sums, a file's bytes, a PDF's pages and texts) to
// benchsame::check under the pair's name; the first result kept is the one
// every later run of either side must give. A side whose result differs stops
// with an error, and the program's exit code says so (failed()).
//
// Results are kept by value per pair in this process, so either side may run
// alone (a filter) and still check itself against its own earlier rounds.

#include "BenchMemory.h"
#include "platform/db/DbValue.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchsame
{

struct Kept {
    QByteArray result;
    std::string side;
};

inline std::map<std::string, Kept> &kept()
{
    static std::map<std::string, Kept> results;
    return results;
}

inline bool &failedFlag()
{
    static bool failed = false;
    return failed;
}

// True when a side of any pair gave a result that differed from the other's.
inline bool failed()
{
    return failedFlag();
}

// Keeps or compares `result` of `side` under `pair`; false (and the run
// stopped with an error naming both sides) when it differs.
inline bool check(benchmark::State &state, const std::string &pair, const std::string &side,
    const QByteArray &result, const QString &shown = QString())
{
    benchmem::holdPeak();
    auto it = kept().find(pair);
    if (it == kept().end()) {
        kept().emplace(pair, Kept { result, side });
        return true;
    }
    if (it->second.result == result)
        return true;
    failedFlag() = true;
    const std::string why = pair + ": " + side + " wrote other results than " + it->second.side
        + (shown.isEmpty() ? std::string() : " (" + shown.toStdString() + ")");
    std::fprintf(stderr, "%s\n", why.c_str());
    // The first line that differs, where the results are lines of text.
    const QList<QByteArray> mine = result.split('\n'), theirs = it->second.result.split('\n');
    for (qsizetype i = 0; i < qMax(mine.size(), theirs.size()); ++i) {
        const QByteArray a = mine.value(i), b = theirs.value(i);
        if (a != b) {
            // From a little before the first byte that differs.
            qsizetype at = 0;
            while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
                ++at;
            const qsizetype from = qMax<qsizetype>(0, at - 60);
            std::fprintf(stderr, "  line %lld, byte %lld\n  %s: %.300s\n  %s: %.300s\n",
                static_cast<long long>(i + 1), static_cast<long long>(at), side.c_str(), a.mid(from).constData(),
                it->second.side.c_str(), b.mid(from).constData());
            break;
        }
    }
    state.SkipWithError(why.c_str());
    return false;
}

// A column left out of a digest (time stamps that differ by when a side ran).
using Skip = std::function<bool(const QSqlField &column)>;

// Time stamps: the date-time columns (named d + capital; on the server,
// whose names come in lower case, of a date-time type).
inline bool isTimeStamp(const QSqlField &column)
{
    const QString name = column.name();
    return column.metaType().id() == QMetaType::QDateTime
        || (name.size() > 1 && name.at(0) == u'd' && name.at(1).isUpper());
}

// Every row of the statements, each value as the row server renders it, in
// one SHA-256 digest (with the row count in front, to be shown).
inline QByteArray rowsDigest(const QSqlDatabase &db, const QStringList &statements, const Skip &skip = isTimeStamp,
    qint64 *rowCount = nullptr)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 rows = 0;
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            qFatal("digest: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        const QSqlRecord r = q.record();
        QList<bool> used;
        for (int i = 0; i < r.count(); ++i)
            used << !(skip && skip(r.field(i)));
        while (q.next()) {
            for (int i = 0; i < r.count(); ++i) {
                if (!used.at(i))
                    continue;
                hash.addData(dbvalue::toText(q.value(i)).toUtf8());
                hash.addData(QByteArrayView("|"));
            }
            hash.addData(QByteArrayView("\n"));
            ++rows;
        }
        hash.addData(QByteArrayView("--\n"));
    }
    if (rowCount)
        *rowCount = rows;
    return QByteArray::number(rows) + ' ' + hash.result().toHex() + '\n';
}

// Rows of a statement by the texts of their first `keys` columns, each row's
// columns by name (as the row server renders them), time stamps left out.
using Snapshot = std::map<QString, std::map<QString, QString>>;

inline Snapshot snapshot(const QSqlDatabase &db, const QString &sql, int keys)
{
    Snapshot out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("snapshot: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    const QSqlRecord r = q.record();
    while (q.next()) {
        QStringList key;
        std::map<QString, QString> row;
        for (int i = 0; i < r.count(); ++i) {
            const QString text = dbvalue::toText(q.value(i));
            if (i < keys)
                key << text;
            else if (!isTimeStamp(r.field(i)))
                row[r.fieldName(i).toLower()] = text;
        }
        out[key.join(u'\t')] = std::move(row);
    }
    return out;
}

// What a run changed between two snapshots: for the columns named in
// `moved`, the difference of the numbers; for the others, the value after.
// Rows in key order, a row that did not change its moved columns included.
inline QByteArray changes(const Snapshot &before, const Snapshot &after, const QStringList &moved)
{
    QByteArray out;
    for (const auto &[key, row] : after) {
        const auto was = before.find(key);
        out += key.toUtf8() + ':';
        for (const auto &[column, value] : row) {
            QString text = value;
            if (moved.contains(column, Qt::CaseInsensitive)) {
                const QString old = was == before.end() ? QString() : was->second.at(column);
                text = QString::number(value.toDouble() - old.toDouble(), 'f', 4);
            }
            out += ' ' + column.toUtf8() + '=' + text.toUtf8();
        }
        out += '\n';
    }
    return out;
}

// The rows of a statement as text, a line a row (for a few rows).
inline QByteArray rowsText(const QSqlDatabase &db, const QString &sql, const Skip &skip = isTimeStamp)
{
    QByteArray out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("rows: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    const QSqlRecord r = q.record();
    while (q.next()) {
        for (int i = 0; i < r.count(); ++i) {
            if (!(skip && skip(r.field(i))))
                out += r.fieldName(i).toLower().toUtf8() + '=' + dbvalue::toText(q.value(i)).toUtf8() + ' ';
        }
        out += '\n';
    }
    return out;
}

// What a round of slip saves is about to change, taken before the round, so
// that afterwards what it wrote is compared with the other side's round:
// the slips above the last key before the round (all but their keys,
// numbers and time stamps) and the changes of the watched rows.
class SlipRound
{
public:
    struct Watch {
        QString sql; // the rows, key columns first
        int keys;
        QStringList moved; // columns compared by how much they changed
    };

    SlipRound(const QSqlDatabase &db, const QString &head, const QString &lines, const QString &key,
        const QString &number, const QList<Watch> &watches)
        : m_db(db)
        , m_head(head)
        , m_lines(lines)
        , m_key(key)
        , m_number(number)
        , m_watches(watches)
    {
        for (const Watch &w : watches)
            m_before.push_back(snapshot(db, w.sql, w.keys));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(key, head)) || !q.next())
            qFatal("round: %s", qPrintable(q.lastError().text()));
        m_last = q.value(0).toLongLong();
    }

    void check(benchmark::State &state, const std::string &pair, const std::string &side) const
    {
        const auto notKey = [this](const QSqlField &f) {
            return isTimeStamp(f) || f.name().compare(m_key, Qt::CaseInsensitive) == 0
                || f.name().compare(m_number, Qt::CaseInsensitive) == 0;
        };
        qint64 rows = 0;
        // The first slip in full (to show what differs), then all of them.
        const QString first = QStringLiteral("(SELECT min(%1) FROM %2 WHERE %1 > %3)").arg(m_key, m_head).arg(m_last);
        QByteArray result = rowsText(m_db, QStringLiteral("SELECT * FROM %1 WHERE %2 = %3").arg(m_head, m_key, first), notKey)
            + rowsText(m_db, QStringLiteral("SELECT * FROM %1 WHERE %2 = %3 ORDER BY 2").arg(m_lines, m_key, first), notKey);
        result += rowsDigest(m_db,
            { QStringLiteral("SELECT * FROM %1 WHERE %2 > %3 ORDER BY %2").arg(m_head, m_key).arg(m_last),
                QStringLiteral("SELECT * FROM %1 WHERE %2 > %3 ORDER BY %2, 2").arg(m_lines, m_key).arg(m_last) },
            notKey, &rows);
        for (int i = 0; i < m_watches.size(); ++i)
            result += changes(m_before.at(size_t(i)), snapshot(m_db, m_watches.at(i).sql, m_watches.at(i).keys),
                m_watches.at(i).moved);
        state.counters["rows"] = double(rows);
        (void)benchsame::check(state, pair, side, result);
    }

private:
    QSqlDatabase m_db;
    QString m_head, m_lines, m_key, m_number;
    QList<Watch> m_watches;
    std::vector<Snapshot> m_before;
    qlonglong m_last = 0;
};

// The counters' rows, compared by how far they moved.
inline SlipRound::Watch countersMoved()
{
    return { QStringLiteral("SELECT iSaibanKb, iLstNo FROM Saiban"), 1, { QStringLiteral("iLstNo") } };
}

// A file's bytes, as a digest with its size in front; empty when it cannot be read.
inline QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return QByteArray();
    return QByteArray::number(f.size()) + ' ' + hash.result().toHex();
}

// The pages of a PDF written by Qt (its page objects counted); -1 when it
// cannot be read.
inline long pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    long pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1)) {
        const char after = at + 11 < bytes.size() ? bytes.at(at + 11) : ' ';
        if (after != 's')
            ++pages;
    }
    return pages;
}

// The text of every page of a PDF as pdftotext (poppler-utils) reads it, a
// line a page with its words joined by single blanks (the drawing order of
// the same texts at the same places does not matter); empty when it cannot
// be read.
inline QByteArray pdfPageTexts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") });
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QByteArray out;
    for (const QByteArray &page : p.readAllStandardOutput().split('\f'))
        out += page.simplified() + '\n';
    return out;
}

// The page count and the pages' texts of a side's PDF, compared with the
// other side's.
inline bool checkPdf(benchmark::State &state, const std::string &pair, const std::string &side, const QString &path)
{
    benchmem::holdPeak();
    const long pages = pdfPages(path);
    state.counters["pages"] = double(pages);
    const QByteArray texts = pdfPageTexts(path);
    if (pages <= 0 || texts.isEmpty()) {
        failedFlag() = true;
        state.SkipWithError((side + ": no pages or no text read in " + path.toStdString()).c_str());
        return false;
    }
    return check(state, pair, side, QByteArray::number(qlonglong(pages)) + '\n' + texts,
        QStringLiteral("%1 pages").arg(pages));
}

// main() of a program of BENCHMARK() registrations: 1 when two sides differed.
inline int runAll(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed() ? 1 : 0;
}

} // namespace benchsame
