// Journal export of 100,000 sales slips with 500,000 lines (five lines of
// one tax rate each, half of the slips with a line at the reduced rate),
// against a plain read and write of the same slip lines.
//
//   BM_JournalExport   the whole run: work rows, journal rows, summary per
//                      slip, layout B file, history (every run exports all
//                      slips again: "not yet output" is off)
//   BM_PlainReadWrite  in one transaction on the connection's own engine
//                      handle: one prepared forward-only select of what the
//                      file needs: the same lines joined to their slips,
//                      summed per slip and tax rate class in slip order; per
//                      sum a line of the amount and a line of the tax (as
//                      many lines as the journal file), quoted texts through
//                      a buffered stream; then the history of the exported
//                      slips in one insert ... select (added again or updated)
//
// Run by hand: bench_l030 (one company is made once, in a temporary folder,
// or on the server named by FDK_BENCH_PG; FDK_BENCH_SLIPS changes the count); the two run in alternation
// (BenchPairs.h). FDK_BENCH_TRACE=1 prints the run's statements of 5 ms or more
// with their times (SQLite; on the server, log_min_duration_statement).

#include "BenchPairs.h"
#include "BenchServer.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "base/Cp932.h"
#include "tools/L030/L030proc.h"
#include "tools/L030/L030run.h"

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
#include <memory>
#include <string>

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
        if (!qEnvironmentVariable("FDK_BENCH_PG").trimmed().isEmpty()) {
            for (const char *t : { "UrgDnpy", "UrgDnpyMs", "Tksk" }) {
                if (!q.exec(QStringLiteral("ANALYZE %1").arg(QLatin1String(t))))
                    qFatal("analyze: %s", qPrintable(q.lastError().text()));
            }
        }
        L030_R1DATA j;
        j.iSykKknKs = 20240401;
        j.iSykKknSry = 20240430;
        j.iMsytrk = 0; // every pass exports everything again
        j.iDnpyNoFbnHh = 3;
        if (!proc->SaveKkoSwkSksJkn(j, 0, error))
            qFatal("conditions: %s", qPrintable(error));
    }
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

void BM_JournalExport(benchmark::State &state)
{
    Company &c = company();
    traceRun(c.proc->database(), true);
    const QString path = c.dir.filePath(QStringLiteral("SIWAKE.TXT"));
    for (auto _ : state) {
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
        if (!r.ok)
            state.SkipWithError(qPrintable(r.err));
        state.counters["lines"] = r.count;
        state.counters["fill_ms"] = double(fill);
        state.counters["journal_ms"] = double(journal - fill);
        state.counters["file_ms"] = double(file - journal);
        state.counters["history_ms"] = double(clock.elapsed() - file);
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

const char *const kPlainSql
    = "select H.iUrgEDPNo, min(H.iUrgDnpyDay), min(H.iUrgDnpyKb), min(H.iTkskEDPNo), M.iTaxRateKbCd,"
      " min(M.iTaxKb), min(H.dLstUpdDay), sum(M.mKngk), sum(M.mZnkTaxYn) from UrgDnpy as H inner join "
      "UrgDnpyMs as M"
      " on H.iUrgEDPNo = M.iUrgEDPNo where H.iUrgDnpyDay >= 20240401 and H.iUrgDnpyDay <= 20240430"
      " group by H.iUrgEDPNo, M.iTaxRateKbCd order by H.iUrgEDPNo, M.iTaxRateKbCd";
// The history of the exported slips, as the export writes it.
const char *const kPlainHistorySql
    = "insert into KkoSwkSksRrk (iDnpyShbts, iDnpyEDPNo, iLstUpdU, dLstUpdDay)"
      " select 1, iUrgEDPNo, coalesce(iLstUpdU, 0), dLstUpdDay from UrgDnpy"
      " where iUrgDnpyDay >= 20240401 and iUrgDnpyDay <= 20240430 order by iUrgEDPNo"
      " on conflict (iDnpyShbts, iDnpyEDPNo) do update"
      " set iLstUpdU = excluded.iLstUpdU, dLstUpdDay = excluded.dLstUpdDay";
// The columns the two lines of a sum share; then the amount, then the tax.
constexpr int kPlainShared = 7;

// One comma-separated line of quoted texts per row, CR LF, through a
// buffered stream; false when the file cannot be written.
class PlainLines
{
public:
    explicit PlainLines(const QString &path)
        : m_f(std::fopen(QFile::encodeName(path).constData(), "wb"))
    {
        if (m_f)
            std::setvbuf(m_f, nullptr, _IOFBF, 1 << 20);
        m_line.reserve(256);
    }
    ~PlainLines()
    {
        if (m_f)
            std::fclose(m_f);
    }
    bool ok() const { return m_f && m_ok; }
    void field(int i, const char *t, size_t n)
    {
        m_line += i == 0 ? "\"" : ",\"";
        appendPlain(m_line, t, n);
        m_line += '"';
    }
    void end()
    {
        m_line += "\r\n";
        m_ok = m_ok && std::fwrite(m_line.data(), 1, m_line.size(), m_f) == m_line.size();
        m_line.clear();
        ++rows;
    }
    long rows = 0;

private:
    std::FILE *m_f;
    std::string m_line;
    bool m_ok = true;
};

bool plainSqliteExec(sqlite3 *h, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "plain: %s\n", message ? message : "?");
    sqlite3_free(message);
    return false;
}

// SQLite: one prepared statement on the connection's own handle.
bool plainSqliteRead(sqlite3 *h, PlainLines &out)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, kPlainSql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto field = [&](int i, int column) {
            out.field(i, reinterpret_cast<const char *>(sqlite3_column_text(st, column)),
                size_t(sqlite3_column_bytes(st, column)));
        };
        for (int sum : { kPlainShared, kPlainShared + 1 }) {
            for (int i = 0; i < kPlainShared; ++i)
                field(i, i);
            field(kPlainShared, sum);
            out.end();
        }
    }
    sqlite3_finalize(st);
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

