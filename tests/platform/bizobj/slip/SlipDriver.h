#pragma once

#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/msg/TMsgCatalogue.h"

#include <QString>
#include <QStringList>

// Drives the sales-slip business object on a buffer of its own, as a logic object does.
struct SlipDriver {
    TqcomUrgDnpy bo;
    QStringList buf = QStringList(TqcomUrgDnpy::kSlotCount, QString());
    bool isNew = true;

    static int hp(int code) { return TqcomUrgDnpy::kind().headPositionOf(code); }
    static int lp(int code) { return TqcomUrgDnpy::kind().linePositionOf(code); }
    int slot(int row, int code) const { return TqcomUrgDnpy::kind().lineSlot(row, lp(code)); }

    QString call(long ctrl, long sub, long row = 0, long field = 0)
    {
        QString e;
        long r = 0;
        bo.DoProc(ctrl, sub, row, field, buf, e, r);
        return e;
    }
    QString newSlip()
    {
        call(6, 50);
        call(6, 49);
        isNew = true;
        return call(1, 273);
    }
    QString head(int code) const { return buf.at(code == -1 ? 0 : hp(code)); }
    QString line(int row, int code) const { return buf.at(slot(row, code)); }
    QString setHead(int code, const QString &text, bool copy = false)
    {
        buf[hp(code)] = text;
        return call(1, 1 | (isNew ? 16 : 32) | (copy ? 256 : 0), 0, hp(code) + 1);
    }
    QString setLine(int row, int code, const QString &text)
    {
        buf[slot(row, code)] = text;
        return call(1, 2 | (isNew ? 16 : 32), row + 1, lp(code) + 1);
    }
    // A line of a kind with a product and a quantity.
    QString addLine(int row, const QString &kind, const QString &product, const QString &qty)
    {
        QString e = setLine(row, 20014, kind);
        if (!product.isEmpty())
            e += setLine(row, 1013, product);
        if (!qty.isEmpty())
            e += setLine(row, 1087, qty);
        return e;
    }
    QString save(bool check) { return call(isNew ? 3 : 4, check ? 128 : 0); }
    QString saveBoth()
    {
        const QString c = save(true);
        if (HasErrorEntry(c))
            return c;
        const QString r = save(false);
        if (r.isEmpty())
            isNew = false;
        return r;
    }
    QString read(qint64 edp)
    {
        call(6, 50);
        call(6, 49);
        buf[0] = QStringLiteral("[=%1]").arg(edp);
        const QString e = call(0, 0);
        call(0, 3);
        isNew = false;
        return e;
    }
    qint64 edp() const { return buf.at(0).toLongLong(); }
};
