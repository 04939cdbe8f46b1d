// The deposit data import and its preview, each beside a plain baseline
// (BenchPairs.h: alternating rounds, medians), with the process's peak
// resident memory of each side (BenchMemory.h: peak_MB):
//
//   import_<N> / plain_insert_<N>   a collection file of N postal transfer
//       rows, each paying one credit sales slip of customer 000003, imported
//       through TD090Torikomi (business object, reconciliation, row
//       identity, both logs) into a company without deposits, against a loop
//       that takes each deposit's two numbers from their counters, inserts
//       the same deposit headers and lines, marks the sales slips (which
//       answer their numbers) and writes the result log, one transaction a
//       row, with statements prepared once (on SQLite stepped on the
//       engine's handle, on the server on libpq's). N = 1,000 and 10,000.
//   import_10k_held_100k / plain_insert_10k_held_100k   the same 10,000 rows
//       into a company that holds 100,000 imported deposits already: the
//       time per row stays that of the empty company.
//   preview_<N> / plain_preview_<N>   the preview dialog of a file of N rows
//       (its rows built, the grid filled and shown), against a plain reading
//       of the file that keeps one record a row and looks up each customer
//       and sales slip once, 500 to a statement. N = 10,000 and 100,000.
//
// Both sides of a pair must leave the same result (rows and sums of the
// deposits, the reconciled slips; the preview's rows, marks and sums).
//
// Run by hand: bench_d090tori (FDK_BENCH_ROUNDS rounds, 5 by default); on
// the server of FDK_BENCH_PG when it is set (BenchServer.h).

#include "base/Cp932.h"
#include "daily/D090/D090proc.h"
#include "daily/D090/D090tori.h"
#include "daily/D090/D095dlg.h"
#include "platform/db/DbQuery.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConvYmd.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "BenchMemory.h"
#include "BenchPairs.h"
#include "BenchPlain.h"
#include "BenchPrintRun.h"
#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr qint64 kFirstUrg = 1000001;
constexpr int kSlips = 100000; // sales slips to pay, the largest file's rows
constexpr int kHeld = 100000; // deposits the company holds for the held runs
std::unique_ptr<QTemporaryDir> folder;
int held = 0; // deposits the company holds now (EDP 1 .. held)

QSqlDatabase current()
{
    QString error;
    return TDbRegistry::instance().current(&error);
}

void exec(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(current());
    if (!dbquery::run(q, sql, values))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QString fileOf(int rows)
{
    return folder->filePath(QStringLiteral("paid%1.csv").arg(rows));
}

// The company, its sales slips and the files of each size, once.
void setUp()
{
    if (folder)
        return;
    folder = std::make_unique<QTemporaryDir>();
    benchprint::OpenCompany(folder->path());
    CConvYmd::SetNowDate(20240415);
    (void)TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.FD"));
    exec(QStringLiteral("UPDATE JshInfo SET cJshInfoNChr2 = '12345', cJshInfoNChr8 = '01'"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                        "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, "
                        "iSkyTkskEDPNo, mTtlKngk) SELECT i, 'U' || CAST(i AS TEXT), 20240401, 2, 3, 3, "
                        "1000 + i % 500 FROM n")
             .arg(kFirstUrg)
             .arg(kFirstUrg + kSlips - 1));
    for (const int rows : { 1000, 10000, 100000 }) {
        QByteArray bytes;
        for (int i = 0; i < rows; ++i) {
            const qint64 urg = kFirstUrg + i;
            const QString no = QString::asprintf("1%07d01%07lld", 3, urg % 10000000);
            bytes += QStringLiteral("12,20240410,1230,059961,012345,,,%1,%2,%3,,,,20240413,x\r\n")
                         .arg(no.left(8), no.mid(8))
                         .arg(1000 + urg % 500)
                         .toLatin1();
        }
        QFile f(fileOf(rows));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("import file");
    }
}

// The company holds `n` imported deposits (EDP 1 .. n), each with its row
// identity; the deposit counter stands behind them.
void holdDeposits(int n)
{
    if (held == n)
        return;
    exec(QStringLiteral("DELETE FROM NyknDnpyMs"));
    exec(QStringLiteral("DELETE FROM NyknDnpy"));
    if (n > 0) {
        const QString rows
            = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                             "i < %1) ")
                  .arg(n);
        exec(rows
            + QStringLiteral(
                "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, mTtlKngk, "
                "iMsGyouSu, cTrkmKey) SELECT i, 'H' || CAST(i AS TEXT), 20230101 + i % 28, 1 + i % 8, "
                "1000 + i % 7 * 1000, 1, '12|H' || CAST(i AS TEXT) || '|1000|20230101|1230' FROM n"));
        exec(rows
            + QStringLiteral(
                "INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, mKngk) SELECT i, 1, 3, "
                "1000 + i % 7 * 1000 FROM n"));
    }
    exec(QStringLiteral("UPDATE Saiban SET iLstNo = ? WHERE iSaibanKb = 104"), { qlonglong(n) });
    AnalyzeOnServer(current());
    held = n;
}

