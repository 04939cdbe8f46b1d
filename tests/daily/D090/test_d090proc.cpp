// The deposit logic object: line counts and key, the footer figures of a
// customer against values computed by hand from a fixture of a base
// balance, a billing cutoff, credit and cash sales and deposits, and the
// figures kept between two amount changes.

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "daily/D090/D090proc.h"
#include "platform/bizobj/SlipMath.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class D090ProcTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        m_proc = std::make_unique<TD090Proc>();
        ASSERT_EQ(m_proc->Init(), 1);
    }
    void TearDown() override
    {
        m_proc.reset();
        SlipTestEnv::TearDown();
    }

    // Customer 000003 (EDP 3): month-end billing, base day 2024-01-31 with
    // a balance of 50,000, cut off on 2024-03-31 for 80,000.
    //   after the base day:  credit sales 33,000 (03-10), a cash sale of
    //                        5,000 and another customer's credit sale
    //   deposits:            3,000 (03-20), 7,000 (04-05) and 7,000 (04-10)
    void fixture()
    {
        ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTkskShmCd = 31, iUrikkKjnDay = 20240131, "
                                        "mUrikkKjnDayZndk = 50000 WHERE iTkskEDPNo = 3")));
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, mKnkSkyYn) VALUES (3, 20240331, 80000)")));
        sale(901, 3, 20240310, 2, 33000);
        sale(902, 3, 20240312, 1, 5000);
        sale(903, 5, 20240312, 2, 9000);
        deposit(911, 20240320, 3000);
        deposit(912, 20240405, 7000);
        deposit(913, 20240410, 7000);
    }
    void sale(int edp, int billing, int day, int kb, int amount)
    {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, "
                                "iTkskEDPNo, iSkyTkskEDPNo, mTtlKngk) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                { edp, QStringLiteral("U%1").arg(edp), day, kb, billing, billing, amount }));
    }
    void deposit(int edp, int day, int amount)
    {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, "
                                "mTtlKngk) VALUES (?, ?, ?, 3, ?)"),
                { edp, QStringLiteral("N%1").arg(edp), day, amount }));
    }

    // An item stored and handed to the business object, as the window commits it.
    void commit(int item, short line, int row, const QString &text, long newSlip = 1)
    {
        QString err;
        m_proc->SetData(item, line, row, text);
        ASSERT_EQ(m_proc->SetField(item, line, err, 0, row, QString(), newSlip), 0) << err.toStdString();
    }

    // A new deposit of customer 000003 on a date with the line amounts.
    void newDeposit(int date, const QStringList &amounts)
    {
        QString err;
        ASSERT_EQ(m_proc->ReadDnpy(-1, err), 1) << err.toStdString();
        commit(1115, 0, 0, QStringLiteral("000003"));
        commit(21002, 0, 0, QString::number(date));
        for (int row = 0; row < amounts.size(); ++row) {
            commit(21003, 1, row, QStringLiteral("3"));
            commit(2026, 1, row, amounts.at(row));
        }
    }

    TD090Proc::Foot foot(bool recompute, bool newSlip)
    {
        TD090Proc::Foot f;
        QString err;
        EXPECT_EQ(m_proc->GetFootData(f, err, recompute, newSlip), 1) << err.toStdString();
        return f;
    }

    std::unique_ptr<TD090Proc> m_proc;
};

TEST_F(D090ProcTest, LineCountsAndKey)
{
    QString err;
    ASSERT_EQ(m_proc->ReadDnpy(-1, err), 1);
    m_proc->SetData(21003, 1, 0, QStringLiteral("1"));
    m_proc->SetData(21003, 1, 2, QStringLiteral("0"));
    EXPECT_EQ(m_proc->GetMeisaiCount(), 1);
    EXPECT_EQ(m_proc->GetInputRowCount(), 3);
    EXPECT_EQ(m_proc->GetData(2026, 1, 0), QString());
    EXPECT_EQ(m_proc->GetData(1010, 0, 0), QString());

    long edp = 7, day = 8;
    QString number = QStringLiteral("x");
    EXPECT_FALSE(m_proc->GetDnpyKey(edp, day, number)); // a new deposit
    EXPECT_EQ(edp, 7);
    m_proc->SetHeadData(0, QStringLiteral("42"));
    m_proc->SetData(21002, 0, 0, QStringLiteral("0"));
    m_proc->SetData(21001, 0, 0, QStringLiteral("N-1"));
    EXPECT_TRUE(m_proc->GetDnpyKey(edp, day, number));
    EXPECT_EQ(edp, 42);
    EXPECT_EQ(day, 8); // "0" leaves the date
    EXPECT_EQ(number, QStringLiteral("N-1"));
}

