// The order's work that grows with the data, each beside its plain baseline
// in the same run (BenchPairs.h: alternating rounds, medians):
//
//   keyset_next_<N> / plain_day_<N>   2,000 moves to the next order in date
//       order through slipnav::Navigator, one after the other from the
//       middle, against 2,000 plain statements of the next order after the
//       one before by (day, number, key) on the same index; both sides
//       compare the orders they visited; N = 10,000 and 100,000 orders.
//       Flat: the ratios and the times of both N stay alike.
//   sales_from_order / plain_writes   200 sales slips of 20 lines, each line
//       taken from one line of a 20-line order, saved by the sales object's
//       real pass (3 / 0), against the same writes done with plain prepared
//       statements: both counters moved on, the header and the 20 lines
//       (one multi-row insert) inserted, the stock of the stock-managed
//       products moved, the 20 order lines drawn on and the order's state
//       renewed (the stock and the draws one statement each, the writes
//       on SQLite bound on the engine's own handle, on the server prepared
//       on libpq's: BenchPlain.h), one
//       transaction per slip. Each round of either side ends by comparing what it wrote
//       (its slips and lines but their numbers and time stamps, what it drew
//       on the order, the order's state, the stock and the counters it
//       moved) with the other side's: a side that differs stops with an
//       error (BenchSame.h).
//
// Every group is registered before the run (BenchPairs.h), so that a filter
// may pick any benchmark alone and the JSON output holds every group.
//
// Run by hand: bench_d020 (FDK_BENCH_ROUNDS rounds, 5 by default); on the
// server of FDK_BENCH_PG when it is set (BenchServer.h).

#include "daily/SlipNav.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/SlipCodes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include "BenchPairs.h"
#include "BenchPlain.h"
#include "BenchSame.h"
#include "BenchServer.h"
#include "BenchSlipDriver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace
{

constexpr int kMoves = 2000;
constexpr int kSaves = 200;
constexpr int kLines = 20;
// The order the sales slips are taken from: far above the generated ones.
constexpr qlonglong kOrder = 900000;

const char *const kProducts[]
    = { "A0001", "A0002", "A0004", "A0005", "B0001", "B0002", "B0003", "B0004", "C0001", "C0002" };

std::unique_ptr<QTemporaryDir> folder;
long stored = 0;

QSqlDatabase current()
{
    QString error;
    return TDbRegistry::instance().current(&error);
}

void mustExec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
}

// The orders 1 .. n: about a hundred a day, numbered apart from the counter's.
void growTo(long n)
{
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        OpenSampleCompany(folder->filePath(QStringLiteral("data")));
    }
    if (n <= stored)
        return;
    QSqlQuery q(current());
    mustExec(q,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, iJchJoutai) "
                       "SELECT i, 'J' || substr(CAST(1000000 + i AS TEXT), 2), "
                       "20200101 + (i / 100) % 28 + (i / 2800) % 12 * 100 + i / 33600 * 10000, 1, 1 FROM n")
            .arg(stored + 1)
            .arg(n));
    AnalyzeOnServer(current());
    stored = n;
}

// The orders a run of moves visited, in order, compared between the sides.
void checkVisited(benchmark::State &state, long n, const char *side, const QList<qlonglong> &visited)
{
    QByteArray keys;
    for (qlonglong edp : visited)
        keys += QByteArray::number(edp) + '\n';
    (void)benchsame::check(state, "order navigation " + std::to_string(n), side, keys);
}

void moves(benchmark::State &state, long n)
{
    growTo(n);
    slipnav::Navigator nav(TqcomJchDnpy::kind());
    nav.setOrder(slipnav::Order::Date);
    QString err;
    slipnav::Key key;
    if (nav.fetch(slipnav::Dir::Pos, slipnav::Key { n / 2, QString(), -1 }, &key, &err) != 1) {
        state.SkipWithError("no order");
        return;
    }
    QList<qlonglong> visited;
    visited.reserve(kMoves);
    for (auto _ : state) {
        visited.clear();
        slipnav::Key at = key, to;
        for (int i = 0; i < kMoves; ++i) {
            if (nav.fetch(slipnav::Dir::Next, at, &to, &err) != 1) {
                state.SkipWithError("no order");
                return;
            }
            at = to;
            visited << at.edp;
        }
    }
    checkVisited(state, n, "keyset_next", visited);
}

