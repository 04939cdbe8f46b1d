#pragma once
// A slip business object driven as a window drives it: items set into the
// buffer and committed one at a time (header 1 / 17, lines 1 / 18).

#include "platform/bizobj/SlipKind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

template <class Obj> struct BenchSlipDriver {
    Obj bo;
    QStringList buf = QStringList(Obj::kSlotCount, QString());
    QString call(long ctrl, long sub, long row = 0, long field = 0)
    {
        QString e;
        long r = 0;
        bo.DoProc(ctrl, sub, row, field, buf, e, r);
        return e;
    }
    void set(int row, int code, const char *text)
    {
        const slip::Kind &k = Obj::kind();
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
    // A new slip of the customer with ten lines of the products, quantities 1 to 10.
    QStringList typed(const char *customer, int lineKindItem, const char *const *products)
    {
        bo.engine().setToday(20240415);
        call(6, 49);
        call(1, 273);
        set(-1, 1041, customer);
        for (int row = 0; row < 10; ++row) {
            set(row, lineKindItem, "1");
            set(row, 1013, products[row]);
            set(row, 1087, QByteArray::number(row + 1).constData());
        }
        return buf;
    }
};
