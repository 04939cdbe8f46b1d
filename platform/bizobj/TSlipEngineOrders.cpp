// The slip engine: orders' open quantities and backlog states.
//
// An order line's delivered quantity is the sum of the quantities of the
// lines that name it (order EDP number and order line number), and its open
// quantity what is ordered and not delivered. Both are written only here: a
// carrying slip's save draws on them, its change or delete gives back, all
// in the slip's own transaction. The draw is a conditional update of each
// order line (many lines a statement), so two saves against one order never
// take more than ordered: each locks the order's header first (in EDP order,
// as the order's own save does), and the later one finds the line drawn and
// is refused.

#include "platform/bizobj/TSlipEngineImpl.h"

#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace slip;

namespace
{

QString ordLatin(const char *s)
{
    return QString::fromLatin1(s);
}

QString ordColumn(const Column *cols, int count, int pos)
{
    for (int i = 0; i < count; ++i) {
        if (cols[i].pos == pos)
            return ordLatin(cols[i].name);
    }
    return QString();
}

// The statement that renews an order's state from its lines, binding the
// values of the states cancelled, open, partly and wholly carried, of the
// destination sales, the stamp and the order's EDP number. A cancelled
// order stays cancelled. The order's shipped mark follows: set while
// something was delivered and nothing is open.
QString renewSql(const Kind &o)
{
    const Rules &r = o.rulesOf();
    const QString head = ordLatin(o.headTable), lines = ordLatin(o.lineTable), key = ordLatin(o.keyColumn);
    const QString state
        = ordColumn(o.headColumns, o.headColumnCount, o.headPositionOf(r.backlogItems().state));
    const QString dest
        = ordColumn(o.headColumns, o.headColumnCount, o.headPositionOf(r.backlogItems().destination));
    const QString stamp = ordColumn(o.headColumns, o.headColumnCount, o.headPositionOf(1008));
    const QString delivered
        = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(r.openItems().delivered));
    const QString open = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(r.openItems().open));
    if (state.isEmpty() || dest.isEmpty() || stamp.isEmpty() || delivered.isEmpty() || open.isEmpty())
        return QString();
    const QString any = QStringLiteral("EXISTS (SELECT 1 FROM %1 m WHERE m.%2 = %3.%2 AND m.%4 <> 0)");
    const QString anyDelivered = any.arg(lines, key, head, delivered);
    const QString anyOpen = any.arg(lines, key, head, open);
    const QString shipped = r.backlogItems().shipped > 0
        ? ordColumn(o.headColumns, o.headColumnCount, o.headPositionOf(r.backlogItems().shipped))
        : QString();
    const QString mark = shipped.isEmpty()
        ? QString()
        : QStringLiteral(", %1 = CASE WHEN %2 AND NOT %3 THEN 1 ELSE 0 END").arg(shipped, anyDelivered, anyOpen);
    return QStringLiteral(
        "UPDATE %1 SET %2 = CASE WHEN %2 = ? THEN %2 WHEN NOT %3 THEN ? WHEN %4 THEN ? ELSE ? "
        "END, %5 = CASE WHEN %3 THEN ? ELSE %5 END, %6 = ?%7 WHERE %8 = ?")
        .arg(head, state, anyDelivered, anyOpen, dest, stamp, mark, key);
}

// The statement that renews the shipped marks of an order's lines (a line
// delivered in full), binding the order's EDP number; empty when the kind
// keeps no mark.
QString renewMarksSql(const Kind &o)
{
    const Rules &r = o.rulesOf();
    if (r.openItems().shipped <= 0)
        return QString();
    const QString shipped
        = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(r.openItems().shipped));
    const QString delivered
        = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(r.openItems().delivered));
    const QString open = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(r.openItems().open));
    if (shipped.isEmpty() || delivered.isEmpty() || open.isEmpty())
        return QString();
    return QStringLiteral("UPDATE %1 SET %2 = CASE WHEN %3 <> 0 AND %4 = 0 THEN 1 ELSE 0 END WHERE %5 = ?")
        .arg(ordLatin(o.lineTable), shipped, delivered, open, ordLatin(o.keyColumn));
}

} // namespace