// Only the held deposits, no reconciled sales slip, outside the timing.
void clear(benchmark::State &state, int hold)
{
    state.PauseTiming();
    holdDeposits(hold);
    exec(QStringLiteral("DELETE FROM NyknDnpyMs WHERE iNyknEDPNo > ?"), { held });
    exec(QStringLiteral("DELETE FROM NyknDnpy WHERE iNyknEDPNo > ?"), { held });
    exec(QStringLiteral("UPDATE UrgDnpy SET iKshkmZumi = 0, iKshkmNyknEDPNo = 0 WHERE iKshkmZumi <> 0"));
    // The counters of the deposits' internal numbers and slip numbers stand
    // behind the held deposits: each side numbers from there.
    exec(QStringLiteral(
        "INSERT INTO Saiban (iSaibanKb, cSaibanNm, iLstNo) SELECT 10, 'NyknDnpy.cNyknDnpyNo', 0 "
        "WHERE NOT EXISTS (SELECT 1 FROM Saiban WHERE iSaibanKb = 10)"));
    exec(QStringLiteral("UPDATE Saiban SET iLstNo = ? WHERE iSaibanKb IN (104, 10)"), { qlonglong(held) });
    state.ResumeTiming();
}

// What a run wrote: the new deposits with their lines, the sales slips they
// reconcile, their count and sum (numbers, internal numbers and time stamps
// left out: each side numbers its own).
void checkImport(benchmark::State &state, const std::string &pair, const std::string &side)
{
    state.PauseTiming();
    const QString after = QString::number(held);
    qint64 rows = 0;
    QByteArray result = benchsame::rowsDigest(current(),
        { QStringLiteral(
              "SELECT h.iNyknDnpyDay, h.iTkskEDPNo, h.cTkskNm, h.iJshTntshEDPNo, h.iKshkmZumi, "
              "h.mTtlKngk, h.iMsGyouSu, h.cTrkmKey, m.iNyknMsNo, m.iNyknMsKb, m.cBikou, m.iKshkmZumi, "
              "m.mKngk FROM NyknDnpy h JOIN NyknDnpyMs m ON m.iNyknEDPNo = h.iNyknEDPNo WHERE "
              "h.iNyknEDPNo > %1 ORDER BY h.cTrkmKey, m.iNyknMsNo")
                .arg(after),
            QStringLiteral("SELECT u.iUrgEDPNo, u.iKshkmZumi, n.cTrkmKey FROM UrgDnpy u JOIN NyknDnpy n ON "
                           "n.iNyknEDPNo = u.iKshkmNyknEDPNo WHERE u.iKshkmZumi <> 0 ORDER BY u.iUrgEDPNo") },
        benchsame::isTimeStamp, &rows);
    result += benchsame::rowsText(current(),
        QStringLiteral("SELECT count(*), sum(mTtlKngk) FROM NyknDnpy WHERE iNyknEDPNo > %1").arg(after));
    state.counters["rows"] = double(rows);
    (void)benchsame::check(state, pair, side, result);
    state.ResumeTiming();
}

