// Journal export of 100,000 sales slips with 500,000 lines (five lines of
// one tax rate each, half of the slips with a line at the reduced rate),
// against a plain read and write of the same journal file.
//
//   BM_JournalExport   the whole run: work rows, journal rows, summary per
//                      slip, layout B file, history, the conditions' next
//                      line number (every run exports all slips again: "not
//                      yet output" is off)
//   BM_PlainReadWrite  in one transaction on the connection's own engine
//                      handle: the next line number read; one prepared
//                      forward-only select of what the file needs (the
//                      lines summed per slip and tax rate, in slip order,
//                      with the day and the customer's name); per slip a
//                      line of each rate's sales and then of each rate's
//                      tax, in the same layout B, through a buffered
//                      stream, on disk (fsync) before the commit, as the
//                      program's; the history of the exported slips in one
//                      insert ... select (added again or updated); the
//                      conditions' next number and count
//
// Both runs start from the same line number, and each ends by comparing its
// file (after the two header lines, which carry the time) with the other
// side's, byte for byte: a side that differs stops with an error and the
// first line that differs is shown (BenchSame.h; FDK_BENCH_KEEP=folder keeps
// the files).
//
// Run by hand: bench_l030 (one company is made once, in a temporary folder,
// or on the server named by FDK_BENCH_PG; FDK_BENCH_SLIPS changes the
// count); the two run in alternation (BenchPairs.h). FDK_BENCH_TRACE=1 prints the run's statements of 5 ms or more
// with their times (SQLite; on the server, log_min_duration_statement).

#include "BenchPairs.h"
#include "BenchSame.h"
#include "BenchServer.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "base/Cp932.h"
#include "tools/L030/L030proc.h"
#include "tools/L030/L030run.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// FDK_BENCH_SLIPS changes the number of slips.
int slipCount()
{
    const int n = qEnvironmentVariableIntValue("FDK_BENCH_SLIPS");
    return n > 0 ? n : 100000;
}
constexpr int kLines = 5;

struct Company {
    QTemporaryDir dir;
    QString masters;
    StKaisha kaisha;
    std::unique_ptr<TL030Proc> proc;

    Company()
    {
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        (void)UseBenchServer({ r.manageDbName(), QStringLiteral("BENCH") });
        QString error;
        QSqlDatabase db = r.create(QStringLiteral("BENCH"), &error);
        if (!db.isValid())
            qFatal("company: %s", qPrintable(error));
        DbLogin l;
        l.database = QStringLiteral("BENCH");
        l.userCode = 1;
        r.setLogin(l);
        masters = dir.filePath(QStringLiteral("acc"));
        QDir().mkpath(masters);
        auto write = [&](const char *name, const char *text) {
            QFile f(QDir(masters).filePath(QLatin1String(name)));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("masters");
            f.write(cp932::encode(QString::fromUtf8(text)));
        };
        write("m_kaisha.csv",
            "\"1\",\"1\",\"1\",\"会社\",\"20240401\",\"20250331\",\"0\",\"0\",\"0\",\"0\"\r\n");
        write("m_kamoku.csv",
            "\"1\",\"134\",\"売掛金\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"\r\n"
            "\"2\",\"500\",\"売上高\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"11\",\"0\",\"0\",\"1\"\r\n"
            "\"3\",\"360\",\"仮受消費税\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"\r\n");
        write("m_hojo.csv", "");
        write("m_bumon.csv", "");
        proc = std::make_unique<TL030Proc>(db, 1);
        if (!proc->LoadMasters(masters, kaisha, error))
            qFatal("masters: %s", qPrintable(error));

        DbTransaction tx(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "insert into Tksk (iTkskEDPNo, cTkskCd, cTkskNm) values (900001, 'B001', '得意先')"));
        QSqlQuery h(db), m(db);
        h.prepare(QStringLiteral(
            "insert into UrgDnpy (iUrgEDPNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, iSkyTkskEDPNo,"
            " iTaxRateKbCd, mZnkTaxTtl, dLstUpdDay) values (?, ?, 2, 900001, 900001, 4, ?,"
            " '2024-05-01 10:00:00.000')"));
        m.prepare(QStringLiteral(
            "insert into UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxKb, iTaxRateKbCd, mKngk,"
            " mZnkTaxYn) values (?, ?, 1, 1, ?, ?, ?)"));
        // The slip first (its lines refer to it), then its lines.
        auto lineTax = [](int s, int n) {
            const int amount = 1000 * n;
            return (s % 2 == 0) && n == kLines ? amount * 8 / 100 : amount / 10;
        };
        for (int s = 1, slips = slipCount(); s <= slips; ++s) {
            int tax = 0;
            for (int n = 1; n <= kLines; ++n)
                tax += lineTax(s, n);
            h.bindValue(0, s);
            h.bindValue(1, 20240401 + (s % 28));
            h.bindValue(2, tax);
            if (!h.exec())
                qFatal("slip: %s", qPrintable(h.lastError().text()));
            for (int n = 1; n <= kLines; ++n) {
                m.bindValue(0, s);
                m.bindValue(1, n);
                m.bindValue(2, (s % 2 == 0) && n == kLines ? 5 : 4);
                m.bindValue(3, 1000 * n);
                m.bindValue(4, lineTax(s, n));
                if (!m.exec())
                    qFatal("line: %s", qPrintable(m.lastError().text()));
            }
        }
        if (!tx.commit())
            qFatal("slips");
        // On the server both sides run on the same statistics from the first
        // round on, not on whatever autovacuum has analysed by then.
        AnalyzeOnServer(db);
        L030_R1DATA j;
        j.iSykKknKs = 20240401;
        j.iSykKknSry = 20240430;
        j.iMsytrk = 0; // every pass exports everything again
        j.iDnpyNoFbnHh = 3;
        if (!proc->SaveKkoSwkSksJkn(j, 0, error))
            qFatal("conditions: %s", qPrintable(error));
        if (!q.exec(QStringLiteral("select iKsDnpyNo from KkoSwkSksJkn where iJknCd = 1")) || !q.next())
            qFatal("conditions: %s", qPrintable(q.lastError().text()));
        firstNumber = q.value(0).toInt();
    }
    // Every run numbers its lines on from the number the conditions keep and
    // keeps the next one: each run of either side starts from the same number.
    void restartNumbering()
    {
        QSqlQuery q(proc->database());
        q.prepare(QStringLiteral("update KkoSwkSksJkn set iKsDnpyNo = ? where iJknCd = 1"));
        q.addBindValue(firstNumber);
        if (!q.exec())
            qFatal("conditions: %s", qPrintable(q.lastError().text()));
    }
    int firstNumber = 0;
    ~Company()
    {
        proc.reset();
        TDbRegistry::instance().reset();
    }
};