void TSlipEngine::Impl::makeOrderSql()
{
    const QString forUpdate = SqlDialect::forConnection(db).forUpdate();
    if (ownBacklog()) {
        sql.renewOrder = renewSql(k);
        sql.renewMarks = renewMarksSql(k);
        sql.storedBacklog
            = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                  .arg(ordLatin(k.lineNoColumn), lineColumnName(l.delivered), lineColumnName(l.product),
                      lineColumnName(l.qty), ordLatin(k.lineTable), ordLatin(k.keyColumn));
    }
    if (!orderKind)
        return;
    const Kind &o = *orderKind;
    const Rules::OrderRef ref = rules.orderRef();
    sql.carriedLines
        = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
              .arg(lineColumnName(ref.edpLinePos), lineColumnName(ref.lineNoPos), lineColumnName(l.qty),
                  lineColumnName(l.kind), ordLatin(k.lineTable), ordLatin(k.keyColumn));
    const QString head = ordLatin(o.headTable), lines = ordLatin(o.lineTable), key = ordLatin(o.keyColumn);
    const QString lineNo = ordLatin(o.lineNoColumn);
    const Rules &r = o.rulesOf();
    const QString qty = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(1087));
    const QString delivered
        = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(r.openItems().delivered));
    const QString open = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(r.openItems().open));
    sql.lockOrder = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?%3").arg(key, head, forUpdate);
    // The draws of many order lines in one statement: the values (order EDP
    // number, line number, change) take the place of %1. What is delivered
    // stays between zero and the ordered quantity, whatever its sign; a line
    // the bounds keep unchanged is missing from the rows returned. Rounded
    // to the four places of the money type (SQLite adds REALs).
    sql.drawOrder = QStringLiteral("WITH d (edp, no, chg) AS (VALUES %1) "
                                   "UPDATE %2 SET %3 = round(%3 + d.chg, 4), %4 = round(%5 - %3 - d.chg, 4) "
                                   "FROM d WHERE %2.%6 = d.edp AND %2.%7 = d.no AND CASE WHEN %5 >= 0 "
                                   "THEN round(%3 + d.chg, 4) BETWEEN 0 AND %5 "
                                   "ELSE round(%3 + d.chg, 4) BETWEEN %5 AND 0 END RETURNING %2.%6, %2.%7")
                        .arg(QStringLiteral("%1"), lines, delivered, open, qty, key, lineNo);
    drawTexts.clear();
    const QString product = ordColumn(o.lineColumns, o.lineColumnCount, o.linePositionOf(1013));
    sql.orderLines = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                         .arg(lineNo, product, qty, delivered, lines, key);
    sql.renewOrder = renewSql(o);
    sql.renewMarks = renewMarksSql(o);
}

bool TSlipEngine::Impl::renewBacklog(const QString &text, qint64 orderEdp, const QString &stamp)
{
    const Kind &o = orderKind && !ownBacklog() ? *orderKind : k;
    const Rules::BacklogItems b = o.rulesOf().backlogItems();
    if (text.isEmpty() || b.state == 0)
        return true;
    // The lines' marks first: the header's state and mark read the lines.
    QList<QVariantList> none;
    if (!sql.renewMarks.isEmpty() && !runReturning(sql.renewMarks, { orderEdp }, &none))
        return false;
    return runReturning(text,
        { valueOfWork(b.state, 4), valueOfWork(b.state, 1), valueOfWork(b.state, 2), valueOfWork(b.state, 3),
            valueOfWork(b.destination, 1), stamp, orderEdp },
        &none);
}

bool TSlipEngine::Impl::orderDraws(qint64 edp, bool oldLines, bool newLines, OrderDraws *out)
{
    const Rules::OrderRef ref = rules.orderRef();
    auto carries = [](LineRole role) { return role == LineRole::Product || role == LineRole::Return; };
    if (oldLines) {
        QSqlQuery &q = stmt(sql.carriedLines);
        if (!run(q, { edp }))
            return false;
        while (q.next()) {
            const OrderLineKey key { q.value(0).toLongLong(), q.value(1).toInt() };
            const LineRole role = k.roleOf(work(k.lineKindItem, q.value(3).toString()));
            if (key.first > 0 && key.second > 0 && carries(role))
                out->delta[key] -= slipmath::units(_CDecimal(dbvalue::toText(q.value(2))));
        }
        q.finish();
    }
    if (newLines) {
        for (int row = 0, n = lineCount(); row < n; ++row) {
            const OrderLineKey key { line(row, ref.edpLinePos).trimmed().toLongLong(),
                line(row, ref.lineNoPos).trimmed().toInt() };
            if (key.first <= 0 || key.second <= 0 || !carries(roleOf(row)))
                continue;
            out->delta[key] += slipmath::units(lineValue(row, l.qty));
            out->rows.append({ key, row });
        }
    }
    return true;
}