// PostgreSQL: the rows one at a time (single-row mode) on the connection's
// own handle, in text form.
bool plainServerRead(PGconn *h, PlainLines &out)
{
    if (!PQsendQueryParams(h, kPlainSql, 0, nullptr, nullptr, nullptr, nullptr, 0)
        || !PQsetSingleRowMode(h)) {
        std::fprintf(stderr, "plain: %s\n", PQerrorMessage(h));
        return false;
    }
    bool ok = true;
    while (PGresult *r = PQgetResult(h)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            for (int sum : { kPlainShared, kPlainShared + 1 }) {
                for (int i = 0; i < kPlainShared; ++i)
                    out.field(i, PQgetvalue(r, 0, i), size_t(PQgetlength(r, 0, i)));
                out.field(kPlainShared, PQgetvalue(r, 0, sum), size_t(PQgetlength(r, 0, sum)));
                out.end();
            }
        } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "plain: %s\n", PQresultErrorMessage(r));
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

// The read and write, then the history, in one transaction; the time of
// the read and write in readMs.
template <typename Handle>
bool plainRun(Handle *h, bool (*exec)(Handle *, const char *), bool (*read)(Handle *, PlainLines &),
    PlainLines &out, qint64 &readMs)
{
    if (!exec(h, "begin"))
        return false;
    QElapsedTimer clock;
    clock.start();
    const bool ok = read(h, out);
    readMs = clock.elapsed();
    if (ok && exec(h, kPlainHistorySql) && exec(h, "commit"))
        return true;
    exec(h, "rollback");
    return false;
}

void BM_PlainReadWrite(benchmark::State &state)
{
    Company &c = company();
    const QString path = c.dir.filePath(QStringLiteral("PLAIN.TXT"));
    const QSqlDatabase db = c.proc->database();
    const QVariant handle = db.driver()->handle();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 readMs = 0;
        PlainLines out(path);
        bool ok = out.ok();
        if (ok && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            ok = plainRun(*static_cast<sqlite3 *const *>(handle.data()), plainSqliteExec, plainSqliteRead, out, readMs);
        else if (ok && qstrcmp(handle.typeName(), "pg_conn*") == 0)
            ok = plainRun(*static_cast<PGconn *const *>(handle.data()), plainServerExec, plainServerRead, out, readMs);
        else
            ok = false;
        state.counters["read_ms"] = double(readMs);
        state.counters["history_ms"] = double(clock.elapsed() - readMs);
        if (!ok || !out.ok())
            state.SkipWithError("plain read and write failed");
        state.counters["lines"] = double(out.rows);
    }
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(
        argc, argv, { { "BM_JournalExport", BM_JournalExport, "BM_PlainReadWrite", BM_PlainReadWrite } });
}