Company &company()
{
    static Company c;
    return c;
}

// FDK_BENCH_TRACE=1 prints each statement of the run with its time (SQLite).
int traceStatement(unsigned, void *, void *stmt, void *ns)
{
    const qint64 ms = *static_cast<const qint64 *>(ns) / 1000000;
    if (ms >= 5) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        std::fprintf(stderr, "%6lld ms  %s\n", static_cast<long long>(ms), sql ? sql : "?");
        sqlite3_free(sql);
    }
    return 0;
}

void traceRun(const QSqlDatabase &db, bool on)
{
    const QVariant handle = db.driver()->handle();
    if (qEnvironmentVariableIntValue("FDK_BENCH_TRACE") && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite3_trace_v2(*static_cast<sqlite3 *const *>(handle.data()), on ? SQLITE_TRACE_PROFILE : 0,
            on ? traceStatement : nullptr, nullptr);
}

// The lines of a journal file after its two header lines (which carry the
// time of the run); the last one of each side kept, to show where they differ.
QByteArray journalBody(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray all = f.readAll();
    const qsizetype h1 = all.indexOf("\r\n"), h2 = h1 < 0 ? -1 : all.indexOf("\r\n", h1 + 2);
    return h2 < 0 ? all : all.mid(h2 + 2);
}

std::map<std::string, QByteArray> &lastBodies()
{
    static std::map<std::string, QByteArray> bodies;
    return bodies;
}

// The file's lines compared with the other side's; the first line that
// differs is shown.
bool checkFile(benchmark::State &state, const char *side, const QString &path)
{
    const QByteArray body = journalBody(path);
    lastBodies()[side] = body;
    // FDK_BENCH_KEEP=folder keeps each side's last file there.
    if (const QString keep = qEnvironmentVariable("FDK_BENCH_KEEP"); !keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(QLatin1String(side) + QStringLiteral(".txt")));
    state.counters["bytes"] = double(body.size());
    if (benchsame::check(state, "journal export", side, QCryptographicHash::hash(body, QCryptographicHash::Sha256)))
        return true;
    for (const auto &[other, theirs] : lastBodies()) {
        if (other == side)
            continue;
        const QList<QByteArray> a = body.split('\n'), b = theirs.split('\n');
        for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
            if (a.value(i) != b.value(i)) {
                std::fprintf(stderr, "line %lld\n  %s: %s\n  %s: %s\n", static_cast<long long>(i + 1), side,
                    a.value(i).constData(), other.c_str(), b.value(i).constData());
                break;
            }
        }
    }
    return false;
}

