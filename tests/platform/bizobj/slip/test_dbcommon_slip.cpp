// The slip look-ups of the database-common service on the sample company.

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "platform/managers/TDBCommon.h"
#include "platform/managers/TProcHpr.h"

// Checks the values that the shared look-ups hand to the slip code: decimals, classification
// codes, the empty and error tests, new numbers and the login user. The fixture adds nothing to
// its base, whose SetUp makes the sample company and logs in user 1 before each test. Inside a
// test the order matters, since later expectations build on rows inserted or variables filled
// earlier.
class DbCommonSlipTest : public SlipTestEnv
{
};

TEST_F(DbCommonSlipTest, DecimalsOfTheUserBeforeTheItemMaster)
{
    TDBCommon *c = TDBCommon::Instance();
    EXPECT_EQ(c->GetDecKetaSu(1088, 1), 2);
    EXPECT_EQ(c->GetDecKetaSu(2031, 1), 0);
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO UserKmk (iUserCd, iKmkCd, iDecKetaSu) VALUES (1, 1088, 4)")));
    // The same instance must see the new row at once: user 1 goes from 2 to 4, while user 2,
    // without a row, keeps 2.
    EXPECT_EQ(c->GetDecKetaSu(1088, 1), 4);
    EXPECT_EQ(c->GetDecKetaSu(1088, 2), 2);
    EXPECT_EQ(c->GetDecKetaSu(424242, 1), 0);
}

TEST_F(DbCommonSlipTest, FixedClassificationsAndEmptyValues)
{
    TDBCommon *c = TDBCommon::Instance();
    EXPECT_EQ(c->GetSgyCd(20014, 9), 9);
    EXPECT_EQ(c->GetSgyCd(20014, 0), 0);
    EXPECT_EQ(c->GetSgyCd(20014, 42), 0);
    EXPECT_EQ(c->GetKoteiKbnCd(20003, 2), 2);
    EXPECT_EQ(c->GetKoteiKbnCd(20003, 7), 0);
    QString work, name, message;
    EXPECT_EQ(c->ChkKoteiKbn(20014, QStringLiteral("2"), work, name, message), 1);
    EXPECT_EQ(work, QStringLiteral("2"));
    EXPECT_EQ(name, QStringLiteral("返品"));
    EXPECT_EQ(message, QStringLiteral("商品返品"));
    // The name still holds the text of the accepted code, so this proves that a refusal clears it.
    EXPECT_EQ(c->ChkKoteiKbn(20014, QStringLiteral("x"), work, name, message), 0);
    EXPECT_EQ(name, QString());

    EXPECT_TRUE(TDBCommon::IsEmptyVal(QStringLiteral(" \u3000"), 0));
    EXPECT_FALSE(TDBCommon::IsEmptyVal(QStringLiteral("0"), 0));
    // With 1 as second argument a zero counts as empty too; with 0 only blanks do, the full-width
    // space included.
    EXPECT_TRUE(TDBCommon::IsEmptyVal(QStringLiteral("0"), 1));
    EXPECT_TRUE(TDBCommon::IsEmptyVal(QStringLiteral(" 0.00 "), 1));
    EXPECT_FALSE(TDBCommon::IsEmptyVal(QStringLiteral("3"), 1));

    // One E entry makes the whole list an error, even behind a W entry.
    EXPECT_TRUE(TDBCommon::IsError(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;1-9-Z303E_SHHN_NOTFOUND")));
    EXPECT_FALSE(
        TDBCommon::IsError(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;0-0-Z303W_CHANGE_SEIKYUJYOUTAI")));
    EXPECT_TRUE(TDBCommon::IsError(QStringLiteral("[SQLEXCEPT]locked")));
    EXPECT_FALSE(TDBCommon::IsError(QString()));
}

TEST_F(DbCommonSlipTest, NextSlipNumberIsOfferedNotTaken)
{
    TDBCommon *c = TDBCommon::Instance();
    QString code;
    ASSERT_TRUE(c->GetNewCode(8, code, {}));
    EXPECT_EQ(code, QStringLiteral("000001"));
    // Asking again gives the same number, as the look-up does not advance the counter.
    ASSERT_TRUE(c->GetNewCode(8, code, {}));
    EXPECT_EQ(code, QStringLiteral("000001"));
    ASSERT_TRUE(c->GetNewCode(8, code, { QStringLiteral("0") }));
    EXPECT_EQ(code, QString());
    // A number on a slip already is passed over unless numbers may repeat.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo) VALUES (1, '000001')")));
    ASSERT_TRUE(c->GetNewCode(8, code, {}));
    EXPECT_EQ(code, QStringLiteral("000002"));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iDnpyNoSaiShyKb = 1")));
    ASSERT_TRUE(c->GetNewCode(8, code, {}));
    EXPECT_EQ(code, QStringLiteral("000001"));
    ASSERT_TRUE(c->GetNewCode(10, code, {}));
    EXPECT_EQ(code, QStringLiteral("000001"));
    EXPECT_FALSE(c->GetNewCode(99, code, {}));

    QString formatted;
    EXPECT_TRUE(c->GetFormatedCd(4, QStringLiteral("7"), formatted));
    EXPECT_EQ(formatted, QStringLiteral("0007"));
}

TEST_F(DbCommonSlipTest, LoginUserFromVisitor)
{
    TProcHpr hpr;
    long number = -1;
    QString name, error;
    ASSERT_TRUE(hpr.GetLoginUser(number, name, error));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(name, QStringLiteral("管理者"));
    // The number still holds 1 here, so the 0 below must come from the failed call.
    login(9);
    EXPECT_FALSE(hpr.GetLoginUser(number, name, error));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(error, QStringLiteral("0000E_CANT_READ_USERINFO"));
}
