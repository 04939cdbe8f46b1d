// The kinds' own rules: what each kind does differently (stock, credit, red
// slips, orders, open quantities, payment kinds), where its positions point,
// and the open quantity of an order line computed by the engine.

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/SlipRules.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/bizobj/TqcomUrgDnpy.h"

#include <gtest/gtest.h>

namespace
{

const char *columnAt(const slip::Column *cols, int count, int pos)
{
    for (int i = 0; i < count; ++i) {
        if (cols[i].pos == pos)
            return cols[i].name;
    }
    return "";
}

// Each kind's rules as the kind behaves; the positions without item codes
// must name the columns they stand for, the open items must be in the lines.
TEST(SlipKindRules, EachKindDeclaresHowItDiffers)
{
    struct Case {
        const slip::Kind *kind;
        int stockSign;
        const char *redSourceColumn; // "" none
        bool credit;
        const char *orderEdpColumn; // "" none
        bool orderDate;
        int open, delivered;
        const char *openColumn, *deliveredColumn;
    };
    // clang-format off
    const Case cases[] = {
        {&TqcomUrgDnpy::kind(), -1, "iMotoUrgEDPNo", true, "iJchEDPNo", true, 0, 0, "", ""},
        {&TQcomMtsmr::kind(), 0, "", false, "", false, 0, 0, "", ""},
        {&TqcomJchDnpy::kind(), 0, "", false, "", false, 2014, 19053, "mJchZanSry", "mUrgZumiSry"},
        {&TqcomHtchDnpy::kind(), 0, "", false, "", false, 0, 0, "", ""},
        {&TqcomShirDnpy::kind(), 1, "", false, "", false, 0, 0, "", ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        const slip::Kind &k = *c.kind;
        SCOPED_TRACE(k.name);
        const slip::Rules &r = k.rulesOf();
        EXPECT_EQ(r.stockSign(), c.stockSign);
        EXPECT_STREQ(r.redSourcePos() < 0 ? "" : columnAt(k.headColumns, k.headColumnCount, r.redSourcePos()),
            c.redSourceColumn);
        EXPECT_EQ(r.creditSql() != nullptr, c.credit);
        EXPECT_STREQ(r.orderRef().edpLinePos < 0
                ? ""
                : columnAt(k.lineColumns, k.lineColumnCount, r.orderRef().edpLinePos),
            c.orderEdpColumn);
        EXPECT_EQ(r.orderRef().dateSql != nullptr, c.orderDate);
        EXPECT_EQ(r.openItems().open, c.open);
        EXPECT_EQ(r.openItems().delivered, c.delivered);
        const auto lineColumn = [&k](int code) {
            return code == 0 ? "" : columnAt(k.lineColumns, k.lineColumnCount, k.linePositionOf(code));
        };
        EXPECT_STREQ(lineColumn(c.open), c.openColumn);
        EXPECT_STREQ(lineColumn(c.delivered), c.deliveredColumn);
        // No kind here has payment lines.
        for (int work = 0; work <= 9; ++work)
            EXPECT_EQ(r.paymentRole(work), slip::PaymentRole::None) << work;
    }
}

TEST(SlipKindRules, OrderLineKeepsWhatIsNotDeliveredYet)
{
    using slip::LineRole;
    struct Case {
        LineRole role;
        const char *quantity, *delivered, *open;
    };
    // clang-format off
    const Case cases[] = {
        {LineRole::Product, "10", "0", "10"},
        {LineRole::Product, "10", "3", "7"},
        {LineRole::Product, "10", "10", "0"},
        {LineRole::Product, "10", "12", "0"},       // over-delivered: nothing open
        {LineRole::Product, "2.5", "0.75", "1.75"},
        {LineRole::Product, "-5", "-2", "-3"},      // goods taken back
        {LineRole::Product, "-5", "-7", "0"},
        {LineRole::Product, "0", "0", "0"},
        {LineRole::Discount, "10", "0", "0"},
        {LineRole::Other, "3", "0", "0"},
        {LineRole::Comment, "3", "0", "0"},
    };
    // clang-format on
    const slip::Rules &order = TqcomJchDnpy::kind().rulesOf();
    const slip::Rules &none = slip::defaultRules();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(int(c.role))
                         .arg(QLatin1StringView(c.quantity), QLatin1StringView(c.delivered))
                         .toStdString());
        EXPECT_EQ(slipmath::text(order.openQuantity(c.role, _CDecimal(c.quantity), _CDecimal(c.delivered))),
            QLatin1StringView(c.open));
        EXPECT_TRUE(none.openQuantity(c.role, _CDecimal(c.quantity), _CDecimal(c.delivered)).isZero());
    }
}