void BM_JournalExport(benchmark::State &state)
{
    Company &c = company();
    traceRun(c.proc->database(), true);
    const QString path = c.dir.filePath(QStringLiteral("SIWAKE.TXT"));
    for (auto _ : state) {
        state.PauseTiming();
        c.restartNumbering();
        state.ResumeTiming();
        TL030Run run(*c.proc);
        // Time of each part of the run, by the progress scale reached.
        QElapsedTimer clock;
        clock.start();
        qint64 fill = 0, journal = 0, file = 0;
        run.setProgress([&](int scale, const QString &) {
            if (scale == 40)
                fill = clock.elapsed();
            else if (scale == 80)
                journal = clock.elapsed();
            else if (scale == 95)
                file = clock.elapsed();
            return true;
        });
        const L030RunResult r = run.Execute(c.kaisha, path, false);
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.err));
            break;
        }
        state.counters["lines"] = r.count;
        state.counters["fill_ms"] = double(fill);
        state.counters["journal_ms"] = double(journal - fill);
        state.counters["file_ms"] = double(file - journal);
        state.counters["history_ms"] = double(clock.elapsed() - file);
        state.PauseTiming();
        const bool same = checkFile(state, "BM_JournalExport", path);
        if (!same)
            break;
        state.ResumeTiming();
    }
    traceRun(c.proc->database(), false);
}
// A value's text as the row server renders it, from the engine's text: a
// number without trailing zeros after its point ("1000.0000" -> "1000"),
// a date-time as yyyymmdd hh:mm:ss.zzz; anything else as it stands.
void appendPlain(std::string &out, const char *t, size_t n)
{
    if (n >= 19 && t[4] == '-' && t[7] == '-' && t[13] == ':') {
        out.append(t, 4).append(t + 5, 2).append(t + 8, 2).append(1, ' ').append(t + 11, 8).append(1, '.');
        const size_t fraction = n > 20 ? n - 20 : 0;
        for (size_t i = 0; i < 3; ++i)
            out += i < fraction ? t[20 + i] : '0';
        return;
    }
    if (memchr(t, '.', n)) {
        while (n > 0 && t[n - 1] == '0')
            --n;
        if (n > 0 && t[n - 1] == '.')
            --n;
    }
    out.append(t, n);
}

// The summed lines of each slip per tax rate, in slip order and the rate's
// order, with what a line of the file names: the day and the customer.
const char *const kPlainSql
    = "select H.iUrgEDPNo, min(H.iUrgDnpyDay), min(K.cTkskNm), T.mTaxRate * 100, sum(M.mKngk), sum(M.mZnkTaxYn)"
      " from UrgDnpy as H inner join UrgDnpyMs as M on H.iUrgEDPNo = M.iUrgEDPNo"
      " inner join Tax as T on T.iTaxRateKbCd = M.iTaxRateKbCd"
      " inner join Tksk as K on K.iTkskEDPNo = H.iTkskEDPNo"
      " where H.iUrgDnpyDay >= 20240401 and H.iUrgDnpyDay <= 20240430"
      " group by H.iUrgEDPNo, T.mTaxRate order by H.iUrgEDPNo, T.mTaxRate";
// The history of the exported slips, as the export writes it.
const char *const kPlainHistorySql
    = "insert into KkoSwkSksRrk (iDnpyShbts, iDnpyEDPNo, iLstUpdU, dLstUpdDay)"
      " select 1, iUrgEDPNo, coalesce(iLstUpdU, 0), dLstUpdDay from UrgDnpy"
      " where iUrgDnpyDay >= 20240401 and iUrgDnpyDay <= 20240430 order by iUrgEDPNo"
      " on conflict (iDnpyShbts, iDnpyEDPNo) do update"
      " set iLstUpdU = excluded.iLstUpdU, dLstUpdDay = excluded.dLstUpdDay";
// The number of the next line, kept by the conditions.
const char *const kPlainNextNumberSql = "select iKsDnpyNo from KkoSwkSksJkn where iJknCd = 1";

