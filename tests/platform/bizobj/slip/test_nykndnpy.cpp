// The deposit-slip business object: payment kinds, total, numbering, bad
// input, and the reconciliation of a sales slip in the deposit's own save.

#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/QueryPlan.h"

#include "platform/bizobj/SlipMarks.h"
#include "platform/bizobj/TKshkmEditer.h"
#include "platform/bizobj/TqcomNyknDnpy.h"
#include "platform/db/DbQuery.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace
{

struct NyknDriver : BoDriver<TqcomNyknDnpy> {
    // A line of a payment kind with its amount.
    QString addLine(int row, const QString &kind, const QString &amount)
    {
        return setLine(row, 21003, kind) + setLine(row, 2026, amount);
    }
};

class NyknDnpyTest : public SlipTestEnv
{
protected:
    void TearDown() override
    {
        d.call(6, 50);
        s.call(6, 50);
        SlipTestEnv::TearDown();
    }

    // A new deposit of customer 000003 with a cash line of 1000.
    void startDeposit(const QString &customer = QStringLiteral("000003"))
    {
        ASSERT_EQ(d.newSlip(), QString());
        ASSERT_EQ(d.setHead(1115, customer), QString());
        ASSERT_EQ(d.addLine(0, QStringLiteral("1"), QStringLiteral("1000")), QString());
    }

    // A saved credit sales slip of a customer.
    qint64 salesSlip(const QString &customer)
    {
        EXPECT_EQ(s.newSlip(), QString());
        EXPECT_EQ(s.setHead(1041, customer), QString());
        EXPECT_EQ(s.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("2")), QString());
        EXPECT_EQ(s.saveBoth(), QString());
        return s.edp();
    }

    int salesMark(qint64 edp)
    {
        return scalar(QStringLiteral("SELECT iKshkmZumi FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }).toInt();
    }

    NyknDriver d;
    SlipDriver s;
};

TEST_F(NyknDnpyTest, ThreePaymentKindsMakeTheTotalAndAreStoredAsTyped)
{
    ASSERT_EQ(d.newSlip(), QString());
    EXPECT_EQ(d.head(21002), QStringLiteral("20240415"));
    ASSERT_EQ(d.setHead(1115, QStringLiteral("3")), QString());
    EXPECT_EQ(d.head(1115), QStringLiteral("000003"));
    EXPECT_FALSE(d.head(1116).isEmpty());
    ASSERT_EQ(d.addLine(0, QStringLiteral("1"), QStringLiteral("10000")), QString());
    ASSERT_EQ(d.addLine(1, QStringLiteral("3"), QStringLiteral("5000")), QString());
    ASSERT_EQ(d.addLine(2, QStringLiteral("4"), QStringLiteral("20000")), QString());
    ASSERT_EQ(d.setLine(2, 21006, QStringLiteral("20240731")), QString());
    ASSERT_EQ(d.setLine(2, 21007, QStringLiteral("TG-0001")), QString());
    ASSERT_EQ(d.setLine(1, 21005, QStringLiteral("振込 4月分")), QString());
    EXPECT_EQ(d.head(2022), QStringLiteral("35000"));
    EXPECT_EQ(d.head(2036), QStringLiteral("3"));
    EXPECT_EQ(d.line(2, 21046), QStringLiteral("3"));

    ASSERT_EQ(d.saveBoth(), QString());
    const qint64 edp = d.edp();
    EXPECT_GT(edp, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 104")).toLongLong(), edp);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT mTtlKngk FROM NyknDnpy WHERE iNyknEDPNo = ?"), { edp }).toDouble(),
        35000);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cNyknDnpyNo FROM NyknDnpy WHERE iNyknEDPNo = ?"), { edp }).toString(),
        d.head(21001));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM NyknDnpyMs WHERE iNyknEDPNo = ?"), { edp }).toInt(), 3);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iTgtKjtDay FROM NyknDnpyMs WHERE iNyknEDPNo = ? AND iNyknMsNo = 3"),
            { edp })
            .toInt(),
        20240731);

    // Read back: the same buffer.
    NyknDriver r;
    EXPECT_EQ(r.read(edp), QString());
    for (int code : { 21001, 21002, 1115, 1116, 2022, 2036 })
        EXPECT_EQ(r.head(code), d.head(code)) << code;
    for (int code : { 21003, 2026, 21006, 21007, 21005 }) {
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(r.line(row, code), d.line(row, code)) << code << " row " << row;
    }
    r.call(6, 50);
}