// The company set up and the deposit logic object made; false (the run
// skipped) when the object cannot be made.
bool ready(benchmark::State &state, TD090Proc &proc)
{
    setUp();
    if (proc.Init())
        return true;
    state.SkipWithError("no logic object");
    return false;
}

// The import of the file of `rows` rows with the settings of a first use.
std::unique_ptr<TD090Torikomi> importOf(TD090Proc *proc, int rows)
{
    auto tori = std::make_unique<TD090Torikomi>(proc, folder->path() + QLatin1Char('/'));
    tori->InitTorikomiStt();
    tori->SetOwnCompany(QStringLiteral("12345"), QStringLiteral("01"));
    tori->Stt().filePath = fileOf(rows);
    return tori;
}

void importRun(benchmark::State &state, int rows, int hold, const std::string &pair)
{
    TD090Proc proc;
    if (!ready(state, proc))
        return;
    for (auto _ : state) {
        clear(state, hold);
        const benchmem::Peak peak;
        const std::unique_ptr<TD090Torikomi> import = importOf(&proc, rows);
        TD090Torikomi &tori = *import;
        if (!tori.ExecTorikomi(QList<bool>(rows, true), nullptr) || tori.Count().yubin != rows) {
            state.SkipWithError("import");
            return;
        }
        peak.report(state);
        checkImport(state, pair, "import");
    }
}

// The statements of one deposit, as the import runs them: its two numbers
// from their counters, the header and its line inserted reconciled, and the
// paid sales slip marked when it is open and billed to the deposit's
// customer, answering its number.
const char kNumbers[]
    = "UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb IN (104, 10) RETURNING iSaibanKb, "
      "iLstNo";
const char kHead[] = "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, cTkskNm, "
                     "iJshTntshEDPNo, iKshkmZumi, mTtlKngk, iMsGyouSu, iLstUpdU, dLstUpdDay, cTrkmKey) "
                     "VALUES (?, ?, 20240413, 3, ?, 0, 1, ?, 1, 1, CURRENT_TIMESTAMP, ?)";
const char kLine[] = "INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, cBikou, iKshkmZumi, mKngk) "
                     "VALUES (?, 1, 3, ?, 1, ?)";
const char kMark[]
    = "UPDATE UrgDnpy SET iKshkmZumi = 1, iKshkmNyknEDPNo = ? WHERE iUrgEDPNo = ? AND iKshkmZumi = 0 "
      "AND CASE WHEN iSkyTkskEDPNo <> 0 THEN iSkyTkskEDPNo ELSE iTkskEDPNo END = 3 RETURNING "
      "cUrgDnpyNo";