// The layout B file (extended) of this data: per slip and rate a line of the
// sales (receivable 134 against sales 500, tax code 11) and then per rate a
// line of the tax (against 360); each line numbered on from the conditions'
// next number. The accounts, codes and remarks are those the journal
// settings give for this data, written as constants; the customer's name in
// its 30 bytes of CP932, made once per name.
class PlainJournal
{
public:
    PlainJournal(const QString &path, int next)
        : m_f(std::fopen(QFile::encodeName(path).constData(), "wb"))
        , m_ok(m_f != nullptr)
        , m_next(next)
    {
        if (m_f)
            std::setvbuf(m_f, nullptr, _IOFBF, 1 << 20);
        m_line.reserve(512);
        const QDateTime now = QDateTime::currentDateTime();
        m_line = cp932::encode(QStringLiteral("//QFD FMTNAME=\"SIWAKE\" FMTVER=\"2.00.00\" APPNAME=\"トレビオ\" "
                                              "APPVER=\"\" RTNDATE=\"%1\" RTNTIME=\"%2\"\r\n"
                                              "//QFD HUSEN1=\"OFF\" HUSEN2=\"OFF\"\r\n")
                                   .arg(now.toString(QStringLiteral("yyyyMMdd")),
                                       now.toString(QStringLiteral("HHmmss"))))
                     .toStdString();
        write();
    }
    ~PlainJournal() { close(); }
    // On disk before the run commits the history that says the slips went out.
    void close()
    {
        if (m_f)
            m_ok = std::fflush(m_f) == 0 && ::fsync(fileno(m_f)) == 0 && std::fclose(m_f) == 0 && m_ok;
        m_f = nullptr;
    }
    bool ok() const { return m_ok; }
    int next() const { return m_next; }

    // One summed row: slip, day, customer, rate, amount, tax (the engine's texts).
    void row(const std::string_view *v)
    {
        if (v[0] != m_slip)
            flush();
        m_slip = v[0];
        if (m_sums.empty()) {
            const std::string_view d = v[1];
            m_day.assign(d.substr(0, 4)).append(1, '/').append(d.substr(4, 2)).append(1, '/').append(d.substr(6, 2));
            if (v[2] != m_name) {
                m_name = v[2];
                const QByteArray padded = cp932::cutBytes(
                    cp932::encode(QString::fromUtf8(m_name.data(), qsizetype(m_name.size()))), 30);
                m_paddedName = padded.toStdString();
                m_paddedName.append(size_t(30 - padded.size()), ' ');
            }
        }
        Sum s;
        appendPlain(s.rate, v[3].data(), v[3].size());
        appendPlain(s.amount, v[4].data(), v[4].size());
        appendPlain(s.tax, v[5].data(), v[5].size());
        m_sums.push_back(std::move(s));
    }
    // The last slip's lines.
    void flush()
    {
        for (const Sum &s : m_sums)
            line(s.rate, s.amount, kSales);
        for (const Sum &s : m_sums)
            line(s.rate, s.tax, kTax);
        m_sums.clear();
    }

private:
    struct Sum {
        std::string rate, amount, tax;
    };
    // The credit side and the remark of a line: sales or tax.
    struct Kind {
        const char *credit; // account, sub account, department, tax code, tax class: quoted, comma-separated
        QByteArray remark;
    };
    inline static const Kind kSales { "\"500\",\"0\",\"0\",\"11\",\"0\",\"2\"",
        cp932::encode(QStringLiteral("商品売上")) };
    inline static const Kind kTax { "\"360\",\"0\",\"0\",\"0\",\"0\",\"3\"",
        cp932::encode(QStringLiteral("消費税")) };

    void line(const std::string &rate, const std::string &value, const Kind &kind)
    {
        if (value == "0")
            return;
        m_line.clear();
        m_line.append(1, '"').append(std::to_string(m_next++)).append("\",\"1\",\"").append(m_day);
        m_line.append("\",\"134\",\"0\",\"0\",\"0\",\"0\",\"3\",\"").append(rate).append("\",\"");
        m_line.append(value).append("\",\"0\",").append(kind.credit).append(",\"").append(rate).append("\",\"");
        m_line.append(value).append("\",\"0\",\"").append(kind.remark.constData(), size_t(kind.remark.size()));
        m_line.append("\",\"").append(m_paddedName).append("\"\r\n");
        write();
    }
    void write()
    {
        m_ok = m_ok && std::fwrite(m_line.data(), 1, m_line.size(), m_f) == m_line.size();
    }

    std::FILE *m_f;
    bool m_ok;
    int m_next;
    std::string m_line, m_slip, m_day, m_name, m_paddedName;
    std::vector<Sum> m_sums;
};

constexpr int kPlainColumns = 6;

bool plainSqliteExec(sqlite3 *h, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "plain: %s\n", message ? message : "?");
    sqlite3_free(message);
    return false;
}