// The payment kinds of deposits and payments (fixed classification 21003 /
// 25004): a bill needs its due date and number, a discount pairs with the
// line above, everything else is an amount.
TEST(SlipKindRules, PaymentKindsOfDepositsAndPayments)
{
    using slip::PaymentRole;
    const PaymentRole expected[] = { PaymentRole::None, PaymentRole::Money, PaymentRole::Money,
        PaymentRole::Money, PaymentRole::Bill, PaymentRole::Money, PaymentRole::Money, PaymentRole::Discount,
        PaymentRole::Money, PaymentRole::None };
    const slip::PaymentRules payments;
    for (int work = 0; work < int(std::size(expected)); ++work) {
        SCOPED_TRACE(work);
        EXPECT_EQ(payments.paymentRole(work), expected[work]);
        EXPECT_EQ(payments.stockSign(), 0);
        EXPECT_EQ(payments.openItems().open, 0);
    }
}

class SlipRulesEngineTest : public SlipTestEnv
{
protected:
    QString call(TSlipEngine &e, QStringList &buf, long ctrl, long sub, long row = 0, long field = 0)
    {
        QString err;
        long r = 0;
        e.DoProc(ctrl, sub, row, field, buf, err, r);
        return err;
    }
    // Commits a line item of a new slip.
    QString setLine(TSlipEngine &e, QStringList &buf, int row, int code, const QString &text)
    {
        const slip::Kind &k = e.kind();
        const int pos = k.linePositionOf(code);
        EXPECT_GE(pos, 0) << code;
        buf[k.lineSlot(row, pos)] = text;
        return call(e, buf, 1, 2 | 16, row + 1, pos + 1);
    }
    QString lineText(const TSlipEngine &e, const QStringList &buf, int row, int code)
    {
        const slip::Kind &k = e.kind();
        return buf.at(k.lineSlot(row, k.linePositionOf(code)));
    }
};

// The engine fills an order line's open quantity from the kind's rules as the
// quantity or the delivered quantity change; a sales line's 2014 (the open
// quantity of the order it was carried from) is not the sales kind's to
// compute and stays as it was.
TEST_F(SlipRulesEngineTest, OrderLineOpenQuantityFollowsTheLine)
{
    TSlipEngine order(TqcomJchDnpy::kind());
    order.setToday(kToday);
    QStringList buf(TqcomJchDnpy::kind().slotCount(), QString());
    ASSERT_EQ(call(order, buf, 6, 49), QString());
    ASSERT_EQ(call(order, buf, 1, 273), QString());
    const slip::Kind &k = order.kind();
    buf[k.headPositionOf(1041)] = QStringLiteral("000003");
    ASSERT_EQ(call(order, buf, 1, 1 | 16, 0, k.headPositionOf(1041) + 1), QString());

    ASSERT_EQ(setLine(order, buf, 0, 19007, QStringLiteral("1")), QString());
    ASSERT_EQ(setLine(order, buf, 0, 1013, QStringLiteral("A0001")), QString());
    ASSERT_EQ(setLine(order, buf, 0, 1087, QStringLiteral("10")), QString());
    EXPECT_EQ(lineText(order, buf, 0, 2014), QStringLiteral("10"));
    ASSERT_EQ(setLine(order, buf, 0, 19053, QStringLiteral("4")), QString());
    EXPECT_EQ(lineText(order, buf, 0, 2014), QStringLiteral("6"));
    ASSERT_EQ(setLine(order, buf, 0, 1087, QStringLiteral("3")), QString());
    EXPECT_EQ(lineText(order, buf, 0, 2014), QStringLiteral("0"));
    // A discount line keeps nothing open.
    ASSERT_EQ(setLine(order, buf, 1, 19007, QStringLiteral("2")), QString());
    ASSERT_EQ(setLine(order, buf, 1, 2026, QStringLiteral("100")), QString());
    EXPECT_EQ(lineText(order, buf, 1, 2014), QStringLiteral("0"));
    call(order, buf, 6, 50);

    TSlipEngine sales(TqcomUrgDnpy::kind());
    sales.setToday(kToday);
    QStringList sb(TqcomUrgDnpy::kind().slotCount(), QString());
    ASSERT_EQ(call(sales, sb, 6, 49), QString());
    ASSERT_EQ(call(sales, sb, 1, 273), QString());
    ASSERT_EQ(setLine(sales, sb, 0, 20014, QStringLiteral("1")), QString());
    ASSERT_EQ(setLine(sales, sb, 0, 1013, QStringLiteral("A0001")), QString());
    sb[sales.kind().lineSlot(0, sales.kind().linePositionOf(2014))] = QStringLiteral("8");
    ASSERT_EQ(setLine(sales, sb, 0, 1087, QStringLiteral("5")), QString());
    EXPECT_EQ(lineText(sales, sb, 0, 2014), QStringLiteral("8"));
    call(sales, sb, 6, 50);
}

