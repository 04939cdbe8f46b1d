// Saving sales slips of ten lines: through the slip engine, and the same rows
// written in the most direct form, one transaction per slip each.
//
//   BM_EngineSave     the real pass of a new slip (3 / 0): numbering, checks,
//                     stock of the ten lines, header and lines
//   BM_EngineWindow   what a window does per slip: new slip, whole buffer
//                     handed over, check pass, real pass
//   BM_PlainInsert    the same writes with prepared statements: both
//                     counters, the stock of the ten lines in one statement,
//                     the header, and the ten lines in one multi-row insert;
//                     on SQLite bound and stepped on the engine's own handle,
//                     on the server prepared on libpq's (BenchPlain.h)
//   BM_PlainWindow    the same, with the two reads a window makes before it
//                     saves: the number a new slip offers (the user's
//                     numbering setting, the counter, whether a slip has the
//                     next number; one statement) and whether the billing
//                     customer is billed up to the slip's billing day (the
//                     check pass's warning)
//
// Each side saves 1,000 slips, then 10,000, into a fresh sample company in a
// temporary folder (or on the server named by FDK_BENCH_PG), in alternating
// rounds (BenchPairs.h); each run ends by comparing what it wrote (slips,
// lines, counters, stock; all but the time stamps) with what the others
// wrote: a side that differs stops with an error (BenchSame.h).
//
// Run by hand: bench_slipsave.

#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/SlipCodes.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include "BenchPairs.h"
#include "BenchPlain.h"
#include "BenchSame.h"
#include "BenchServer.h"
#include "BenchSlipDriver.h"
#include <QVariant>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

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

using Driver = BenchSlipDriver<TqcomUrgDnpy>;

// A slip of customer 000003 with ten lines of stock-managed products, typed through the engine.
QStringList templateSlip(Driver &d)
{
    return d.typed("000003", 20014, kProducts);
}

void fail(benchmark::State &state, const QString &error)
{
    state.SkipWithError(qPrintable(error));
}

// What a benchmark's slips left in the company: slips, lines, counters and
// stock, all but the time stamps; the same for every side.
void checkWritten(benchmark::State &state, const char *side, int slips)
{
    QString error;
    const QSqlDatabase db = TDbRegistry::instance().current(&error);
    qint64 rows = 0;
    const QByteArray digest = benchsame::rowsDigest(db,
        { QStringLiteral("SELECT * FROM UrgDnpy ORDER BY iUrgEDPNo"),
            QStringLiteral("SELECT * FROM UrgDnpyMs ORDER BY iUrgEDPNo, iUrgMsNo"),
            QStringLiteral("SELECT * FROM Saiban ORDER BY iSaibanKb"),
            QStringLiteral(
                "SELECT * FROM SkbtsShhnZaiko ORDER BY iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize") },
        benchsame::isTimeStamp, &rows);
    state.counters["rows"] = double(rows);
    (void)benchsame::check(state, "slip save " + std::to_string(slips), side, digest);
}

void BM_EngineSave(benchmark::State &state, int slips)
{
    Company company;
    Driver d;
    const QStringList slip = templateSlip(d);
    for (auto _ : state) {
        for (int i = 0; i < slips; ++i) {
            d.buf = slip;
            d.buf[0] = QStringLiteral("-1");
            d.buf[1] = QString();
            const QString e = d.call(3, 0);
            if (!e.isEmpty()) {
                fail(state, e);
                return;
            }
        }
    }
    state.counters["slips"] = slips;
    checkWritten(state, "BM_EngineSave", slips);
}

void BM_EngineWindow(benchmark::State &state, int slips)
{
    Company company;
    Driver d;
    const QStringList slip = templateSlip(d);
    for (auto _ : state) {
        for (int i = 0; i < slips; ++i) {
            d.call(1, 273);
            d.buf = slip;
            d.buf[0] = QStringLiteral("-1");
            d.buf[1] = QString();
            QString e = d.call(2, 17);
            e += d.call(3, 128);
            e += d.call(3, 0);
            if (!e.isEmpty()) {
                fail(state, e);
                return;
            }
        }
    }
    state.counters["slips"] = slips;
    checkWritten(state, "BM_EngineWindow", slips);
}