// The same moves in their plainest form: from the middle order on, the next
// order by (day, number, key) after the one before, one indexed statement a
// move prepared once.
void plainByDay(benchmark::State &state, long n)
{
    growTo(n);
    QSqlDatabase db = current();
    QSqlQuery day(db);
    day.prepare(QStringLiteral("SELECT iJchDnpyDay, cJchDnpyNo, iJchEDPNo FROM JchDnpy WHERE iJchEDPNo = ?"));
    day.addBindValue(qlonglong(n / 2));
    if (!day.exec() || !day.next()) {
        state.SkipWithError("no order");
        return;
    }
    const QVariant fromDay = day.value(0), fromNo = day.value(1), fromEdp = day.value(2);
    day.finish(); // no read lock held across the moves, as the navigator holds none
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iJchDnpyDay, cJchDnpyNo, iJchEDPNo FROM JchDnpy "
                             "WHERE (iJchDnpyDay, cJchDnpyNo, iJchEDPNo) > (?, ?, ?) "
                             "ORDER BY iJchDnpyDay, cJchDnpyNo, iJchEDPNo LIMIT 1"));
    QList<qlonglong> visited;
    visited.reserve(kMoves);
    for (auto _ : state) {
        visited.clear();
        QVariant atDay = fromDay, atNo = fromNo, atEdp = fromEdp;
        for (int i = 0; i < kMoves; ++i) {
            q.bindValue(0, atDay);
            q.bindValue(1, atNo);
            q.bindValue(2, atEdp);
            if (!q.exec() || !q.next()) {
                state.SkipWithError("no order");
                return;
            }
            atDay = q.value(0);
            atNo = q.value(1);
            atEdp = q.value(2);
            visited << atEdp.toLongLong();
            q.finish();
        }
    }
    checkVisited(state, n, "plain_day", visited);
}

// --- a sales slip taken from an order

using Sales = BenchSlipDriver<TqcomUrgDnpy>;

// The order of 20 lines, each of a million, so that every round can draw on it.
void makeOrder()
{
    static bool made = false;
    if (made)
        return;
    QSqlQuery q(current());
    mustExec(q,
        QStringLiteral("INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, iJchJoutai, "
                       "iMsGyouSu) VALUES (%1, 'BENCH', 20240401, 1, 1, %2)")
            .arg(kOrder)
            .arg(kLines));
    q.prepare(QStringLiteral(
        "INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, mSry, "
        "mJchZanSry) SELECT ?, ?, 1, iShhnEDPNo, 1000000, 1000000 FROM Shhn WHERE cShhnCd = ?"));
    for (int row = 0; row < kLines; ++row) {
        q.bindValue(0, kOrder);
        q.bindValue(1, row + 1);
        q.bindValue(2, QString::fromLatin1(kProducts[row % 10]));
        if (!q.exec() || q.numRowsAffected() != 1)
            qFatal("order line %d: %s", row + 1, qPrintable(q.lastError().text()));
    }
    made = true;
}

// A sales slip of customer 000003 with a line of 1 for every order line, linked to it.
QStringList typed(Sales &s)
{
    const slip::Kind &k = TqcomUrgDnpy::kind();
    s.bo.engine().setToday(20240415);
    s.call(6, 49);
    s.call(1, 273);
    s.set(-1, 1041, "000003");
    for (int row = 0; row < kLines; ++row) {
        s.set(row, 20014, "1");
        s.set(row, 1013, kProducts[row % 10]);
        s.set(row, 1087, "1");
        s.buf[k.lineSlot(row, 4)] = QString::number(kOrder);
        s.buf[k.lineSlot(row, k.linePositionOf(19045))] = QString::number(row + 1);
    }
    return s.buf;
}

// What a round is about to change: its slips, what it draws on the order,
// the order's state, the stock and the counters.
benchsame::SlipRound roundStart()
{
    return benchsame::SlipRound(current(), QStringLiteral("UrgDnpy"), QStringLiteral("UrgDnpyMs"),
        QStringLiteral("iUrgEDPNo"), QStringLiteral("cUrgDnpyNo"),
        { { QStringLiteral("SELECT iJchEDPNo, iJchMsNo, * FROM JchDnpyMs WHERE iJchEDPNo = %1").arg(kOrder), 2,
              { QStringLiteral("mUrgZumiSry"), QStringLiteral("mJchZanSry") } },
            { QStringLiteral("SELECT iJchEDPNo, * FROM JchDnpy WHERE iJchEDPNo = %1").arg(kOrder), 1, {} },
            { QStringLiteral(
                  "SELECT iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize, mZaikoSu FROM SkbtsShhnZaiko"),
                5, { QStringLiteral("mZaikoSu") } },
            benchsame::countersMoved() });
}

struct Rows;
Rows &templateRows();