// SQLite: the first value of a statement as an integer; -1 when there is none.
int plainSqliteNumber(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

// SQLite: one prepared statement on the connection's own handle.
bool plainSqliteRead(sqlite3 *h, PlainJournal &out)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, kPlainSql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    int rc;
    std::string_view v[kPlainColumns];
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < kPlainColumns; ++i)
            v[i] = std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                size_t(sqlite3_column_bytes(st, i)));
        out.row(v);
    }
    sqlite3_finalize(st);
    out.flush();
    return rc == SQLITE_DONE;
}

bool plainServerExec(PGconn *h, const char *sql)
{
    PGresult *r = PQexec(h, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "plain: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

int plainServerNumber(PGconn *h, const char *sql)
{
    PGresult *r = PQexec(h, sql);
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

// PostgreSQL: the rows one at a time (single-row mode) on the connection's
// own handle, in text form.
bool plainServerRead(PGconn *h, PlainJournal &out)
{
    if (!PQsendQueryParams(h, kPlainSql, 0, nullptr, nullptr, nullptr, nullptr, 0)
        || !PQsetSingleRowMode(h)) {
        std::fprintf(stderr, "plain: %s\n", PQerrorMessage(h));
        return false;
    }
    bool ok = true;
    std::string_view v[kPlainColumns];
    while (PGresult *r = PQgetResult(h)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            for (int i = 0; i < kPlainColumns; ++i)
                v[i] = std::string_view(PQgetvalue(r, 0, i), size_t(PQgetlength(r, 0, i)));
            out.row(v);
        } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "plain: %s\n", PQresultErrorMessage(r));
            ok = false;
        }
        PQclear(r);
    }
    out.flush();
    return ok;
}

// The engine's own calls of the plain side.
template <typename Handle> struct PlainEngine {
    bool (*exec)(Handle *, const char *);
    int (*number)(Handle *, const char *);
    bool (*read)(Handle *, PlainJournal &);
    const char *now; // the current local time as the date-time columns store it
};

// In one transaction: the next number read, the file written, the history,
// the conditions' next number and count of lines; the time of the read and
// write in readMs.
template <typename Handle>
bool plainRun(Handle *h, const PlainEngine<Handle> &e, const QString &path, qint64 &readMs, long &lines)
{
    if (!e.exec(h, "begin"))
        return false;
    QElapsedTimer clock;
    clock.start();
    const int next = e.number(h, kPlainNextNumberSql);
    PlainJournal out(path, next);
    bool ok = next >= 0 && e.read(h, out);
    out.close();
    ok = ok && out.ok();
    readMs = clock.elapsed();
    lines = out.next() - next;
    const std::string conditions = "update KkoSwkSksJkn set iKsDnpyNo = " + std::to_string(out.next())
        + ", iSwkSksKns = " + std::to_string(out.next() - next) + ", dLstUpdDay = " + e.now + " where iJknCd = 1";
    if (ok && e.exec(h, kPlainHistorySql) && e.exec(h, conditions.c_str()) && e.exec(h, "commit"))
        return true;
    e.exec(h, "rollback");
    return false;
}

void BM_PlainReadWrite(benchmark::State &state)
{
    Company &c = company();
    const QString path = c.dir.filePath(QStringLiteral("PLAIN.TXT"));
    const QSqlDatabase db = c.proc->database();
    const QVariant handle = db.driver()->handle();
    static const PlainEngine<sqlite3> embedded { plainSqliteExec, plainSqliteNumber, plainSqliteRead,
        "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')" };
    static const PlainEngine<PGconn> server { plainServerExec, plainServerNumber, plainServerRead,
        "localtimestamp(3)" };
    for (auto _ : state) {
        state.PauseTiming();
        c.restartNumbering();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        qint64 readMs = 0;
        long lines = 0;
        bool ok = false;
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            ok = plainRun(*static_cast<sqlite3 *const *>(handle.data()), embedded, path, readMs, lines);
        else if (qstrcmp(handle.typeName(), "pg_conn*") == 0)
            ok = plainRun(*static_cast<PGconn *const *>(handle.data()), server, path, readMs, lines);
        state.counters["read_ms"] = double(readMs);
        state.counters["history_ms"] = double(clock.elapsed() - readMs);
        state.counters["lines"] = double(lines);
        if (!ok) {
            state.SkipWithError("plain read and write failed");
            break;
        }
        state.PauseTiming();
        const bool same = checkFile(state, "BM_PlainReadWrite", path);
        if (!same)
            break;
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(
        argc, argv, { { "BM_JournalExport", BM_JournalExport, "BM_PlainReadWrite", BM_PlainReadWrite } });
}