TEST_F(NyknDnpyTest, OnlyABillKeepsADueDateAndNumber)
{
    startDeposit();
    ASSERT_EQ(d.setLine(0, 21006, QStringLiteral("20240731")), QString());
    ASSERT_EQ(d.setLine(0, 21007, QStringLiteral("X")), QString());
    EXPECT_EQ(d.line(0, 21006), QString());
    EXPECT_EQ(d.line(0, 21007), QString());
    ASSERT_EQ(d.setLine(0, 21003, QStringLiteral("4")), QString());
    ASSERT_EQ(d.setLine(0, 21006, QStringLiteral("20240731")), QString());
    EXPECT_EQ(d.line(0, 21006), QStringLiteral("20240731"));
}

// Bad input: each refused with its message, and a save that is refused writes nothing.
TEST_F(NyknDnpyTest, BadInputIsRefusedWithItsMessage)
{
    struct Case {
        const char *name;
        std::function<QString(NyknDriver &)> edit;
        const char *expected; // a code the messages hold
        bool onSave; // the edit passes, the save's check refuses
    };
    const QString longText(61, QLatin1Char('x'));
    // clang-format off
    const Case cases[] = {
        {"unknown customer", [](NyknDriver &x) { return x.setHead(1115, QStringLiteral("999999")); }, "Z304E_TKSK_NOTFOUND", false},
        {"unknown staff", [](NyknDriver &x) { return x.setHead(1009, QStringLiteral("9999")); }, "Z304E_TNTSH_NOTFOUND", false},
        {"not a date", [](NyknDriver &x) { return x.setHead(21002, QStringLiteral("20240231")); }, "Z304E_DATE_INVALID", false},
        {"unknown payment kind", [](NyknDriver &x) { return x.setLine(1, 21003, QStringLiteral("9")); }, "Z304E_KUBUN_INVALID", false},
        {"amount not a number", [](NyknDriver &x) { return x.setLine(0, 2026, QStringLiteral("1O00")); }, "Z304E_NUMBER_INVALID", false},
        {"bill due date not a date", [](NyknDriver &x) { x.setLine(0, 21003, QStringLiteral("4")); return x.setLine(0, 21006, QStringLiteral("20241301")); }, "Z304E_DATE_INVALID", false},
        {"amount beyond its digits", [](NyknDriver &x) { x.setLine(0, 2026, QStringLiteral("1000000000000")); return x.save(true); }, "Z304E_OVERFLOW", true},
        {"negative amount beyond its digits", [](NyknDriver &x) { x.setLine(0, 2026, QStringLiteral(" -1000000000000 ")); return x.save(true); }, "Z304E_OVERFLOW", true},
        {"amount beyond its digits with decimals", [](NyknDriver &x) { x.setLine(0, 2026, QStringLiteral("1000000000000.5")); return x.save(true); }, "Z304E_OVERFLOW", true},
        {"amount of nineteen digits", [](NyknDriver &x) { x.setLine(0, 2026, QStringLiteral("1000000000000000000")); return x.save(true); }, "Z304E_OVERFLOW", true},
        {"amount zero", [](NyknDriver &x) { x.setLine(0, 2026, QStringLiteral("0")); return x.save(true); }, "Z304E_KNGK_REQUIRED", true},
        {"bill without due date", [](NyknDriver &x) { x.setLine(0, 21003, QStringLiteral("4")); return x.save(true); }, "Z304E_TGTKJT_REQUIRED", true},
        {"no customer", [](NyknDriver &x) { x.setHead(1115, QString()); return x.save(true); }, "Z304E_TKSK_REQUIRED", true},
        {"description too long", [longText](NyknDriver &x) { x.setLine(0, 21005, longText); return x.save(true); }, "Z304E_LENGTH_OVER", true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startDeposit();
        const QString e = c.edit(d);
        EXPECT_TRUE(e.contains(QLatin1String(c.expected))) << e.toStdString();
        if (c.onSave) {
            // The real pass refuses the same, and nothing is stored.
            EXPECT_TRUE(d.save(false).contains(QLatin1String(c.expected)));
            EXPECT_EQ(count("NyknDnpy"), 0);
            EXPECT_EQ(count("NyknDnpyMs"), 0);
        }
    }
}

// The largest amount its digits hold is taken, with or without spaces around.
TEST_F(NyknDnpyTest, AmountAtItsDigitsIsTaken)
{
    for (const char *amount : { "999999999999", " 999999999999 " }) {
        SCOPED_TRACE(amount);
        startDeposit();
        d.setLine(0, 2026, QString::fromLatin1(amount));
        EXPECT_FALSE(d.save(true).contains(QLatin1String("E_OVERFLOW")));
    }
}

TEST_F(NyknDnpyTest, AnotherUsersChangeOrDeletionIsReported)
{
    startDeposit();
    ASSERT_EQ(d.saveBoth(), QString());
    NyknDriver other;
    ASSERT_EQ(other.read(d.edp()), QString());
    ASSERT_EQ(other.setLine(0, 2026, QStringLiteral("1500")), QString());
    ASSERT_EQ(other.saveBoth(), QString());

    ASSERT_EQ(d.setLine(0, 2026, QStringLiteral("2000")), QString());
    // Another window of the same user, or another user: either conflict, nothing written.
    EXPECT_TRUE(d.save(false).startsWith(QLatin1String("0-0-Z000E_CHANGE_ANOTHER")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mTtlKngk FROM NyknDnpy")).toDouble(), 1500);

    ASSERT_EQ(other.call(5, 128), QString());
    ASSERT_EQ(other.call(5, 0), QString());
    EXPECT_EQ(d.save(false), QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    EXPECT_EQ(count("NyknDnpy"), 0);
    other.call(6, 50);
}

TEST_F(NyknDnpyTest, ASavedDepositReconcilesItsSalesSlipInTheSameSave)
{
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    // Another window has the sales slip open from before the reconciliation.
    SlipDriver early;
    ASSERT_EQ(early.read(urg), QString());
    startDeposit();
    d.bo.SetKshkmTarget(urg);
    ASSERT_EQ(d.save(true), QString());
    EXPECT_EQ(salesMark(urg), 0); // a check pass writes nothing
    ASSERT_EQ(d.saveBoth(), QString());
    EXPECT_EQ(salesMark(urg), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iKshkmZumi FROM NyknDnpy WHERE iNyknEDPNo = ?"), { d.edp() }).toInt(),
        1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT min(iKshkmZumi) FROM NyknDnpyMs WHERE iNyknEDPNo = ?"), { d.edp() })
            .toInt(),
        1);
    EXPECT_EQ(d.bo.KshkmTarget(), 0);

    // Saving either slip again keeps the marks: they are the reconciliation's.
    ASSERT_EQ(d.read(d.edp()), QString());
    ASSERT_EQ(d.setLine(0, 2026, QStringLiteral("1200")), QString());
    ASSERT_EQ(d.saveBoth(), QString());
    ASSERT_EQ(early.setHead(1048, QStringLiteral("1")), QString());
    ASSERT_EQ(early.saveBoth(), QString());
    early.call(6, 50);
    EXPECT_EQ(salesMark(urg), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iKshkmZumi FROM NyknDnpy WHERE iNyknEDPNo = ?"), { d.edp() }).toInt(),
        1);
}

// A reconciliation that cannot be made refuses the save: nothing of the
// deposit is written and no mark changes; the next save stores the deposit
// unreconciled.
TEST_F(NyknDnpyTest, AReconciliationThatCannotBeMadeWritesNothing)
{
    struct Case {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        { "sales slip deleted by another user", "0-0-D090E_KSHKM_NOURG" },
        { "sales slip reconciled by another deposit", "0-0-D090E_KSHKM_ZUMI" },
        { "sales slip of another customer", "0-0-D090E_KSHKM_TKSK" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM NyknDnpyMs"));
        exec(QStringLiteral("DELETE FROM NyknDnpy"));
        const QString name = QLatin1String(c.name);
        qint64 urg = salesSlip(name.contains(QLatin1String("another customer")) ? QStringLiteral("000005")
                                                                                : QStringLiteral("000003"));
        if (name.contains(QLatin1String("deleted"))) {
            ASSERT_EQ(s.call(5, 128), QString());
            ASSERT_EQ(s.call(5, 0), QString());
        }
        if (name.contains(QLatin1String("reconciled"))) {
            TKshkmEditer ed;
            QString err;
            ASSERT_TRUE(ed.SetKshkm(0, 1, QString::number(urg), QString(), err)) << err.toStdString();
        }
        const int markBefore = salesMark(urg);
        startDeposit();
        d.bo.SetKshkmTarget(urg);
        ASSERT_EQ(d.save(true), QString());
        EXPECT_EQ(d.save(false), QLatin1String(c.expected));
        EXPECT_EQ(count("NyknDnpy"), 0);
        EXPECT_EQ(count("NyknDnpyMs"), 0);
        EXPECT_EQ(salesMark(urg), markBefore);
        EXPECT_TRUE(d.isNew);
        EXPECT_EQ(d.edp(), -1);
        // Saved unreconciled at the next attempt.
        ASSERT_EQ(d.saveBoth(), QString());
        EXPECT_EQ(count("NyknDnpy"), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT iKshkmZumi FROM NyknDnpy")).toInt(), 0);
        EXPECT_EQ(salesMark(urg), markBefore);
    }
}

// A branch billed through its head office (000004, billed to 000003): its
// sales slip is paid by a deposit of the billing customer, and saving that
// deposit again keeps the marks; the branch's own deposit does not pay a
// slip billed to another customer.
TEST_F(NyknDnpyTest, ADepositPaysTheSalesSlipsBilledToItsCustomer)
{
    struct Case {
        const char *name;
        const char *slipCustomer, *depositCustomer;
        const char *expected; // the real save's refusal, empty: reconciled
    };
    // clang-format off
    const Case cases[] = {
        {"the head office pays its branch's slip", "000004", "000003", ""},
        {"a customer billed to itself pays its slip", "000003", "000003", ""},
        {"the branch does not pay a slip billed to its head office", "000004", "000004", "0-0-D090E_KSHKM_TKSK"},
        {"the head office does not pay another customer's slip", "000005", "000003", "0-0-D090E_KSHKM_TKSK"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM NyknDnpyMs"));
        exec(QStringLiteral("DELETE FROM NyknDnpy"));
        const qint64 urg = salesSlip(QLatin1String(c.slipCustomer));
        startDeposit(QLatin1String(c.depositCustomer));
        d.bo.SetKshkmTarget(urg);
        ASSERT_EQ(d.save(true), QString());
        EXPECT_EQ(d.save(false), QLatin1String(c.expected));
        const bool reconciled = QLatin1String(c.expected).isEmpty();
        EXPECT_EQ(salesMark(urg), reconciled ? 1 : 0);
        if (!reconciled)
            continue;
        // Saved again for the same customer: still the payment of that slip.
        ASSERT_EQ(d.read(d.edp()), QString());
        ASSERT_EQ(d.setLine(0, 2026, QStringLiteral("1200")), QString());
        ASSERT_EQ(d.saveBoth(), QString());
        EXPECT_EQ(salesMark(urg), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT iKshkmZumi FROM NyknDnpy WHERE iNyknEDPNo = ?"), { d.edp() })
                      .toInt(),
            1);
    }
}

// What takes the reconciliation away again: deleting the deposit that made
// it, or saving that deposit for another customer, unmarks the sales slip
// (and a changed deposit itself) in the same transaction; a change that
// keeps the customer, and a mark set by hand, stay. When the mark cannot be
// taken off, the deletion is not made either.
TEST_F(NyknDnpyTest, DeletingOrRedirectingTheDepositOpensItsSalesSlipAgain)
{
    struct Case {
        const char *name;
        std::function<QString(NyknDriver &)> act;
        int salesMark; // afterwards
        int depositMark; // afterwards, -1: the deposit is gone
    };
    const auto customerTo = [](const char *code) {
        return [code](NyknDriver &x) {
            QString e = x.setHead(1115, QString::fromLatin1(code));
            return e.isEmpty() ? x.saveBoth() : e;
        };
    };
    // clang-format off
    const Case cases[] = {
        {"deleted", [](NyknDriver &x) { QString e = x.call(5, 128); return e.isEmpty() ? x.call(5, 0) : e; }, 0, -1},
        {"another customer", customerTo("000005"), 0, 0},
        {"same customer, another amount",
         [](NyknDriver &x) { QString e = x.setLine(0, 2026, QStringLiteral("900")); return e.isEmpty() ? x.saveBoth() : e; }, 1, 1},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 urg = salesSlip(QStringLiteral("000003"));
        // A sales slip marked by hand belongs to no deposit.
        const qint64 byHand = salesSlip(QStringLiteral("000003"));
        TKshkmEditer ed;
        QString err;
        ASSERT_TRUE(ed.SetKshkm(0, 1, QString::number(byHand), QString(), err)) << err.toStdString();
        startDeposit();
        d.bo.SetKshkmTarget(urg);
        ASSERT_EQ(d.saveBoth(), QString());
        const qint64 nykn = d.edp();
        EXPECT_EQ(scalar(QStringLiteral("SELECT iKshkmNyknEDPNo FROM UrgDnpy WHERE iUrgEDPNo = ?"), { urg })
                      .toLongLong(),
            nykn);
        ASSERT_EQ(d.read(nykn), QString());
        ASSERT_EQ(c.act(d), QString());
        EXPECT_EQ(salesMark(urg), c.salesMark);
        EXPECT_EQ(salesMark(byHand), 1);
        if (c.salesMark == 0) {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT iKshkmNyknEDPNo FROM UrgDnpy WHERE iUrgEDPNo = ?"), { urg }).toInt(),
                0);
        }
        if (c.depositMark < 0) {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy WHERE iNyknEDPNo = ?"), { nykn }).toInt(), 0);
        } else {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT iKshkmZumi FROM NyknDnpy WHERE iNyknEDPNo = ?"), { nykn }).toInt(),
                c.depositMark);
            EXPECT_EQ(scalar(QStringLiteral("SELECT max(iKshkmZumi) FROM NyknDnpyMs WHERE iNyknEDPNo = ?"),
                          { nykn })
                          .toInt(),
                c.depositMark);
            EXPECT_EQ(d.head(2012).toInt(), c.depositMark) << "the buffer takes the mark as the save left it";
        }
    }

    // The sales slip's mark cannot be taken off: the deposit stays as it was.
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    startDeposit();
    d.bo.SetKshkmTarget(urg);
    ASSERT_EQ(d.saveBoth(), QString());
    const qint64 nykn = d.edp();
    ASSERT_EQ(d.read(nykn), QString());
    ASSERT_EQ(d.call(5, 128), QString());
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE UrgDnpy RENAME TO UrgDnpyAway")));
    const QString e = d.call(5, 0);
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE UrgDnpyAway RENAME TO UrgDnpy")));
    EXPECT_TRUE(e.contains(QLatin1String("SQLEXCEPT"))) << e.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy WHERE iNyknEDPNo = ?"), { nykn }).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM NyknDnpyMs WHERE iNyknEDPNo = ?"), { nykn }).toInt(), 1);
    EXPECT_EQ(salesMark(urg), 1);
}

// A deposit's save and deletion find the sales slips it reconciled by the
// index on the mark (a partial one: the statement states its condition),
// not by reading every sales slip the company has.
TEST_F(NyknDnpyTest, TheSalesSlipsOfADepositAreFoundByTheirIndex)
{
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    startDeposit();
    d.bo.SetKshkmTarget(urg);
    ASSERT_EQ(d.saveBoth(), QString());
    const qint64 nykn = d.edp();
    struct Step {
        const char *name;
        std::function<QString()> act;
    };
    const Step steps[] = {
        { "changed", [&] {
             QString e = d.setLine(0, 2026, QStringLiteral("900"));
             return e.isEmpty() ? d.saveBoth() : e;
         } },
        { "deleted", [&] {
             QString e = d.call(5, 128);
             return e.isEmpty() ? d.call(5, 0) : e;
         } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(d.read(nykn), QString());
        QString e;
        const QList<fdktest::PlannedStatement> plans = fdktest::PlansDuring(db(), [&] { e = step.act(); });
        ASSERT_EQ(e, QString());
        int found = 0;
        for (const fdktest::PlannedStatement &p : plans) {
            if (!p.sql.contains(QLatin1String("iKshkmNyknEDPNo = ?")))
                continue;
            ++found;
            EXPECT_EQ(p.scans.error, QString()) << p.sql.toStdString();
            EXPECT_EQ(p.scans.all, QStringList()) << p.sql.toStdString();
        }
        EXPECT_GE(found, 1);
    }
}

TEST_F(NyknDnpyTest, TheEditorRefusesAMissingSlip)
{
    TKshkmEditer ed;
    QString err;
    ASSERT_TRUE(ed.Init(err));
    EXPECT_FALSE(ed.SetKshkm(0, 1, QStringLiteral("424242"), QString(), err));
    EXPECT_EQ(err, QStringLiteral("0-0-D090E_KSHKM_NOURG"));
    EXPECT_FALSE(ed.SetKshkm(2, 1, QStringLiteral("424242"), QString(), err));
    EXPECT_EQ(err, QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    EXPECT_FALSE(ed.SetKshkm(0, 1, QStringLiteral("1; DROP TABLE UrgDnpy"), QString(), err));
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    EXPECT_TRUE(ed.SetKshkm(0, 1, QString::number(urg), QString(), err)) << err.toStdString();
    EXPECT_TRUE(ed.SetKshkm(0, 0, QString::number(urg), QString(), err)) << err.toStdString();
    EXPECT_EQ(salesMark(urg), 0);
}

// A new deposit's import key and reconciled marks go in with its rows: the
// deposit, its lines and the sales slip it pays are stored as a plain save
// followed by the writes of the key and of each mark stores them.
TEST_F(NyknDnpyTest, ANewDepositsKeyAndMarksAreStoredAsLaterWritesStoreThem)
{
    // Every column but the numbers and the time stamps that each save takes anew.
    const auto stored = [&](qint64 edp, qint64 urg) {
        QStringList out;
        const auto rows = [&](const QString &sql, const QVariantList &values) {
            QSqlQuery q(db());
            EXPECT_TRUE(dbquery::run(q, sql, values)) << q.lastError().text().toStdString();
            while (q.next()) {
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    const QString name = r.fieldName(i).toLower();
                    if (name != QLatin1String("inykndnpyno") && name != QLatin1String("inyknedpno")
                        && name != QLatin1String("cnykndnpyno") && name != QLatin1String("dlstupdday")
                        && name != QLatin1String("iurgedpno"))
                        out << name + u'=' + q.value(i).toString();
                }
                out << QStringLiteral("|");
            }
        };
        rows(QStringLiteral("SELECT * FROM NyknDnpy WHERE iNyknEDPNo = ?"), { edp });
        rows(QStringLiteral("SELECT * FROM NyknDnpyMs WHERE iNyknEDPNo = ? ORDER BY iNyknMsNo"), { edp });
        rows(QStringLiteral("SELECT iKshkmZumi, CASE WHEN iKshkmNyknEDPNo = ? THEN 'by it' ELSE 'not' END "
                            "FROM UrgDnpy WHERE iUrgEDPNo = ?"),
            { edp, urg });
        return out;
    };
    const auto deposit = [&](int lines) {
        startDeposit();
        for (int row = 1; row < lines; ++row)
            EXPECT_EQ(d.addLine(row, QStringLiteral("3"), QStringLiteral("500")), QString());
    };
    struct Case {
        const char *what;
        bool key, reconcile;
        int lines;
    };
    const Case cases[] = {
        { "import key", true, false, 1 },
        { "reconciled", false, true, 2 },
        { "import key, reconciled", true, true, 3 },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = c.key ? QStringLiteral("12|K%1|1000|20240410|1230").arg(++n) : QString();
        // Saved plainly, then the key and the marks written.
        const qint64 urgBefore = salesSlip(QStringLiteral("000003"));
        deposit(c.lines);
        ASSERT_EQ(d.saveBoth(), QString());
        const qint64 before = d.edp();
        if (c.key) {
            ASSERT_TRUE(exec(QLatin1String(TqcomNyknDnpy::kImportKeyWrite), { key, before, key, before }));
        }
        if (c.reconcile) {
            ASSERT_TRUE(exec(kshkm::reconcileStatement(), { 1, before, urgBefore, before }));
            for (const auto m : { slipmarks::Mark::DepositReconciled, slipmarks::Mark::DepositLinesReconciled })
                ASSERT_TRUE(exec(slipmarks::update({ m }, QStringLiteral("iNyknEDPNo = ?")), { 1, before }));
        }
        const QStringList want = stored(before, urgBefore);
        // Gone again, so that the key is free.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM NyknDnpyMs WHERE iNyknEDPNo = ?"), { before }));
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM NyknDnpy WHERE iNyknEDPNo = ?"), { before }));

        // Saved with them.
        const qint64 urg = salesSlip(QStringLiteral("000003"));
        deposit(c.lines);
        d.bo.SetImportKey(key);
        d.bo.SetKshkmTarget(c.reconcile ? urg : 0);
        ASSERT_EQ(d.saveBoth(), QString());
        EXPECT_EQ(stored(d.edp(), urg), want);
        // The stored mark is in the buffer as after a read.
        if (c.reconcile) {
            EXPECT_EQ(d.head(2012), QStringLiteral("1"));
        }

        if (c.key) {
            // A key that another deposit holds: refused, nothing written, the sales slip open.
            const qint64 open = salesSlip(QStringLiteral("000003"));
            const int deposits = count("NyknDnpy");
            deposit(c.lines);
            d.bo.SetImportKey(key);
            d.bo.SetKshkmTarget(open);
            EXPECT_EQ(d.save(false), QStringLiteral("0-0-D090E_TORIKOMI_ZUMI"));
            EXPECT_EQ(count("NyknDnpy"), deposits);
            EXPECT_EQ(salesMark(open), 0);
            d.bo.SetKshkmTarget(0);
            d.bo.SetImportKey(QString());
        }
    }
}

// The statements that run once per imported row search their tables'
// partial indexes on both engines, never every stored deposit or sales slip:
// the import key's write with its check and the release of the sales slips
// a deposit saved again had reconciled.
TEST_F(NyknDnpyTest, PerRowStatementsSearchTheirPartialIndexes)
{
    const QString key = QStringLiteral("12|1000003010000701|21600|20240410|0915");
    const QString write = QLatin1String(TqcomNyknDnpy::kImportKeyWrite);
    startDeposit();
    d.bo.SetImportKey(key);
    ASSERT_EQ(d.saveBoth(), QString());
    const qint64 edp = d.edp();
    struct Case {
        const char *what;
        QString sql;
        QVariantList values;
        const char *index;
    };
    const Case cases[] = {
        { "import key check", write, { key, edp + 1, key, edp + 1 }, "ix_NyknDnpy_trkm" },
        { "release", kshkm::releaseStatement(false), { 0, 0, edp }, "ix_UrgDnpy_kshkm" },
        { "release of another customer's", kshkm::releaseStatement(true), { 0, 0, edp, edp },
            "ix_UrgDnpy_kshkm" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString plan = fdktest::QueryPlan(db(), c.sql, c.values);
        EXPECT_TRUE(fdktest::PlanUsesIndex(plan, QLatin1String(c.index))) << plan.toStdString();
    }
    // Held by another deposit than the one written, not by the written one itself.
    startDeposit();
    ASSERT_EQ(d.saveBoth(), QString());
    const qint64 other = d.edp();
    const auto written = [&](qint64 to) {
        QSqlQuery q(db());
        EXPECT_TRUE(dbquery::run(q, write, { key, to, key, to })) << q.lastError().text().toStdString();
        return q.numRowsAffected();
    };
    EXPECT_EQ(written(other), 0);
    EXPECT_EQ(written(edp), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cTrkmKey FROM NyknDnpy WHERE iNyknEDPNo = ?"), { other }).toString(),
        QString());
}

} // namespace