void salesSave(benchmark::State &state)
{
    // The template's save first: the first save moves the key counter past
    // the stored slips, which must not fall into either side's round.
    (void)templateRows();
    Sales s;
    const QStringList slip = typed(s);
    const benchsame::SlipRound start = roundStart();
    for (auto _ : state) {
        for (int i = 0; i < kSaves; ++i) {
            s.buf = slip;
            s.buf[0] = QStringLiteral("-1");
            s.buf[1] = QString();
            const QString err = s.call(3, 0);
            if (!err.isEmpty()) {
                state.SkipWithError(qPrintable(err));
                return;
            }
        }
    }
    start.check(state, "sales slip from an order", "sales_from_order");
}

// The rows of one sales slip as the object's real pass stores them, read
// back once, and the stock it moves; the plain side writes them again.
struct Rows {
    QStringList headColumns, lineColumns;
    QVariantList head;
    QList<QVariantList> lines;
    int headKey = -1, headNumber = -1, lineKey = -1;
    // Product, warehouse and the quantity the slip takes from it: netted, one write each.
    QList<std::tuple<qlonglong, qlonglong, QVariant>> stock;
};

Rows &templateRows()
{
    static Rows rows;
    if (!rows.head.isEmpty())
        return rows;
    makeOrder();
    Sales s;
    s.buf = typed(s);
    if (!s.call(3, 0).isEmpty())
        qFatal("template slip not saved");
    const qlonglong edp = s.buf.at(0).trimmed().toLongLong();
    QSqlQuery q(current());
    q.prepare(QStringLiteral("SELECT * FROM UrgDnpy WHERE iUrgEDPNo = ?"));
    q.addBindValue(edp);
    if (!q.exec() || !q.next())
        qFatal("template slip not read");
    for (int i = 0; i < q.record().count(); ++i) {
        rows.headColumns << q.record().fieldName(i).toLower();
        rows.head << q.value(i);
    }
    q.prepare(QStringLiteral("SELECT * FROM UrgDnpyMs WHERE iUrgEDPNo = ? ORDER BY iUrgMsNo"));
    q.addBindValue(edp);
    if (!q.exec())
        qFatal("template lines not read");
    while (q.next()) {
        QVariantList l;
        rows.lineColumns.clear();
        for (int i = 0; i < q.record().count(); ++i) {
            rows.lineColumns << q.record().fieldName(i).toLower();
            l << q.value(i);
        }
        rows.lines << l;
    }
    rows.headKey = int(rows.headColumns.indexOf(QStringLiteral("iurgedpno")));
    rows.headNumber = int(rows.headColumns.indexOf(QStringLiteral("curgdnpyno")));
    rows.lineKey = int(rows.lineColumns.indexOf(QStringLiteral("iurgedpno")));
    q.prepare(QStringLiteral("SELECT m.iShhnEDPNo, m.iSoukoEDPNo, sum(m.mSry) FROM UrgDnpyMs m JOIN Shhn s ON "
                             "s.iShhnEDPNo = m.iShhnEDPNo WHERE m.iUrgEDPNo = ? AND s.iZaikoKnrUm <> 0 AND "
                             "m.iSoukoEDPNo <> 0 GROUP BY m.iShhnEDPNo, m.iSoukoEDPNo"));
    q.addBindValue(edp);
    if (!q.exec())
        qFatal("template stock not read");
    while (q.next())
        rows.stock.append({ q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2) });
    return rows;
}