// The same deposits as the import leaves them, inserted row by row, and the
// result log's line of each row with the paid sales slip's number as its
// mark answers it: one transaction a row, its statements prepared once (on
// SQLite stepped on the engine's own handle, on the server prepared on
// libpq's).
void plainInsert(benchmark::State &state, int rows, int hold, const std::string &pair)
{
    setUp();
    QSqlDatabase db = current();
    const bool server = db.driverName() == QLatin1String("QPSQL");
    for (auto _ : state) {
        clear(state, hold);
        const benchmem::Peak peak;
        QString code, customer;
        {
            benchplain::Statement name(db, QStringLiteral("SELECT cTkskCd FROM Tksk WHERE iTkskEDPNo = 3"));
            benchplain::Statement customerName(
                db, QStringLiteral("SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = 3"));
            if (!name.execText(&code) || !customerName.execText(&customer)) {
                state.SkipWithError("customer");
                return;
            }
        }
        QFile log(folder->filePath(QStringLiteral("plain_取込.txt")));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("log");
            return;
        }
        const QString bikou = QStringLiteral("コンビニ 入金【郵便振替】");
        // One row: its numbers, then its writes; the sales slip's number.
        benchplain::Statement begin(db, server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        benchplain::Statement commit(db, QStringLiteral("COMMIT"));
        benchplain::Statement numbers(db, QLatin1String(kNumbers));
        benchplain::Statement head(db, QLatin1String(kHead));
        benchplain::Statement line(db, QLatin1String(kLine));
        benchplain::Statement mark(db, QLatin1String(kMark));
        if (!begin.ok() || !commit.ok() || !numbers.ok() || !head.ok() || !line.ok() || !mark.ok()) {
            state.SkipWithError("prepare");
            return;
        }
        const auto row = [&](qint64 urg, qlonglong amount, const QString &key, QString *number, qint64 *edp,
                             QString *urgNo) {
            *edp = 0;
            if (!begin.exec()
                || !numbers.execRows(2,
                    [&](const qlonglong *v) {
                        if (v[0] == 104)
                            *edp = v[1];
                        else
                            *number = QStringLiteral("%1").arg(v[1], 6, 10, QLatin1Char('0'));
                    })
                || *edp == 0)
                return false;
            head.bind(0, qlonglong(*edp));
            head.bind(1, *number);
            head.bind(2, customer);
            head.bind(3, amount);
            head.bind(4, key);
            line.bind(0, qlonglong(*edp));
            line.bind(1, bikou);
            line.bind(2, amount);
            mark.bind(0, qlonglong(*edp));
            mark.bind(1, qlonglong(urg));
            return head.exec() && line.exec() && mark.execText(urgNo) && commit.exec();
        };
        for (int i = 0; i < rows; ++i) {
            const qint64 urg = kFirstUrg + i;
            const qlonglong amount = 1000 + urg % 500;
            const QString payment = QString::asprintf("1%07d01%07lld", 3, urg % 10000000);
            QString number, urgNo;
            qint64 edp = 0;
            if (!row(urg, amount, QStringLiteral("12|%1|%2|20240410|1230").arg(payment).arg(amount), &number,
                    &edp, &urgNo)) {
                state.SkipWithError("insert");
                return;
            }
            log.write(cp932::encode(QStringLiteral(
                "%1行目,【郵便振替】,%2,%3,\"%4\",%5,【郵便振替】を入金伝票として取り込みました。\r\n")
                                        .arg(i + 1)
                                        .arg(number)
                                        .arg(code.trimmed(), customer.trimmed(), urgNo.trimmed())));
        }
        log.close();
        peak.report(state);
        checkImport(state, pair, "plain");
    }
}

// The preview's rows: count, marked rows, amounts' sum, and a digest of each
// row's customer code, sales slip number and amount.
QByteArray previewResult(qint64 rows, qint64 marked, qint64 sum, const QCryptographicHash &lines)
{
    return QByteArray::number(rows) + ' ' + QByteArray::number(marked) + ' ' + QByteArray::number(sum) + ' '
        + lines.result().toHex();
}

void previewRun(benchmark::State &state, int rows, const std::string &pair)
{
    TD090Proc proc;
    if (!ready(state, proc))
        return;
    for (auto _ : state) {
        const benchmem::Peak peak;
        const std::unique_ptr<TD090Torikomi> import = importOf(&proc, rows);
        TD090Torikomi &tori = *import;
        int lines = 0, shape = 0;
        if (!tori.CheckImportFile(lines, shape) || lines != rows) {
            state.SkipWithError("check");
            return;
        }
        {
            TD095DlgFrm dlg(nullptr, &tori, lines, shape);
            dlg.show();
            QCoreApplication::processEvents();
            if (!dlg.Grid() || dlg.Grid()->GetIntegerProp(22) != rows) {
                state.SkipWithError("preview");
                return;
            }
            dlg.close();
        }
        peak.report(state);
        state.PauseTiming();
        QCryptographicHash digest(QCryptographicHash::Sha256);
        qint64 marked = 0, sum = 0;
        for (const StD090ConveniData &d : tori.Preview()) {
            const QStringList t = tori.PreviewTexts(d);
            digest.addData((t[4] + u'|' + t[6] + u'|' + t[7] + u'\n').toUtf8());
            marked += d.checked ? 1 : 0;
            sum += t[7].toLongLong();
        }
        (void)benchsame::check(
            state, pair, "preview", previewResult(tori.Preview().size(), marked, sum, digest));
        state.ResumeTiming();
    }
}

