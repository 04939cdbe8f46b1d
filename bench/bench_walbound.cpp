// The company file's write-ahead log while a long print run holds its read
// snapshot and two other clients save sales slips beside it (SQLite only:
// the server keeps no such log):
//
//   BM_PdfBesideSaves       a print run of every slip (ten lines each, form
//                           "D040A00", two pages a slip) to a PDF file
//   BM_PreviewBesideSaves   the same run as a preview, held open for
//                           FDK_BENCH_PREVIEW_SECONDS (20 by default) while
//                           its pages are shown now and then, then closed
//
// on a company of FDK_BENCH_SLIPS slips (5,000). The clients are processes
// of this program (own registry, own connection), each saving a new slip
// through the slip engine FDK_BENCH_SAVE_RATE times a second (1 by
// default) from before the run starts until the log has been measured
// after it. Counters: wal_peak_MB (the log at its largest meanwhile),
// wal_end_MB (right after the run's snapshot ended), wal_next_MB (after
// each client's next save ended), wal_over_ms (how long after the run's end
// it stayed over the bound), bound_MB (DbBackend::kLogBound), saves,
// saves_busy, saves_failed, save_max_ms (the longest save). A save that
// failed, or a log still over the bound a second after the run's end, is
// an error.
//
// Run by hand (it sets the offscreen platform itself): bench_walbound;
// FDK_BENCH_SAVE_RATE=50 bench_walbound for the stress.

#include "BenchPrintRun.h"
#include "BenchSalesSlips.h"
#include "BenchSlipDriver.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/SlipCodes.h"
#include "platform/print/PdfPost.h"
#include "platform/print/TPrintPreview.h"
#include "platform/print/TPrtHelper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using Driver = BenchSlipDriver<TqcomUrgDnpy>;

using benchslips::kPagesPerSlip;
constexpr int kClients = 2;
const int kSlips = BenchSize("FDK_BENCH_SLIPS", 5000);
const int kPreviewSeconds = BenchSize("FDK_BENCH_PREVIEW_SECONDS", 20);

const char *const kProducts[]
    = { "A0001", "A0002", "A0004", "A0005", "B0001", "B0002", "B0003", "B0004", "C0001", "C0002" };