void plainWrites(benchmark::State &state)
{
    Rows &r = templateRows();
    const slipcode::Counter *numbers = slipcode::counterOf(TqcomUrgDnpy::kind().settingsNo);
    QSqlDatabase db = current();
    auto placeholders = [](int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    benchplain::Statement counter(db,
        QStringLiteral("UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb = ? RETURNING iLstNo"));
    benchplain::Statement insHead(db,
        QStringLiteral("INSERT INTO UrgDnpy (%1) VALUES (%2)")
            .arg(r.headColumns.join(QStringLiteral(", ")), placeholders(r.headColumns.size())));
    // The lines in one multi-row insert, as a careful hand-written program sends them.
    const QStringList lineRows(r.lines.size(), u'(' + placeholders(r.lineColumns.size()) + u')');
    benchplain::Statement insLines(db,
        QStringLiteral("INSERT INTO UrgDnpyMs (%1) VALUES %2")
            .arg(r.lineColumns.join(QStringLiteral(", ")), lineRows.join(QStringLiteral(", "))));
    // The stock of every product of the slip moved in one statement.
    QStringList moved, which;
    for (qsizetype i = 0; i < r.stock.size(); ++i) {
        moved << QStringLiteral("WHEN iShhnEDPNo = ? AND iSoukoEDPNo = ? THEN CAST(? AS NUMERIC(19, 4))");
        which << QStringLiteral("(iShhnEDPNo = ? AND iSoukoEDPNo = ?)");
    }
    benchplain::Statement stock(db,
        QStringLiteral("UPDATE SkbtsShhnZaiko SET mZaikoSu = mZaikoSu - CASE %1 END "
                       "WHERE cKikk = '' AND cColor = '' AND cSize = '' AND (%2)")
            .arg(moved.join(u' '), which.join(QStringLiteral(" OR "))));
    // Every line of the order drawn on in one statement.
    benchplain::Statement draw(db,
        QStringLiteral("UPDATE JchDnpyMs SET mUrgZumiSry = mUrgZumiSry + 1, mJchZanSry = mJchZanSry - 1 "
                       "WHERE iJchEDPNo = ? AND iJchMsNo IN (%1)")
            .arg(placeholders(kLines)));
    // The order's lines read once (each sales line's product and bounds are
    // checked against them), the lines' shipped marks and the header's state
    // and mark renewed.
    benchplain::Statement orderLines(db,
        QStringLiteral("SELECT iJchMsNo, iShhnEDPNo, mSry, mUrgZumiSry FROM JchDnpyMs WHERE iJchEDPNo = ?"));
    benchplain::Statement marks(db,
        QStringLiteral("UPDATE JchDnpyMs SET iHssZumi = CASE WHEN mUrgZumiSry <> 0 AND mJchZanSry = 0 "
                       "THEN 1 ELSE 0 END WHERE iJchEDPNo = ?"));
    benchplain::Statement state2(
        db, QStringLiteral("UPDATE JchDnpy SET iJchJoutai = 2, iRnkSkKb = 1, iHssZumi = 0 WHERE iJchEDPNo = ?"));
    auto next = [&](int kind, qlonglong *value) {
        counter.bind(0, kind);
        return counter.execValue(value);
    };
    const benchsame::SlipRound start = roundStart();
    for (auto _ : state) {
        for (int i = 0; i < kSaves; ++i) {
            DbTransaction tx(db);
            qlonglong number = 0, edp = 0;
            bool ok = next(numbers->counterKind, &number) && next(TqcomUrgDnpy::kind().edpCounter, &edp);
            r.head[r.headKey] = edp;
            r.head[r.headNumber] = QString::number(number).rightJustified(6, QLatin1Char('0'));
            int at = 0;
            for (const auto &[product, warehouse, quantity] : std::as_const(r.stock)) {
                stock.bind(at++, product);
                stock.bind(at++, warehouse);
                stock.bind(at++, quantity);
            }
            for (const auto &[product, warehouse, quantity] : std::as_const(r.stock)) {
                stock.bind(at++, product);
                stock.bind(at++, warehouse);
            }
            ok = ok && stock.exec();
            orderLines.bind(0, kOrder);
            qlonglong products = 0;
            ok = ok && orderLines.execRows(2, [&products](const qlonglong *v) { products += v[1]; });
            benchmark::DoNotOptimize(products);
            draw.bind(0, kOrder);
            for (int row = 1; row <= kLines; ++row)
                draw.bind(row, row);
            ok = ok && draw.exec();
            marks.bind(0, kOrder);
            ok = ok && marks.exec();
            state2.bind(0, kOrder);
            ok = ok && state2.exec();
            for (int c = 0; c < r.head.size(); ++c)
                insHead.bind(c, r.head.at(c));
            ok = ok && insHead.exec();
            at = 0;
            for (QVariantList &l : r.lines) {
                l[r.lineKey] = edp;
                for (int c = 0; c < l.size(); ++c)
                    insLines.bind(at++, l.at(c));
            }
            ok = ok && insLines.exec();
            if (!ok || !tx.commit()) {
                state.SkipWithError("write failed");
                return;
            }
        }
    }
    start.check(state, "sales slip from an order", "plain_writes");
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::vector<BenchPairFn>> groups;
    for (long n : { 10000L, 100000L }) {
        const std::string s = std::to_string(n / 1000) + "k";
        std::vector<BenchPairFn> pairs = {
            { "keyset_next_" + s, "plain_day_" + s, [n](benchmark::State &st) { moves(st, n); },
                [n](benchmark::State &st) { plainByDay(st, n); } },
        };
        if (n == 100000)
            pairs.push_back({ "sales_from_order", "plain_writes",
                [](benchmark::State &st) {
                    growTo(100000);
                    salesSave(st);
                },
                [](benchmark::State &st) {
                    growTo(100000);
                    plainWrites(st);
                } });
        groups.push_back(pairs);
    }
    const int result = RunBenchGroups(argc, argv, groups);
    TDbRegistry::instance().reset();
    folder.reset();
    return result;
}