// L, A and C for a new deposit of 12,000 on 2024-04-15, by hand:
//   L = 80,000
//   A = 7,000 + 7,000 (two deposits of equal total are two) + 12,000 = 26,000
//   C = 50,000 + 33,000 - (3,000 + 7,000 + 7,000) - 12,000 = 54,000
TEST_F(D090ProcTest, FooterOfANewDepositAgainstHandValues)
{
    fixture();
    newDeposit(20240415, { QStringLiteral("10000"), QStringLiteral("2000") });
    const TD090Proc::Foot f = foot(true, true);
    EXPECT_EQ(f.total, QStringLiteral("12000"));
    EXPECT_EQ(slipmath::value(f.lastBilled), slipmath::value(QStringLiteral("80000")));
    EXPECT_EQ(f.deposits, QStringLiteral("26000"));
    EXPECT_EQ(f.balance, QStringLiteral("54000"));

    // A deposit dated in the billed period counts in the balance, not in A.
    commit(21002, 0, 0, QStringLiteral("20240325"));
    const TD090Proc::Foot g = foot(false, true);
    EXPECT_EQ(g.deposits, QStringLiteral("14000"));
    EXPECT_EQ(g.balance, QStringLiteral("54000"));
}

// Without a recompute the kept figures take the new total and nothing is
// read again: a deposit deleted behind the window's back does not show.
TEST_F(D090ProcTest, AnAmountChangeUsesTheKeptFigures)
{
    fixture();
    newDeposit(20240415, { QStringLiteral("1000") });
    const TD090Proc::Foot before = foot(true, true);
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM NyknDnpy WHERE iNyknEDPNo = 913")));
    commit(2026, 1, 0, QStringLiteral("1500"));
    const TD090Proc::Foot after = foot(false, true);
    EXPECT_EQ(slipmath::value(after.deposits) - slipmath::value(before.deposits),
        slipmath::value(QStringLiteral("500")));
    EXPECT_EQ(slipmath::value(before.balance) - slipmath::value(after.balance),
        slipmath::value(QStringLiteral("500")));
    // A recompute sees the table as it is.
    EXPECT_EQ(foot(true, true).deposits, QStringLiteral("8500"));
}

TEST_F(D090ProcTest, AStoredDepositCountsOnceWithItsCurrentTotal)
{
    fixture();
    newDeposit(20240415, { QStringLiteral("12000") });
    QString err;
    ASSERT_EQ(m_proc->HozonNew(1, err), 1) << err.toStdString();
    ASSERT_EQ(m_proc->HozonNew(0, err), 1) << err.toStdString();
    const long edp = m_proc->GetHeadData(0).toLong();
    ASSERT_EQ(m_proc->ReadDnpy(edp, err), 1);
    commit(2026, 1, 0, QStringLiteral("2000"), 0);
    const TD090Proc::Foot f = foot(true, false);
    EXPECT_EQ(f.deposits, QStringLiteral("16000"));
    EXPECT_EQ(f.balance, QStringLiteral("64000"));
}

TEST_F(D090ProcTest, CustomersWithoutBillingFigures)
{
    fixture();
    struct Case {
        const char *name;
        const char *sql;
        const char *lastBilled;
        const char *deposits;
        const char *balance;
    };
    // In turn: each case keeps the change of the one before.
    // clang-format off
    const Case cases[] = {
        // A billing group but no cutoff yet: A runs from the base day.
        {"no cutoff yet", "DELETE FROM SkySmkr", "", "29000", "54000"},
        // No billing group: "-" for L and A, the balance as ever.
        {"ad hoc billing", "UPDATE Tksk SET iTkskShmCd = 0 WHERE iTkskEDPNo = 3", "-", "-", "54000"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QString::fromLatin1(c.sql)));
        newDeposit(20240415, { QStringLiteral("12000") });
        const TD090Proc::Foot f = foot(true, true);
        EXPECT_EQ(f.lastBilled, QString::fromLatin1(c.lastBilled));
        EXPECT_EQ(f.deposits, QString::fromLatin1(c.deposits));
        EXPECT_EQ(f.balance, QString::fromLatin1(c.balance));
    }
}

TEST_F(D090ProcTest, NoCustomerGivesNoFigures)
{
    QString err;
    ASSERT_EQ(m_proc->ReadDnpy(-1, err), 1);
    TD090Proc::Foot f;
    EXPECT_EQ(m_proc->GetFootData(f, err, true, true), 0);
    EXPECT_EQ(err, QStringLiteral("Z304E_NO_TOKUISAKI"));
    EXPECT_EQ(f.balance, QString());
    EXPECT_EQ(f.total, QStringLiteral("0"));
}

TEST_F(D090ProcTest, TheSalesSlipsCustomer)
{
    fixture();
    QString code, err;
    EXPECT_EQ(m_proc->ReadUrgTkskCd(901, code, err), 1);
    EXPECT_EQ(code, QStringLiteral("000003"));
    EXPECT_EQ(m_proc->ReadUrgTkskCd(999, code, err), 1);
    EXPECT_EQ(code, QString());
}

} // namespace