int TSlipEngine::Impl::firstRowOf(const OrderDraws &d, const OrderLineKey &key)
{
    for (const auto &[k2, row] : d.rows) {
        if (k2 == key)
            return row;
    }
    return -1;
}

bool TSlipEngine::Impl::checkDraws(const OrderDraws &d, bool lock, QSet<qint64> *touched)
{
    const Rules::OrderRef ref = rules.orderRef();
    // Headers first, in EDP order: the order's own save locks its header too.
    QList<qint64> orders;
    for (auto it = d.delta.constBegin(); it != d.delta.constEnd(); ++it) {
        if (orders.isEmpty() || orders.last() != it.key().first)
            orders.append(it.key().first);
    }
    struct Stored {
        qint64 product;
        qint64 qty; // in ten-thousandths
        qint64 delivered;
    };
    QHash<qint64, QHash<int, Stored>> stored;
    QList<QVariantList> rows;
    for (qint64 order : std::as_const(orders)) {
        const bool locks = lock && !SqlDialect::forConnection(db).forUpdate().isEmpty();
        if (locks && !runReturning(sql.lockOrder, { order }, &rows))
            return false;
        if (!runReturning(sql.orderLines, { order }, &rows))
            return false;
        QHash<int, Stored> &lines = stored[order];
        for (const QVariantList &v : std::as_const(rows)) {
            lines.insert(v.at(0).toInt(),
                Stored { v.at(1).toLongLong(), slipmath::units(_CDecimal(dbvalue::toText(v.at(2)))),
                    slipmath::units(_CDecimal(dbvalue::toText(v.at(3)))) });
        }
    }

    // Each new line names an order line that exists and takes its product.
    for (const auto &[key, row] : d.rows) {
        const QHash<int, Stored> &lines = stored[key.first];
        const auto ol = lines.constFind(key.second);
        if (ol == lines.constEnd()) {
            addMsg(row + 1, ref.lineNoPos, "E_JCH_NOTFOUND", true);
            continue;
        }
        Product p;
        if (!product(line(row, l.product).trimmed(), &p))
            return false;
        if (!p.found || p.edp != ol->product)
            addMsg(row + 1, l.product, "E_JCH_SHHN_DIFF", true);
    }
    // What is delivered stays between zero and the ordered quantity, whatever its sign.
    for (auto it = d.delta.constBegin(); it != d.delta.constEnd(); ++it) {
        if (it.value() == 0)
            continue;
        const QHash<int, Stored> &lines = stored[it.key().first];
        const auto ol = lines.constFind(it.key().second);
        if (ol == lines.constEnd())
            continue; // a vanished line gives back to nobody; a new draw on it is refused above
        const qint64 after = ol->delivered + it.value();
        const bool within = ol->qty >= 0 ? after >= 0 && after <= ol->qty : after <= 0 && after >= ol->qty;
        if (!within) {
            const int row = firstRowOf(d, it.key());
            addMsg(row + 1, row >= 0 ? l.qty : -1, "E_JCHZAN_OVER", true);
        } else if (touched) {
            touched->insert(it.key().first);
        }
    }
    return true;
}

bool TSlipEngine::Impl::checkOrders(bool isNew)
{
    if (!orderKind || l.qty < 0)
        return true;
    OrderDraws d;
    return orderDraws(isNew ? 0 : head(h.edp).trimmed().toLongLong(), !isNew, true, &d)
        && (d.delta.isEmpty() || checkDraws(d, false, nullptr));
}