// The file read line by line into one record a row; each customer and sales
// slip looked up once, many in one statement; the rows' marks then.
void plainPreview(benchmark::State &state, int rows, const std::string &pair)
{
    setUp();
    QSqlDatabase db = current();
    struct Row {
        qint64 customer, slip;
        QString amount;
        bool importable;
    };
    for (auto _ : state) {
        const benchmem::Peak peak;
        QFile f(fileOf(rows));
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("file");
            return;
        }
        QList<Row> read;
        QSet<qint64> customerKeys, slipKeys;
        while (!f.atEnd()) {
            const QByteArray bytes = f.readLine().trimmed();
            if (bytes.isEmpty())
                continue;
            const QList<QByteArray> fields = bytes.split(',');
            if (fields.size() != 15)
                continue;
            const QByteArray no = fields.at(7).trimmed() + fields.at(8).trimmed();
            // The own company and data ID, then the customer and sales slip.
            const bool own = fields.at(4).trimmed().mid(1, 5) == "12345" && no.mid(8, 2) == "01";
            Row r { no.mid(1, 7).toLongLong(), no.mid(10, 7).toLongLong(), QString::fromLatin1(fields.at(9)),
                own };
            if (own) {
                customerKeys.insert(r.customer);
                slipKeys.insert(r.slip);
            }
            read.append(r);
        }
        // Each key once, 500 to a statement (one round trip each on the server).
        QHash<qint64, QString> customers, slips;
        const auto look = [&db](const char *sql, const QSet<qint64> &keys, QHash<qint64, QString> &found) {
            const QList<qint64> all = keys.values();
            for (qsizetype at = 0; at < all.size(); at += 500) {
                const QList<qint64> chunk = all.mid(at, 500);
                QStringList marks(chunk.size(), QStringLiteral("?"));
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.prepare(QLatin1String(sql).arg(marks.join(u',')));
                for (const qint64 key : chunk)
                    q.addBindValue(key);
                if (!q.exec())
                    return false;
                while (q.next())
                    found.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
            }
            return true;
        };
        if (!look("SELECT iTkskEDPNo, cTkskCd FROM Tksk WHERE iTkskEDPNo IN (%1)", customerKeys, customers)
            || !look("SELECT iUrgEDPNo, cUrgDnpyNo FROM UrgDnpy WHERE iUrgEDPNo IN (%1)", slipKeys, slips)) {
            state.SkipWithError("look-up");
            return;
        }
        for (Row &r : read)
            r.importable = r.importable && !customers.value(r.customer).isEmpty();
        peak.report(state);
        state.PauseTiming();
        QCryptographicHash digest(QCryptographicHash::Sha256);
        qint64 marked = 0, sum = 0;
        for (const Row &r : read) {
            digest.addData(
                (customers.value(r.customer) + u'|' + slips.value(r.slip) + u'|' + r.amount + u'\n')
                    .toUtf8());
            marked += r.importable ? 1 : 0;
            sum += r.amount.toLongLong();
        }
        (void)benchsame::check(state, pair, "plain", previewResult(read.size(), marked, sum, digest));
        state.ResumeTiming();
    }
}

BenchPairFn importPair(const char *name, int rows, int hold)
{
    const std::string program = std::string("import_") + name, baseline = std::string("plain_insert_") + name;
    return { program, baseline, [=](benchmark::State &s) { importRun(s, rows, hold, program); },
        [=](benchmark::State &s) { plainInsert(s, rows, hold, program); } };
}

BenchPairFn previewPair(const char *name, int rows)
{
    const std::string program = std::string("preview_") + name,
                      baseline = std::string("plain_preview_") + name;
    return { program, baseline, [=](benchmark::State &s) { previewRun(s, rows, program); },
        [=](benchmark::State &s) { plainPreview(s, rows, program); } };
}

} // namespace

int main(int argc, char **argv)
{
    const int result = RunBenchGroups(argc, argv,
        { { importPair("1k", 1000, 0) }, { importPair("10k", 10000, 0) },
            { importPair("10k_held_100k", 10000, kHeld) }, { previewPair("10k", 10000) },
            { previewPair("100k", 100000) } });
    TDbRegistry::instance().reset();
    folder.reset();
    return result;
}
