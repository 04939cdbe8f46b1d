#pragma once

#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/msg/TMsgCatalogue.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// Drives a slip business object on a buffer of its own, as a logic object does.
template <class Bo> struct BoDriver {
    Bo bo;
    QStringList buf = QStringList(Bo::kSlotCount, QString());
    bool isNew = true;

    static int hp(int code) { return Bo::kind().headPositionOf(code); }
    static int lp(int code) { return Bo::kind().linePositionOf(code); }
    int slot(int row, int code) const { return Bo::kind().lineSlot(row, lp(code)); }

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

// The sales-slip business object.
struct SlipDriver : BoDriver<TqcomUrgDnpy> {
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
};

// Calls of the billing-cutoff object on one record whose first two fields
// are key and day; the error text of the first refused call, else empty.
inline QString CutoffCalls(
    const QString &key, const QString &day, std::initializer_list<std::pair<long, long>> calls)
{
    TqcomSkySmkr sky;
    QStringList rec;
    QString e;
    long rv = 0;
    sky.DoProc(6, 49, 0, 0, rec, e, rv);
    rec[TqcomSkySmkr::fTkskCd] = key;
    rec[TqcomSkySmkr::fSkyDay] = day;
    for (const auto &[ctrl, sub] : calls) {
        sky.DoProc(ctrl, sub, 0, 0, rec, e, rv);
        if (rv != 0)
            return e;
    }
    return QString();
}

// The billing cutoff of a customer code on a day, as the cutoff run saves it
// (check pass, then the save).
inline QString RunCutoff(const QString &code, int day)
{
    return CutoffCalls(code, QString::number(day), { { 3, 128 }, { 3, 0 } });
}

// The cancellation of that cutoff: read, check, delete.
inline QString CancelCutoff(const QString &code, int day)
{
    return CutoffCalls(QStringLiteral("[='%1']").arg(code), QStringLiteral("[=%1]").arg(day),
        { { 0, 0 }, { 0, 3 }, { 5, 128 }, { 5, 0 } });
}
