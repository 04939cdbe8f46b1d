// The slip engine: stock moved by warehouse when a slip is saved or deleted.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbValue.h"

#include <QMap>

#include <tuple>

using namespace slip;

// The warehouse of a line: its own, else the product's (a stock line that
// left it empty is stored and moved with the product's warehouse).
bool TSlipEngine::Impl::lineWarehouse(int row, const Product &p, qint64 *edp)
{
    *edp = 0;
    const QString code = line(row, l.warehouse).trimmed();
    if (code.isEmpty()) {
        *edp = p.found && p.stock ? p.warehouseEdp : 0;
        return true;
    }
    Named n;
    if (!named(*lineMaster(l.warehouse), code, &n))
        return false;
    *edp = n.edp;
    return true;
}

// The warehouse a transfer line's quantity goes to (0: none, or the kind transfers nothing).
bool TSlipEngine::Impl::transferWarehouse(int row, qint64 *edp)
{
    *edp = 0;
    const int pos = rules.transferItems().toWarehouse;
    const QString code = pos >= 0 ? line(row, pos).trimmed() : QString();
    if (code.isEmpty())
        return true;
    Named n;
    if (!named(*lineMaster(pos), code, &n))
        return false;
    *edp = n.edp;
    return true;
}

// Stock of stock-managed products moves by warehouse: a sale takes its
// quantity out (a return, with its negative quantity, puts it back). A save
// first puts back what the slip's stored lines took and then takes what the
// new lines take, netted per product, warehouse and attributes, so that an
// unchanged line writes nothing.
bool TSlipEngine::Impl::moveStock(qint64 edp, bool oldLines, bool newLines)
{
    if (rules.stockSign() == 0 || l.product < 0 || l.qty < 0)
        return true;
    using Key = std::tuple<qint64, qint64, QString, QString, QString>;
    QMap<Key, qint64> delta; // in ten-thousandths

    auto add = [&](const Product &p, qint64 warehouse, const QString &kikk, const QString &color,
                   const QString &size, qint64 qtyUnits, int sign) {
        if (!p.found || !p.stock || warehouse == 0 || qtyUnits == 0)
            return;
        const Key key { p.edp, warehouse, p.useKikk ? kikk.trimmed() : QString(QLatin1String("")),
            p.useColor ? color.trimmed() : QString(QLatin1String("")),
            p.useSize ? size.trimmed() : QString(QLatin1String("")) };
        delta[key] += sign * rules.stockSign() * qtyUnits;
    };

    if (oldLines) {
        QSqlQuery &q = stmt(sql.oldLines);
        if (!run(q, { edp }))
            return false;
        struct Old {
            int kind;
            qint64 product, warehouse;
            QString kikk, color, size;
            qint64 qty;
            qint64 toWarehouse;
        };
        QList<Old> old;
        while (q.next()) {
            old.append(Old { q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                slipmath::units(_CDecimal(dbvalue::toText(q.value(6)))), q.value(7).toLongLong() });
        }
        q.finish();
        for (const Old &o : std::as_const(old)) {
            const LineRole role = k.roleOf(workOf.value(pairKey(k.lineKindItem, o.kind), 0));
            if (role != LineRole::Product && role != LineRole::Return)
                continue;
            Product p;
            if (!productByEdp(o.product, &p))
                return false;
            add(p, o.warehouse != 0 ? o.warehouse : p.warehouseEdp, o.kikk, o.color, o.size, o.qty, -1);
            if (o.toWarehouse != 0)
                add(p, o.toWarehouse, o.kikk, o.color, o.size, o.qty, 1);
        }
    }
    if (newLines) {
        for (int row = 0, n = lineCount(); row < n; ++row) {
            const LineRole role = roleOf(row);
            if (role != LineRole::Product && role != LineRole::Return)
                continue;
            const Product *p = productOf(line(row, l.product).trimmed());
            if (!p)
                return false;
            qint64 warehouse = 0;
            if (!lineWarehouse(row, *p, &warehouse))
                return false;
            const qint64 units = slipmath::units(lineValue(row, l.qty));
            add(*p, warehouse, line(row, l.kikk), line(row, l.color), line(row, l.size), units, 1);
            // A transfer puts what left one warehouse into the other.
            qint64 to = 0;
            if (!transferWarehouse(row, &to))
                return false;
            if (to != 0)
                add(*p, to, line(row, l.kikk), line(row, l.color), line(row, l.size), units, -1);
        }
    }
    QList<QMap<Key, qint64>::const_iterator> moved;
    for (auto it = delta.constBegin(); it != delta.constEnd(); ++it) {
        if (it.value() != 0)
            moved.append(it);
    }
    // The keys in their order (the map's), so that two saves lock stock rows
    // in the same order; a few statements a slip, not one a key.
    for (qsizetype from = 0; from < moved.size(); from += kStockRows) {
        const int rows = int(qMin<qsizetype>(kStockRows, moved.size() - from));
        std::unique_ptr<DbPreparedWrite> &write = stockWrites[rows];
        if (!write) {
            const QStringList values(rows, QStringLiteral("(?, ?, ?, ?, ?, ?)"));
            write = DbPreparedWrite::prepare(db,
                QStringLiteral("INSERT INTO SkbtsShhnZaiko (iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize, "
                               "mZaikoSu) VALUES %1 "
                               "ON CONFLICT (iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize) "
                               "DO UPDATE SET mZaikoSu = SkbtsShhnZaiko.mZaikoSu + excluded.mZaikoSu")
                    .arg(values.join(QStringLiteral(", "))),
                &dbError);
            if (!write)
                return false;
        }
        DbPreparedWrite &up = *write;
        int at = 0;
        for (qsizetype i = from; i < from + rows; ++i) {
            const Key &key = moved.at(i).key();
            up.bind(at++, std::get<0>(key));
            up.bind(at++, std::get<1>(key));
            up.bind(at++, std::get<2>(key));
            up.bind(at++, std::get<3>(key));
            up.bind(at++, std::get<4>(key));
            up.bind(at++, moneyValue(slipmath::fromUnits(moved.at(i).value())));
        }
        if (!up.exec()) {
            dbError = up.error();
            return false;
        }
    }
    return true;
}