bool TSlipEngine::Impl::drawOrders(qint64 edp, bool oldLines, bool newLines, const QString &stamp)
{
    if (!orderKind || l.qty < 0)
        return true;
    OrderDraws d;
    if (!orderDraws(edp, oldLines, newLines, &d))
        return false;
    if (d.delta.isEmpty())
        return true;
    QSet<qint64> touched;
    if (!checkDraws(d, true, &touched))
        return false;
    if (hasError())
        return true;
    // The checks ran on what this transaction sees; the draw itself keeps
    // to the bounds all the same. Up to kDrawRows order lines a statement,
    // in their order (the map's); the first line not drawn is refused.
    QList<QMap<OrderLineKey, qint64>::const_iterator> draws;
    for (auto it = d.delta.constBegin(); it != d.delta.constEnd(); ++it) {
        if (it.value() != 0 && touched.contains(it.key().first))
            draws.append(it);
    }
    QSet<OrderLineKey> drawn;
    for (qsizetype from = 0; from < draws.size(); from += kDrawRows) {
        const int rows = int(qMin<qsizetype>(kDrawRows, draws.size() - from));
        QString &text = drawTexts[rows];
        if (text.isEmpty()) {
            const QStringList values(
                rows, QStringLiteral("(CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)))"));
            text = sql.drawOrder.arg(values.join(QStringLiteral(", ")));
        }
        QVariantList values;
        values.reserve(rows * 3);
        for (qsizetype i = from; i < from + rows; ++i) {
            values << draws.at(i).key().first << draws.at(i).key().second
                   << moneyValue(slipmath::fromUnits(draws.at(i).value()));
        }
        QList<QVariantList> rowsDrawn;
        if (!runReturning(text, values, &rowsDrawn))
            return false;
        drawn.clear();
        for (const QVariantList &v : std::as_const(rowsDrawn))
            drawn.insert({ v.at(0).toLongLong(), v.at(1).toInt() });
        for (qsizetype i = from; i < from + rows; ++i) {
            if (!drawn.contains(draws.at(i).key())) {
                const int row = firstRowOf(d, draws.at(i).key());
                addMsg(row + 1, row >= 0 ? l.qty : -1, "E_JCHZAN_OVER", true);
                return true;
            }
        }
    }
    QList<qint64> renew(touched.begin(), touched.end());
    std::sort(renew.begin(), renew.end());
    for (qint64 order : std::as_const(renew)) {
        if (!renewBacklog(sql.renewOrder, order, stamp))
            return false;
    }
    return true;
}

bool TSlipEngine::Impl::keepBacklog(bool isNew, bool forDelete)
{
    if (!ownBacklog())
        return true;
    const Rules::BacklogItems b = rules.backlogItems();
    const int statePos = b.state > 0 ? k.headPositionOf(b.state) : -1;
    if (isNew) {
        // A new order, a copy of a carried one too, starts unlinked.
        const int markPos = l.shipped;
        for (int row = 0, n = lineCount(); row < n; ++row) {
            if (!line(row, l.delivered).isEmpty())
                setLine(row, l.delivered, QString());
            if (markPos >= 0 && !line(row, markPos).isEmpty())
                setLine(row, markPos, QString());
        }
        if (statePos >= 0)
            setHead(statePos, QString::number(valueOfWork(b.state, 1)));
        if (b.shipped > 0 && k.headPositionOf(b.shipped) >= 0)
            setHead(k.headPositionOf(b.shipped), QString());
        return true;
    }
    struct Stored {
        _CDecimal delivered;
        qint64 product;
        _CDecimal qty;
    };
    QMap<int, Stored> stored;
    QSqlQuery &q = stmt(sql.storedBacklog);
    if (!run(q, { head(h.edp).trimmed().toLongLong() }))
        return false;
    while (q.next()) {
        stored.insert(q.value(0).toInt(),
            Stored { _CDecimal(dbvalue::toText(q.value(1))), q.value(2).toLongLong(),
                _CDecimal(dbvalue::toText(q.value(3))) });
    }
    q.finish();
    const _CDecimal zero;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const Stored &s = it.value();
        if (s.delivered == zero)
            continue;
        if (forDelete) {
            addMsg(0, statePos, "E_JCHZAN_RENKEI", true);
            return true;
        }
        // The line something was delivered from keeps its place, its product
        // and at least the delivered quantity.
        const int row = it.key() - 1;
        bool kept = row < lineCount() && roleOf(row) == LineRole::Product;
        if (kept) {
            Product p;
            if (!product(line(row, l.product).trimmed(), &p))
                return false;
            const _CDecimal qty = lineValue(row, l.qty);
            kept = p.found && p.edp == s.product
                && (s.delivered > zero ? qty >= s.delivered : qty <= s.delivered);
        }
        if (!kept)
            addMsg(row + 1, l.qty, "E_JCHZAN_RENKEI", true);
    }
    if (forDelete)
        return true;
    for (int row = 0, n = lineCount(); row < n; ++row) {
        const auto it = stored.constFind(row + 1);
        const _CDecimal d = it == stored.constEnd() ? zero : it->delivered;
        setLine(row, l.delivered, d == zero ? QString() : slipmath::text(d));
    }
    return true;
}