// Stock rows by key (product, warehouse, attributes) with their quantity.
QMap<QString, QVariantList> stockRows(QSqlDatabase db)
{
    QMap<QString, QVariantList> rows;
    QSqlQuery q(db);
    q.exec(
        QStringLiteral("SELECT iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize, mZaikoSu FROM SkbtsShhnZaiko"));
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < 6; ++i)
            r << q.value(i);
        rows.insert(QStringList { r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                        r[4].toString() }
                        .join(QLatin1Char('\t')),
            r);
    }
    return rows;
}

// The writes of the engine's real pass of the template slip, read back once
// (and rolled back, so that the company starts as the engine's sides find
// it) and done again per slip: the slip-number and EDP counters moved on,
// the same stock moved, the header and the ten lines (one multi-row insert,
// as a careful hand-written program sends them) under the new numbers;
// prepared statements, one transaction per slip.
void BM_PlainInsert(benchmark::State &state, int slips, bool window)
{
    Company company;
    QVariantList head;
    QList<QVariantList> lines;
    QStringList headColumns, lineColumns;
    QList<QVariantList> stockMoves; // product, warehouse, kikk, color, size, quantity
    const slip::Kind &kind = TqcomUrgDnpy::kind();
    const slipcode::Counter *numbers = slipcode::counterOf(kind.settingsNo);
    {
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        Driver d;
        d.buf = templateSlip(d);
        DbTransaction undone(db);
        const QMap<QString, QVariantList> before = stockRows(db);
        const QString e = d.call(3, 0);
        if (!e.isEmpty()) {
            fail(state, e);
            return;
        }
        const QMap<QString, QVariantList> after = stockRows(db);
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            QVariantList move = it.value();
            // Whole quantities in this slip: the moves are integers.
            const qlonglong was = before.value(it.key(), { 0, 0, 0, 0, 0, 0 }).at(5).toLongLong();
            move[5] = move[5].toLongLong() - was;
            if (move[5].toLongLong() != 0)
                stockMoves << move;
        }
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
    auto column = [](const QStringList &columns, const char *name) {
        return int(columns.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QLatin1String(name)), QRegularExpression::CaseInsensitiveOption)));
    };
    const int headKey = column(headColumns, kind.keyColumn);
    const int headNumber = column(headColumns, numbers->numberColumn);
    const int lineKey = column(lineColumns, kind.keyColumn);
    const auto columnOf = [&](int code) {
        const int pos = kind.headPositionOf(code);
        for (int i = 0; i < kind.headColumnCount; ++i) {
            if (kind.headColumns[i].pos == pos)
                return column(headColumns, kind.headColumns[i].name);
        }
        return -1;
    };
    const int headBilling = columnOf(1187), headBillingDay = columnOf(2008);
    const int headDate = column(headColumns, "iUrgDnpyDay");
    if (headKey < 0 || headNumber < 0 || lineKey < 0 || stockMoves.isEmpty() || headBilling < 0
        || headBillingDay < 0 || headDate < 0) {
        fail(state, QStringLiteral("template slip not as expected"));
        return;
    }
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    auto placeholders = [](int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    auto rows = [&](int n, int columns) {
        return QStringList(n, u'(' + placeholders(columns) + u')').join(QStringLiteral(", "));
    };
    benchplain::Statement counter(db,
        QStringLiteral("UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb = ? RETURNING iLstNo"));
    // Every stock move of the slip in one statement (one row a key).
    benchplain::Statement stock(db,
        QStringLiteral("INSERT INTO SkbtsShhnZaiko (iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize, "
                       "mZaikoSu) VALUES %1 "
                       "ON CONFLICT (iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize) "
                       "DO UPDATE SET mZaikoSu = SkbtsShhnZaiko.mZaikoSu + excluded.mZaikoSu")
            .arg(rows(int(stockMoves.size()), 6)));
    benchplain::Statement insHead(db,
        QStringLiteral("INSERT INTO UrgDnpy (%1) VALUES (%2)")
            .arg(headColumns.join(QStringLiteral(", ")), placeholders(int(headColumns.size()))));
    benchplain::Statement insLines(db,
        QStringLiteral("INSERT INTO UrgDnpyMs (%1) VALUES %2")
            .arg(lineColumns.join(QStringLiteral(", ")), rows(int(lines.size()), int(lineColumns.size()))));
    // The window's reads: the offered number (the next number's text as
    // slipcode::numberText pads it) and the billing check.
    const int width = int(slipcode::numberText(0).size());
    qint64 past = 1;
    for (int i = 0; i < width; ++i)
        past *= 10;
    benchplain::Statement offer(db,
        QStringLiteral("SELECT (SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ? AND "
                       "iSlotNo = 2), s.iLstNo, CASE WHEN EXISTS (SELECT 1 FROM UrgDnpy WHERE %1 = "
                       "substr(CAST(s.iLstNo + %2 AS TEXT), 2)) THEN 1 ELSE 0 END FROM Saiban s WHERE "
                       "s.iSaibanKb = ?")
            .arg(QLatin1String(numbers->numberColumn))
            .arg(past + 1));
    benchplain::Statement billed(
        db, QStringLiteral("SELECT 1 FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay >= ?"));
    // The billing day, or the slip date on a slip without one (as the check pass).
    const qlonglong billingDay = head.at(headBillingDay).toLongLong() != 0
        ? head.at(headBillingDay).toLongLong()
        : head.at(headDate).toLongLong();
    if (!counter.ok() || !stock.ok() || !insHead.ok() || !insLines.ok() || !offer.ok() || !billed.ok()) {
        fail(state, QStringLiteral("prepare failed"));
        return;
    }
    auto next = [&](int counterKind, qlonglong *value) {
        counter.bind(0, counterKind);
        return counter.execValue(value);
    };
    for (auto _ : state) {
        for (int i = 0; i < slips; ++i) {
            if (window) {
                int read = 0;
                offer.bind(0, TDbRegistry::instance().login().userCode);
                offer.bind(1, kind.settingsNo);
                offer.bind(2, numbers->counterKind);
                bool ok = offer.execRows(3, [&](const qlonglong *) { ++read; });
                billed.bind(0, head.at(headBilling));
                billed.bind(1, billingDay);
                ok = ok && billed.execRows(1, [](const qlonglong *) {});
                if (!ok || read != 1) {
                    fail(state, QStringLiteral("window reads failed"));
                    return;
                }
            }
            DbTransaction tx(db);
            qlonglong number = 0, edp = 0;
            bool ok = next(numbers->counterKind, &number) && next(kind.edpCounter, &edp);
            int at = 0;
            for (const QVariantList &m : std::as_const(stockMoves)) {
                for (const QVariant &v : m)
                    stock.bind(at++, v);
            }
            ok = ok && stock.exec();
            head[headKey] = edp;
            head[headNumber] = QString::number(number).rightJustified(6, QLatin1Char('0'));
            for (int c = 0; c < head.size(); ++c)
                insHead.bind(c, head.at(c));
            ok = ok && insHead.exec();
            at = 0;
            for (QVariantList &l : lines) {
                l[lineKey] = edp;
                for (const QVariant &v : std::as_const(l))
                    insLines.bind(at++, v);
            }
            ok = ok && insLines.exec();
            if (!ok || !tx.commit()) {
                fail(state, QStringLiteral("insert failed"));
                return;
            }
        }
    }
    state.counters["slips"] = slips;
    checkWritten(state, window ? "BM_PlainWindow" : "BM_PlainInsert", slips);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::vector<BenchPairFn>> groups;
    for (int n : { 1000, 10000 }) {
        const std::string size = "_" + std::to_string(n / 1000) + "k";
        groups.push_back({ { "BM_EngineSave" + size, "BM_PlainInsert" + size,
                               [n](benchmark::State &st) { BM_EngineSave(st, n); },
                               [n](benchmark::State &st) { BM_PlainInsert(st, n, false); } },
            { "BM_EngineWindow" + size, "BM_PlainWindow" + size,
                [n](benchmark::State &st) { BM_EngineWindow(st, n); },
                [n](benchmark::State &st) { BM_PlainInsert(st, n, true); } } });
    }
    return RunBenchGroups(argc, argv, groups);
}