// The tax of a slip follows the partner's timing and rounding for every
// kind: the sales slip through its own items (filled from the customer),
// estimates and orders from the customer, purchases from the supplier; a
// kind without a partner item (purchase orders) from the company. Lines of
// 3,055, 3,055 and 1,003 at 10 %: per line 305.5 + 305.5 + 100.3, per slip
// 711.3; per invoice the slip carries no tax added on top.
TEST_F(SlipRulesEngineTest, TaxFollowsThePartnersTimingAndRoundingInEveryKind)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Shirsk (iShirskEDPNo, cShirskCd, cShirskNm) VALUES (1, "
                                    "'000001', '東和文具')")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTkskNInt1 = 1 WHERE cTkskCd = '000003'")));
    struct KindCase {
        const slip::Kind *kind;
        int lineKind; // the line-kind item (a product line is its value 1)
        const char *partner; // null: the kind has no partner item
    };
    const KindCase kinds[] = {
        { &TqcomUrgDnpy::kind(), 20014, "000003" },
        { &TQcomMtsmr::kind(), 18022, "000003" },
        { &TqcomJchDnpy::kind(), 19007, "000003" },
        { &TqcomShirDnpy::kind(), 24010, "000001" },
        { &TqcomHtchDnpy::kind(), 23008, nullptr },
    };
    struct TaxCase {
        int timing, rounding;
        const char *tax;
    };
    // clang-format off
    const TaxCase taxes[] = {
        {1, 1, "710"}, {1, 2, "713"}, {1, 3, "712"},
        {2, 1, "711"}, {2, 2, "712"}, {2, 3, "711"},
        {3, 1, "0"},   {3, 2, "0"},   {3, 3, "0"},
    };
    // clang-format on
    const char *const prices[] = { "3055", "3055", "1003" };
    for (const KindCase &kc : kinds) {
        const slip::Kind &k = *kc.kind;
        for (const TaxCase &tc : taxes) {
            SCOPED_TRACE(QStringLiteral("%1 timing %2 rounding %3")
                             .arg(QLatin1StringView(k.name))
                             .arg(tc.timing)
                             .arg(tc.rounding)
                             .toStdString());
            // The partner says one thing, the company the opposite.
            const int other = tc.timing == 1 ? 2 : 1, otherRounding = tc.rounding == 1 ? 2 : 1;
            ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTaxKsnTmng = ?, iTaxHsShr = ? WHERE cTkskCd = "
                                            "'000003'"),
                { tc.timing, tc.rounding }));
            ASSERT_TRUE(exec(QStringLiteral("UPDATE Shirsk SET iTaxKsnTmng = ?, iTaxHsShr = ?"),
                { tc.timing, tc.rounding }));
            ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iHnbTaxKsnHsShr = ?, iTaxHsShr = ?"),
                kc.partner ? QVariantList { other, otherRounding } : QVariantList { tc.timing, tc.rounding }));
            TSlipEngine e(k);
            e.setToday(kToday);
            QStringList buf(k.slotCount(), QString());
            ASSERT_EQ(call(e, buf, 6, 49), QString());
            ASSERT_EQ(call(e, buf, 1, 273), QString());
            if (kc.partner) {
                const int pos = k.headPositionOf(k.items.customer);
                buf[pos] = QString::fromLatin1(kc.partner);
                ASSERT_EQ(call(e, buf, 1, 1 | 16, 0, pos + 1), QString());
            }
            for (int row = 0; row < 3; ++row) {
                ASSERT_EQ(setLine(e, buf, row, kc.lineKind, QStringLiteral("1")), QString());
                ASSERT_EQ(setLine(e, buf, row, 1013, QStringLiteral("A0001")), QString());
                ASSERT_EQ(setLine(e, buf, row, 1087, QStringLiteral("1")), QString());
                ASSERT_EQ(setLine(e, buf, row, 1088, QString::fromLatin1(prices[row])), QString());
            }
            const QString tax = QString::fromLatin1(tc.tax);
            EXPECT_EQ(buf.at(k.headPositionOf(2016)), tax);
            EXPECT_EQ(buf.at(k.headPositionOf(2022)), QString::number(7113 + tax.toInt()));
            call(e, buf, 6, 50);
        }
    }
}

} // namespace
