// Saving sales slips of ten lines: through the slip engine, and the same rows
// written with plain prepared inserts, one transaction per slip each.
//
//   BM_EngineSave     the real pass of a new slip (3 / 0): numbering, checks,
//                     stock of the ten lines, header and lines
//   BM_EngineWindow   what a window does per slip: new slip, whole buffer
//                     handed over, check pass, real pass
//   BM_PlainInsert    the same header and line rows with prepared inserts
//
// Run by hand: bench_slipsave --benchmark_min_time=... (each benchmark saves
// 10,000 slips into a fresh sample company in a temporary folder).

#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include "BenchServer.h"
#include <QVariant>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kSlips = 10000;

const char *const kProducts[]
    = { "A0001", "A0002", "A0004", "A0005", "B0001", "B0002", "B0003", "B0004", "C0001", "C0002" };

// A fresh sample company, logged in as user 1.
struct Company {
    QTemporaryDir dir;
    Company()
    {
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        (void)UseBenchServer({ r.manageDbName(), QStringLiteral("FDK_SAMPLE01") });
        QString error, made;
        if (!dbschema::firstStart(&error, &made))
            qFatal("sample company: %s", qPrintable(error));
        DbLogin l;
        l.database = made;
        l.userCode = 1;
        r.setLogin(l);
    }
    ~Company() { TDbRegistry::instance().reset(); }
};

struct Driver {
    TqcomUrgDnpy bo;
    QStringList buf = QStringList(TqcomUrgDnpy::kSlotCount, QString());
    QString call(long ctrl, long sub, long row = 0, long field = 0)
    {
        QString e;
        long r = 0;
        bo.DoProc(ctrl, sub, row, field, buf, e, r);
        return e;
    }
    void set(int row, int code, const char *text)
    {
        const slip::Kind &k = TqcomUrgDnpy::kind();
        if (row < 0) {
            const int pos = k.headPositionOf(code);
            buf[pos] = QString::fromUtf8(text);
            call(1, 17, 0, pos + 1);
        } else {
            const int pos = k.linePositionOf(code);
            buf[k.lineSlot(row, pos)] = QString::fromUtf8(text);
            call(1, 18, row + 1, pos + 1);
        }
    }
};

// A slip of customer 000003 with ten lines of stock-managed products, typed through the engine.
QStringList templateSlip(Driver &d)
{
    d.bo.engine().setToday(20240415);
    d.call(6, 49);
    d.call(1, 273);
    d.set(-1, 1041, "000003");
    for (int row = 0; row < 10; ++row) {
        d.set(row, 20014, "1");
        d.set(row, 1013, kProducts[row]);
        d.set(row, 1087, QByteArray::number(row + 1).constData());
    }
    return d.buf;
}

void fail(benchmark::State &state, const QString &error)
{
    state.SkipWithError(qPrintable(error));
}

void BM_EngineSave(benchmark::State &state)
{
    Company company;
    Driver d;
    const QStringList slip = templateSlip(d);
    for (auto _ : state) {
        d.buf = slip;
        d.buf[0] = QStringLiteral("-1");
        d.buf[1] = QString();
        const QString e = d.call(3, 0);
        if (!e.isEmpty()) {
            fail(state, e);
            break;
        }
    }
    state.counters["slips"] = double(state.iterations());
}

void BM_EngineWindow(benchmark::State &state)
{
    Company company;
    Driver d;
    const QStringList slip = templateSlip(d);
    for (auto _ : state) {
        d.call(1, 273);
        d.buf = slip;
        d.buf[0] = QStringLiteral("-1");
        d.buf[1] = QString();
        QString e = d.call(2, 17);
        e += d.call(3, 128);
        e += d.call(3, 0);
        if (!e.isEmpty()) {
            fail(state, e);
            break;
        }
    }
}

// The rows the engine writes for the template slip, read back once, are
// inserted again under new numbers.
void BM_PlainInsert(benchmark::State &state)
{
    Company company;
    QStringList headValues;
    QVariantList head;
    QList<QVariantList> lines;
    QStringList headColumns, lineColumns;
    {
        Driver d;
        d.buf = templateSlip(d);
        const QString e = d.call(3, 0);
        if (!e.isEmpty()) {
            fail(state, e);
            return;
        }
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM UrgDnpy"));
        q.next();
        for (int i = 0; i < q.record().count(); ++i) {
            headColumns << q.record().fieldName(i);
            head << q.value(i);
        }
        q.exec(QStringLiteral("SELECT * FROM UrgDnpyMs ORDER BY iUrgMsNo"));
        while (q.next()) {
            QVariantList l;
            lineColumns.clear();
            for (int i = 0; i < q.record().count(); ++i) {
                lineColumns << q.record().fieldName(i);
                l << q.value(i);
            }
            lines << l;
        }
        d.call(6, 50);
    }
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    auto placeholders = [](int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    QSqlQuery insHead(db);
    insHead.prepare(QStringLiteral("INSERT INTO UrgDnpy (%1) VALUES (%2)")
                        .arg(headColumns.join(QStringLiteral(", ")), placeholders(headColumns.size())));
    QSqlQuery insLine(db);
    insLine.prepare(QStringLiteral("INSERT INTO UrgDnpyMs (%1) VALUES (%2)")
                        .arg(lineColumns.join(QStringLiteral(", ")), placeholders(lineColumns.size())));
    qint64 edp = 1000;
    for (auto _ : state) {
        ++edp;
        DbTransaction tx(db);
        head[0] = edp;
        head[1] = QString::number(edp);
        for (int i = 0; i < head.size(); ++i)
            insHead.bindValue(i, head.at(i));
        bool ok = insHead.exec();
        for (QVariantList &l : lines) {
            l[0] = edp;
            for (int i = 0; i < l.size(); ++i)
                insLine.bindValue(i, l.at(i));
            ok = ok && insLine.exec();
        }
        if (!ok || !tx.commit()) {
            fail(state, QStringLiteral("insert failed"));
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_PlainInsert)->Iterations(kSlips)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineSave)->Iterations(kSlips)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineWindow)->Iterations(kSlips)->Unit(benchmark::kMicrosecond);