double saveRate()
{
    const char *v = std::getenv("FDK_BENCH_SAVE_RATE");
    const double rate = v ? std::atof(v) : 0;
    return rate > 0 ? rate : 1.0;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

constexpr double kMiB = 1024.0 * 1024.0;
// How long after a run's end the log may stay over its bound, the clients saving on.
constexpr double kSettleMs = 1000;

// ---------------------------------------------------------------------------
// A client: saves slips at the rate until the stop file is there; a line a
// save ("<end ns> <ms> ok|busy|fail [text]") after "ready".

int clientMain(
    const QString &data, const QString &database, double rate, const QString &out, const QString &stop)
{
    TDbRegistry &r = TDbRegistry::instance();
    r.setDataFolder(data);
    DbLogin l;
    l.database = database;
    l.userCode = 1;
    r.setLogin(l);
    FILE *f = std::fopen(qPrintable(out), "w");
    if (!f)
        return 2;
    Driver d;
    const QStringList slip = d.typed("000003", 20014, kProducts);
    std::fprintf(f, "ready\n");
    std::fflush(f);
    const auto period = std::chrono::nanoseconds(qint64(1e9 / rate));
    auto next = Clock::now();
    while (!QFile::exists(stop)) {
        std::this_thread::sleep_until(next);
        d.buf = slip;
        d.buf[0] = QStringLiteral("-1");
        d.buf[1] = QString();
        const auto t0 = Clock::now();
        const QString e = d.call(3, 0);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const char *status = e.isEmpty()                        ? "ok"
            : e.contains(QLatin1StringView(dberror::kBusyCode)) ? "busy"
                                                                : "fail";
        std::fprintf(f, "%lld %.3f %s %s\n", nowNs(), ms, status, qPrintable(QString(e).simplified()));
        std::fflush(f);
        next += period;
        // Behind by more than a period: the rate starts again from now, no burst.
        if (next + period < Clock::now())
            next = Clock::now();
    }
    std::fclose(f);
    return 0;
}

// ---------------------------------------------------------------------------
// The benchmark's side.

struct Company {
    QTemporaryDir dir;
    QString database;
    Company()
    {
        benchprint::OpenCompany(dir.path());
        TDbRegistry &r = TDbRegistry::instance();
        database = r.login().database;
        QString error;
        QSqlDatabase db = r.current(&error);
        DbTransaction tx(db);
        benchslips::Fill(db, kSlips);
        QSqlQuery q(db);
        // The clients' slips numbered after the printed ones.
        const slip::Kind &kind = TqcomUrgDnpy::kind();
        for (const int counter : { kind.edpCounter, slipcode::counterOf(kind.settingsNo)->counterKind }) {
            q.prepare(QStringLiteral("UPDATE Saiban SET iLstNo = ? WHERE iSaibanKb = ? AND iLstNo < ?"));
            q.addBindValue(kSlips + 1000);
            q.addBindValue(counter);
            q.addBindValue(kSlips + 1000);
            q.exec();
        }
        if (!tx.commit())
            qFatal("company: %s", qPrintable(tx.errorText()));
        // The log of the set-up emptied: the runs start from a small one.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    ~Company() { TDbRegistry::instance().reset(); }
    QString logPath() const { return TDbRegistry::instance().filePath(database) + QStringLiteral("-wal"); }
};

Company &company()
{
    static Company c;
    return c;
}

qint64 fileSize(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// The log's size sampled every 10 ms on a thread of its own; its peak.
class LogWatch
{
public:
    explicit LogWatch(QString path)
        : m_path(QFile::encodeName(path).toStdString())
        , m_thread([this] {
            while (!m_stop) {
                struct stat st;
                if (::stat(m_path.c_str(), &st) == 0)
                    m_peak = std::max<qint64>(m_peak, st.st_size);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~LogWatch() { stop(); }
    qint64 stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peak;
    }

private:
    std::string m_path;
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_peak { 0 };
    std::thread m_thread;
};

struct Save {
    qint64 endNs = 0;
    double ms = 0;
    QByteArray status;
    QByteArray text;
};

// The client processes of one run.
class Clients
{
public:
    Clients(const Company &c, double rate)
        : m_stop(m_dir.filePath(QStringLiteral("stop")))
    {
        const QString data = TDbRegistry::instance().dataFolder();
        for (int i = 0; i < kClients; ++i) {
            const QString out = m_dir.filePath(QStringLiteral("client%1.txt").arg(i));
            auto p = std::make_unique<QProcess>();
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments(
                { QStringLiteral("--client"), data, c.database, QString::number(rate), out, m_stop });
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setStandardErrorFile(m_dir.filePath(QStringLiteral("client%1.err").arg(i)));
            p->start();
            (void)p->waitForStarted();
            m_outs << out;
            m_procs.push_back(std::move(p));
        }
    }
    ~Clients() { stop(); }

    // Every client has typed its slip and saves from now on (false: one ended or timed out).
    bool ready()
    {
        return waitFor([this] {
            for (const QString &out : std::as_const(m_outs)) {
                QFile f(out);
                if (!f.open(QIODevice::ReadOnly) || !f.readLine().startsWith("ready"))
                    return false;
            }
            return true;
        });
    }
    // Every client has ended a save after `ns` (its last line read).
    bool savedAfter(qint64 ns) const
    {
        for (const QString &out : m_outs) {
            QFile f(out);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            (void)f.seek(std::max<qint64>(0, f.size() - 512));
            const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
            if (lines.last().split(' ').value(0).toLongLong() <= ns)
                return false;
        }
        return true;
    }
    void stop()
    {
        QFile(m_stop).open(QIODevice::WriteOnly);
        for (auto &p : m_procs) {
            if (p->state() != QProcess::NotRunning && !p->waitForFinished(60000))
                p->kill();
        }
    }
    QList<Save> saves(int client) const
    {
        QList<Save> list;
        QFile f(m_outs.at(client));
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() < 3)
                continue;
            list.append({ w[0].toLongLong(), w[1].toDouble(), w[2],
                line.mid(w[0].size() + w[1].size() + w[2].size() + 3) });
        }
        return list;
    }
    QString errors(int client) const
    {
        QFile f(m_dir.filePath(QStringLiteral("client%1.err").arg(client)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).left(400) : QString();
    }
    bool running() const
    {
        return std::all_of(
            m_procs.begin(), m_procs.end(), [](const auto &p) { return p->state() == QProcess::Running; });
    }

private:
    bool waitFor(const std::function<bool()> &done)
    {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (Clock::now() > until || !running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    QTemporaryDir m_dir;
    QString m_stop;
    QStringList m_outs;
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

// The preview held open for the set time, a page shown now and then as one pages through it.
bool holdPreview(TPrtHelper &helper)
{
    auto *win = qobject_cast<TPrintPreview *>(helper.PreviewWindow());
    if (!win || win->PageCount() != long(kSlips) * kPagesPerSlip)
        return false;
    const auto until = Clock::now() + std::chrono::seconds(kPreviewSeconds);
    long page = win->PageCount();
    while (Clock::now() < until) {
        (void)win->ShowPage(page);
        page = page > 97 ? page - 97 : win->PageCount();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    win->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void besideSaves(benchmark::State &state, int mode)
{
    Company &c = company();
    const QString file = c.dir.filePath(QStringLiteral("run.pdf"));
    for (auto _ : state) {
        state.PauseTiming();
        Clients clients(c, saveRate());
        if (!clients.ready()) {
            state.SkipWithError(qPrintable(
                QStringLiteral("a client did not start: ") + clients.errors(0) + clients.errors(1)));
            return;
        }
        LogWatch watch(c.logPath());
        state.ResumeTiming();
        QString err;
        bool ok = benchslips::Run(
            kSlips, mode, file,
            [&](TPrtHelper &helper) {
                if (mode == 2 && !holdPreview(helper))
                    err = QStringLiteral("the preview did not show its pages");
            },
            err);
        ok = ok && err.isEmpty();
        state.PauseTiming();
        const qint64 ended = nowNs();
        const qint64 atEnd = fileSize(c.logPath());
        // The log after each client's next save, and how long after the run's
        // end it stayed over its bound, the clients saving on (30 s at most).
        qint64 afterNext = -1;
        double overMs = -1;
        while ((afterNext < 0 || overMs < 0) && nowNs() - ended < 30'000'000'000LL && clients.running()) {
            if (overMs < 0 && fileSize(c.logPath()) <= DbBackend::kLogBound)
                overMs = double(nowNs() - ended) / 1e6;
            if (afterNext < 0 && clients.savedAfter(ended))
                afterNext = fileSize(c.logPath());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (overMs < 0)
            overMs = double(nowNs() - ended) / 1e6;
        const bool next = afterNext >= 0;
        const qint64 peak = std::max(watch.stop(), afterNext);
        clients.stop();
        int saves = 0, busy = 0, failed = 0;
        double longest = 0;
        QString failure;
        for (int i = 0; i < kClients; ++i) {
            for (const Save &s : clients.saves(i)) {
                ++saves;
                longest = std::max(longest, s.ms);
                if (s.status == "busy")
                    ++busy;
                else if (s.status != "ok")
                    ++failed;
                if (s.status != "ok" && failure.isEmpty())
                    failure = QString::fromUtf8(s.status + ' ' + s.text);
            }
        }
        state.counters["wal_peak_MB"] = double(peak) / kMiB;
        state.counters["wal_end_MB"] = double(atEnd) / kMiB;
        state.counters["wal_next_MB"] = double(afterNext) / kMiB;
        state.counters["wal_over_ms"] = overMs;
        state.counters["bound_MB"] = double(DbBackend::kLogBound) / kMiB;
        state.counters["saves"] = saves;
        state.counters["saves_busy"] = busy;
        state.counters["saves_failed"] = failed;
        state.counters["save_max_ms"] = longest;
        state.counters["rate"] = saveRate();
        if (!ok) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        if (mode == 3 && pdfpost::PageCount(file) != kSlips * kPagesPerSlip) {
            state.SkipWithError("the PDF has other pages");
            return;
        }
        if (!next) {
            state.SkipWithError(qPrintable(QStringLiteral("a client saved no more after the run: ")
                + clients.errors(0) + clients.errors(1)));
            return;
        }
        if (busy + failed > 0) {
            state.SkipWithError(qPrintable(
                QStringLiteral("%1 saves failed (%2 busy): %3").arg(busy + failed).arg(busy).arg(failure)));
            return;
        }
        // A truncation that finds the other client on the log is tried again
        // at a later end: the bound holds once the run has ended, not at
        // every single save after it.
        if (overMs > kSettleMs) {
            state.SkipWithError(qPrintable(
                QStringLiteral("the log is %1 MB after each client's next save and over its bound %3 ms after "
                               "the run's end (%2 MB at the end, %4 saves)")
                    .arg(double(afterNext) / kMiB)
                    .arg(double(atEnd) / kMiB)
                    .arg(overMs)
                    .arg(saves)));
            return;
        }
        state.ResumeTiming();
    }
}

void BM_PdfBesideSaves(benchmark::State &state)
{
    besideSaves(state, 3);
}
void BM_PreviewBesideSaves(benchmark::State &state)
{
    besideSaves(state, 2);
}

BENCHMARK(BM_PdfBesideSaves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PreviewBesideSaves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Any run that ended with an error, for the exit code.
class ErrorReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            failed = failed || r.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 7 && qstrcmp(argv[1], "--client") == 0) {
        QCoreApplication app(argc, argv);
        return clientMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
            std::atof(argv[4]), QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]));
    }
    // The log is the embedded engine's: a server named for the other benchmarks is not used.
    qunsetenv("FDK_BENCH_PG");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    company();
    ErrorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
