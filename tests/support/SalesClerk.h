#pragma once
// Two clients on one company: a clerk at the sales slip window (the sales
// slip business object on a buffer, on this thread's connection) and a batch
// run of another client (on a thread of its own, so on a connection of its
// own, closed when the run ends).

#include "tests/platform/bizobj/slip/SlipDriver.h"

#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <thread>

// Runs the work on another connection to the logged-in company.
inline void OnOtherConnection(const std::function<void()> &work)
{
    std::thread other([&work] {
        work();
        TDbRegistry::instance().closeThreadConnections();
    });
    other.join();
}

// Another user deletes the rows of tables (lines first) whose key column is above key.
inline void DeleteAboveOnOtherConnection(std::initializer_list<const char *> tables, const char *keyColumn, int key)
{
    OnOtherConnection([&] {
        QSqlDatabase other = TDbRegistry::instance().current(nullptr);
        for (const char *table : tables) {
            QSqlQuery q(other);
            q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(QLatin1String(table), QLatin1String(keyColumn)));
            q.addBindValue(key);
            ASSERT_TRUE(q.exec()) << table;
        }
    });
}

// A header column of a stored sales slip as text ("" when it is gone).
inline QString StoredSlipColumn(qint64 edp, const char *column)
{
    QSqlQuery q(TDbRegistry::instance().current(nullptr));
    q.prepare(QStringLiteral("SELECT %1 FROM UrgDnpy WHERE iUrgEDPNo = ?").arg(QLatin1String(column)));
    q.addBindValue(edp);
    return q.exec() && q.next() ? dbvalue::toText(q.value(0)) : QString();
}

struct SalesClerk : SlipDriver {
    // A new slip of the customer with one line of the product, saved; its
    // EDP number, 0 when it was not saved (*error: the messages).
    qint64 makeSlip(const QString &customer, const QString &product, QString *error)
    {
        *error = newSlip();
        if (error->isEmpty())
            *error = setHead(1041, customer);
        if (error->isEmpty())
            *error = addLine(0, QStringLiteral("1"), product, QStringLiteral("2"));
        if (error->isEmpty())
            *error = saveBoth();
        return error->isEmpty() ? edp() : 0;
    }

    // The clerk reads the slip, then another client's run goes on another
    // connection (false: it failed, with its error text). A failed read or
    // run, or a run that moved the slip's stamp, fails.
    testing::AssertionResult readBeforeRun(qint64 slip, const std::function<bool(QString *error)> &run)
    {
        const QString e = read(slip);
        if (!e.isEmpty())
            return testing::AssertionFailure() << "read: " << e.toStdString();
        const QString stamp = StoredSlipColumn(slip, "dLstUpdDay");
        bool ran = false;
        QString error;
        OnOtherConnection([&] { ran = run(&error); });
        if (!ran)
            return testing::AssertionFailure() << "run: " << error.toStdString();
        if (StoredSlipColumn(slip, "dLstUpdDay") != stamp)
            return testing::AssertionFailure() << "the run moved the slip's stamp";
        return testing::AssertionSuccess();
    }

    // The clerk's change of the slip read before: another quantity, saved
    // (a warning of billing done on the change, as the window lets it pass).
    QString changeAndSave(const QString &qty)
    {
        const QString e = setLine(0, 1087, qty);
        return HasErrorEntry(e) ? e : saveBoth();
    }
};
