// The logic under the shared dialogs: formulas, prices, preset store, slip
// search and the customer facts, over the sample company.

#include "platform/dialogs/YA00Info.h"
#include "platform/dialogs/YA10Search.h"
#include "platform/dialogs/YA20Store.h"
#include "platform/dialogs/YA30Price.h"
#include "platform/dialogs/YA40Formula.h"

#include "SampleDbTest.h"

namespace
{

// clang-format off
struct EvalCase { const char *name; const char *formula; const char *a, *b, *c; bool ok; const char *result; };
// The last column has two uses: the plain result when ok is true, the error code when it is false.
// The quotient row fixes the precision of a division: 1/3 comes back as 0.3333, cut after four
// decimals. A constant may have no more than four decimals either, so 1.08 passes and 1.23456 is
// refused as a formula error.
const EvalCase kEval[] = {
    { "product",            "A*B",        "2.5", "4",   "0", true,  "10" },
    { "parentheses",        "(A+B)/C",    "1",   "2",   "4", true,  "0.75" },
    { "full-width",         "Ａ×Ｂ÷２",   "3",   "5",   "0", true,  "7.5" },
    { "circled names",      "①+②+③",     "1",   "2",   "3", true,  "6" },
    { "unary minus",        "-A+3",       "5",   "0",   "0", true,  "-2" },
    { "constant decimals",  "A*1.08",     "100", "0",   "0", true,  "108" },
    { "quotient cut",       "A/B",        "1",   "3",   "0", true,  "0.3333" },
    { "division by zero",   "A/B",        "1",   "0",   "0", false, "YA40E_ZERODIV" },
    { "dangling sign",      "A*",         "1",   "1",   "0", false, "YA40E_FORMULA" },
    { "unknown name",       "A+D",        "1",   "1",   "0", false, "YA40E_FORMULA" },
    { "five decimals",      "A*1.23456",  "1",   "0",   "0", false, "YA40E_FORMULA" },
    { "unclosed",           "(A+B",       "1",   "1",   "0", false, "YA40E_FORMULA" },
    { "empty",              "",           "1",   "1",   "0", false, "YA40E_FORMULA" },
    { "overflow",           "A*B",        "99999999999", "99999999999", "0", false, "YA40E_OVERFLOW" },
};
// clang-format on

TEST(YA40Formula, EvaluatesOverTheThreeValues)
{
    for (const EvalCase &c : kEval) {
        SCOPED_TRACE(c.name);
        // The position in this array decides the name: index 0 is A or ①, index 1 is B or ②, index
        // 2 is C or ③. Values a formula doesn't name still have to be supplied, so the table fills
        // them with 0 or 1.
        const _CDecimal v[3] = { _CDecimal(c.a), _CDecimal(c.b), _CDecimal(c.c) };
        _CDecimal out;
        QString error;
        // The formulas are read as UTF-8 because some hold full-width signs, digits and circled
        // numbers. Ａ×Ｂ÷２ with 3 and 5 must give 3*5/2 = 7.5, just as the half-width spelling
        // would.
        const bool ok = ya40::evaluate(QString::fromUtf8(c.formula), v, &out, &error);
        EXPECT_EQ(ok, c.ok);
        // A single comparison serves both outcomes, so a failing formula has to deliver the exact
        // code and not just return false. Division by zero and overflow have codes of their own,
        // apart from the code for a malformed formula.
        EXPECT_EQ(ok ? out.toPlainString() : error, QString::fromUtf8(c.result));
    }
}

// Unlike evaluate, answer takes its values as typed text and applies the formula's own decimals
// and rounding. The rounding codes are 1 for cut, 2 for up and 3 for half up: 29/10 = 2.9 cut to 0
// places is 2, while 21/10 = 2.1 rounded up is 3. Half up goes away from zero for negative
// numbers, so -1/4 = -0.25 becomes -0.3 at one place.
TEST(YA40Formula, AnswerKeepsTheFormulasDecimalsAndRounding)
{
    struct Case {
        const char *name;
        int decimals, rounding;
        const char *a, *b;
        const char *answer;
    };
    // clang-format off
    const Case cases[] = {
        { "half up, 2 places",  2, 3, "1",   "3",   "0.33" },
        { "half up, 0 places",  0, 3, "5",   "2",   "3" },
        { "cut",                0, 1, "29",  "10",  "2" },
        { "up",                 0, 2, "21",  "10",  "3" },
        { "negative half up",   1, 3, "-1",  "4",   "-0.3" },
        { "four places kept",   4, 3, "1",   "8",   "0.125" },
        { "thousands",          0, 3, "1,200", "1", "1200" },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ya40::Formula f;
        f.text = QStringLiteral("A/B");
        f.decimals = c.decimals;
        f.rounding = c.rounding;
        // The third value is a null string, which must not fail the call because A/B doesn't use
        // C. The thousands case passes "1,200" here, so separators in typed values have to be
        // accepted.
        const QString values[3] = { QString::fromUtf8(c.a), QString::fromUtf8(c.b), QString() };
        QString text, error;
        ASSERT_TRUE(ya40::answer(f, values, &text, &error)) << error.toStdString();
        // Both sides are compared as decimals, not as text, so the check does not depend on how
        // many trailing zeros the answer is written with. 1/8 at four places may read 0.1250 or
        // 0.125.
        EXPECT_EQ(_CDecimal(text), _CDecimal(c.answer)) << text.toStdString();
    }
    // The result is a bit mask with A = 1, B = 2 and C = 4. A*C therefore gives 1 + 4 = 5, and ②
    // counts as B and gives 2.
    EXPECT_EQ(ya40::usedValues(QStringLiteral("A*C")), 5);
    EXPECT_EQ(ya40::usedValues(QStringLiteral("②")), 2);
}

// Shared by the tests that need the sample company's tables. It adds a helper that writes sales
// slips, so a test can state just the fields it searches or reads back.
class YaLogic : public SampleDbTest
{
protected:
    // A sales slip with one line of a product at a price.
    void salesSlip(int edp, const char *no, int day, int customer, int product, const char *price, int akaden = 0,
        const char *memo = "")
    {
        // The customer name, the amount of 1000 and staff number 1 are the same on every slip
        // written here. Tests that search by staff rely on this: staff 1 finds all the slips they
        // add. The stored name does not follow the customer number.
        sql(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, iAkdnSht, "
                           "cTky, mTtlKngk, iJshTntshEDPNo) VALUES (?, ?, ?, ?, '得意先', ?, ?, 1000, 1)"),
            { edp, QString::fromLatin1(no), day, customer, akaden, QString::fromUtf8(memo) });
        // The price is bound as text, which lets a case give an exact decimal without passing
        // through a floating-point number.
        sql(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, mTnk) VALUES (?, 1, 1, ?, ?)"),
            { edp, product, QString::fromLatin1(price) });
    }
};

// Joins caption and price into one text per entry and keeps the order, so one list comparison
// checks the captions, the amounts and the sequence in which the prices are offered.
QStringList captionsOf(const QList<ya30::Price> &prices)
{
    QStringList out;
    for (const ya30::Price &p : prices)
        out << p.caption + QLatin1Char('=') + p.price;
    return out;
}

// Expects the full price list for a known customer, then the shorter list without one, then the
// refusal of an unknown product.
TEST_F(YaLogic, UnitPricesOfAProductForACustomer)
{
    salesSlip(901, "000901", 20260301, 1, 1, "105");
    salesSlip(902, "000902", 20260305, 1, 1, "108");
    salesSlip(903, "000903", 20260310, 1, 1, "-999", 2); // a red slip: not a price offered
    // Sets the customer's price class to 2 and the rate to 80. The class makes the second entry
    // follow sales price 2, which is 0, and the rate gives 80% of the standard retail price: 150 *
    // 80 / 100 = 120. That it equals sales price 1 is a coincidence of the sample data.
    sql(QStringLiteral("UPDATE Tksk SET iTnkKb = 2, mKkrts = 80 WHERE iTkskEDPNo = 1"));

    ya30::Query q;
    q.productEdp = 1;
    q.customerEdp = 1;
    ya30::Product product;
    QList<ya30::Price> prices;
    QString error;
    ASSERT_TRUE(ya30::read(q, &product, &prices, &error)) << error.toStdString();
    EXPECT_EQ(product.code, QStringLiteral("A0001"));
    // The previous price must be 108, from slip 000902. Slip 000901 is older, and 000903, though
    // the newest, is passed over because of its red slip mark.
    EXPECT_EQ(captionsOf(prices),
        QStringList({ "得意先単価=100", "売価2（単価区分）=0", "前回単価=108", "掛率単価=120", "標準小売単価=150",
            "売価1=120", "売価2=0", "売価3=0", "売価4=0", "原価=60" }));
    // Index 2 is the previous price in the list above. Its note tells the user which slip the
    // price came from, as day and slip number.
    EXPECT_EQ(prices.at(2).note, QStringLiteral("2026/03/05 000902"));

    // Tax included (1129 = 2), by product code, no customer: the tax-included sales prices.
    q = ya30::Query();
    // The query was reset, so no customer is set and the customer's own prices drop out of the
    // list. That moves sales price 1 to index 1, which is why the check below takes two entries
    // from there. The tax-included price is 120 plus 10%, 132.
    q.productCode = QStringLiteral("A0001");
    q.taxKb = 2;
    ASSERT_TRUE(ya30::read(q, &product, &prices, &error));
    EXPECT_EQ(captionsOf(prices).mid(1, 2), QStringList({ "売価1=132", "売価2=0" }));

    // An unknown product code has to fail with the end-of-file code instead of returning an empty
    // price list as a success.
    q.productCode = QStringLiteral("NOPE");
    EXPECT_FALSE(ya30::read(q, &product, &prices, &error));
    EXPECT_EQ(error, QStringLiteral("0-0-Z000N_READ_EOF"));
}

// normalise returns the plain decimal text, or an empty string for a refusal. Separators,
// surrounding blanks and trailing zeros are dropped, so " 12.50 " becomes 12.5. Negative amounts,
// a fifth decimal and an eleven-digit whole part are refused. Empty input gives the same empty
// result, so a caller can't tell it from a refusal by the result alone.
TEST(YA30Price, TypedPricesAreExactOrRefused)
{
    const std::pair<const char *, const char *> cases[] = { { "1,200", "1200" }, { " 12.50 ", "12.5" },
        { "0.0001", "0.0001" }, { "-5", "" }, { "1.23456", "" }, { "12345678901", "" }, { "abc", "" }, { "", "" } };
    for (const auto &[typed, want] : cases)
        EXPECT_EQ(ya30::normalise(QString::fromLatin1(typed)), QString::fromLatin1(want)) << typed;
}

// Follows one preset through its life: stored, read back, replaced, listed, refused in bad
// variants and removed. The steps build on each other, as later ones use the edp number handed out
// by the first save.
TEST_F(YaLogic, PresetsAreStoredListedReplacedAndRemoved)
{
    // A record is one flat list of exactly kSlotCount texts. Head fields sit at fixed slots, and
    // the fields of a line are reached through lineSlot(line, field) with lines counted from 0.
    QStringList record;
    for (int i = 0; i < ya20::kSlotCount; ++i)
        record << QString();
    // Slot 0 carries the kind. save takes no kind argument, yet the preset turns up later under
    // list(3), so the kind comes from this slot.
    record[0] = QStringLiteral("3");
    record[7] = QStringLiteral("000001");
    record[ya20::kLineCountSlot] = QStringLiteral("2");
    record[ya20::lineSlot(0, 5)] = QStringLiteral("A0001");
    record[ya20::lineSlot(1, 5)] = QStringLiteral("A0002");
    // Line index 98 is the 99th and last line. It lies far beyond the line count of 2 set above,
    // which shows that slots are stored whatever the count says.
    record[ya20::lineSlot(98, 5)] = QStringLiteral("last line slot");

    qint64 edp = 0;
    QString error;
    ASSERT_TRUE(ya20::save(record, 5, QStringLiteral("毎月の定期便"), &edp, &error)) << error.toStdString();
    QStringList back;
    ASSERT_TRUE(ya20::load(edp, &back, &error));
    // The whole list is compared, so empty slots must come back as empty entries in their places.
    // If loading left them out, all following slots would shift.
    EXPECT_EQ(back, record);

    // The same number again replaces it; another kind keeps its own numbers.
    record[ya20::lineSlot(1, 5)] = QStringLiteral("A0004");
    qint64 again = 0;
    ASSERT_TRUE(ya20::save(record, 5, QStringLiteral("定期便（改）"), &again, &error));
    // The preset is identified by kind and number, here 3 and 5. Saving that pair again keeps the
    // edp number and replaces the name and slots, so references to the preset stay valid.
    EXPECT_EQ(again, edp);
    ASSERT_TRUE(ya20::load(edp, &back, &error));
    EXPECT_EQ(back.at(ya20::lineSlot(1, 5)), QStringLiteral("A0004"));
    QList<ya20::Entry> entries;
    ASSERT_TRUE(ya20::list(3, &entries, &error));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("定期便（改）"));
    EXPECT_EQ(entries.first().lines, 2);
    ASSERT_TRUE(ya20::list(1, &entries, &error));
    EXPECT_TRUE(entries.isEmpty());
    int next = 0;
    ASSERT_TRUE(ya20::nextNumber(3, &next, &error));
    // Number 5 is the one number taken in kind 3, so the next one offered is 6.
    EXPECT_EQ(next, 6);

    // Refusals write nothing.
    struct Refusal {
        const char *name;
        const char *lines;
        int number;
        QString title;
        const char *code;
    };
    // The name limit counts bytes, not characters: fifteen double-byte kana and one letter are 15
    // * 2 + 1 = 31 bytes, one over the 30 allowed. A name of blanks counts as empty, and numbers
    // start at 1.
    const Refusal refusals[] = {
        { "100 lines", "100", 7, QStringLiteral("多すぎ"), "1000N_MEISAI_99_OVER" },
        { "empty name", "2", 7, QStringLiteral("  "), "YA20E_NAME" },
        { "31 bytes", "2", 7, QStringLiteral("あいうえおかきくけこさしすせそa"), "YA20E_NAME" },
        { "number 0", "2", 0, QStringLiteral("名前"), "YA20E_NUMBER" },
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        // Each case starts from a fresh copy of the valid record, so nothing but the listed fault
        // can cause the refusal.
        QStringList bad = record;
        bad[ya20::kLineCountSlot] = QString::fromLatin1(r.lines);
        qint64 none = 0;
        EXPECT_FALSE(ya20::save(bad, r.number, r.title, &none, &error));
        EXPECT_EQ(error, QString::fromLatin1(r.code));
    }
    QStringList longSlot = record;
    longSlot[9] = QString(256, QLatin1Char('x'));
    // A slot of 256 characters is too long. The call is given the live edp variable, and the load
    // and remove below still use it, so a refused save has to leave that number as it was.
    EXPECT_FALSE(ya20::save(longSlot, 8, QStringLiteral("長い"), &edp, &error));
    EXPECT_EQ(error, QStringLiteral("YA20E_SLOT"));
    // One head row proves two things: the replacing save added no second preset, and none of the
    // refused saves left a head behind.
    EXPECT_EQ(fdktest::ScalarSql(m_db, QStringLiteral("SELECT count(*) FROM OkmrDnpy")).toInt(), 1);

    // A stored line count above 99 is not handed out.
    sql(QStringLiteral("UPDATE OkmrDnpyMs SET cData = '120' WHERE iSlotNo = 50"));
    EXPECT_FALSE(ya20::load(edp, &back, &error));
    EXPECT_EQ(error, QStringLiteral("1000N_MEISAI_99_OVER"));

    ASSERT_TRUE(ya20::remove(edp, &error));
    // The slot rows must go together with the head. Rows left behind would belong to no preset.
    EXPECT_EQ(fdktest::ScalarSql(m_db, QStringLiteral("SELECT count(*) FROM OkmrDnpyMs")).toInt(), 0);
}

// Keeps the order of the rows, so the comparisons below check the newest-first sorting as well as
// which slips were found.
QStringList numbersOf(const QList<ya10::Row> &rows)
{
    QStringList out;
    for (const ya10::Row &r : rows)
        out << r.number;
    return out;
}

// The sales slips the conditions find, newest first.
void expectFound(const ya10::Conditions &c, const QStringList &numbers)
{
    QList<ya10::Term> terms;
    QList<ya10::Row> rows;
    QString error;
    // An ASSERT that fails here leaves this helper but not the calling test, so the remaining
    // cases of a table still run. Kind 2, the sales slips, must be the same in both calls because
    // the terms name columns of that kind's table.
    ASSERT_TRUE(ya10::terms(2, c, &terms, &error)) << error.toStdString();
    ASSERT_TRUE(ya10::search(2, terms, &rows, &error)) << error.toStdString();
    EXPECT_EQ(numbersOf(rows), numbers);
}

// Runs the two steps of a search together: terms turns what the user typed into column conditions,
// and search executes them. The second half looks at the terms themselves and at the other kinds.
TEST_F(YaLogic, SlipSearchTurnsConditionsIntoBoundTerms)
{
    salesSlip(911, "000911", 20260401, 1, 1, "100", 0, "定期 100%");
    salesSlip(912, "000912", 20260410, 2, 1, "100", 0, "臨時 Abc");
    salesSlip(913, "000913", 20260420, 1, 1, "100", 0, "定期 ＡＢＣ");

    struct Case {
        const char *name;
        ya10::Conditions c;
        QStringList numbers;
    };
    // A date of 0 and an empty text mean no condition, so a case states just what it wants to
    // restrict. The memo is read as UTF-8 because it holds Japanese text, the codes are plain
    // Latin characters.
    auto cond = [](int from, int to, const char *nf, const char *nt, const char *partner, const char *memo) {
        ya10::Conditions c;
        c.dateFrom = from;
        c.dateTo = to;
        c.numberFrom = QString::fromLatin1(nf);
        c.numberTo = QString::fromLatin1(nt);
        c.partnerCode = QString::fromLatin1(partner);
        c.memo = QString::fromUtf8(memo);
        return c;
    };
    const Case cases[] = {
        { "all, newest first", cond(0, 0, "", "", "", ""), { "000913", "000912", "000911" } },
        { "date range", cond(20260405, 20260420, "", "", "", ""), { "000913", "000912" } },
        { "customer typed short", cond(0, 0, "", "", "1", ""), { "000913", "000911" } },
        { "unknown customer finds nothing", cond(0, 0, "", "", "777", ""), {} },
        { "number typed short", cond(0, 0, "912", "913", "", ""), { "000913", "000912" } },
        { "memo with a percent sign", cond(0, 0, "", "", "", "100%"), { "000911" } },
        { "memo wildcard is literal", cond(0, 0, "", "", "", "_"), {} },
        // The memo as stored: letters by their case, full-width apart from half-width.
        { "memo letters by case", cond(0, 0, "", "", "", "Abc"), { "000912" } },
        { "memo in other case finds nothing", cond(0, 0, "", "", "", "abc"), {} },
        { "memo full-width", cond(0, 0, "", "", "", "ＡＢＣ"), { "000913" } },
        { "memo half-width is not full-width", cond(0, 0, "", "", "", "ABC"), {} },
    };
    for (const Case &c : cases) {
        // Date ranges include their ends, as slip 000913 of 20260420 shows. An unknown customer
        // must give an empty result and not drop the condition, which would list all slips. Of the
        // two wildcard cases the underscore is the telling one: taken as a wildcard it would match
        // every memo here, while "100%" would find the same slip either way.
        SCOPED_TRACE(c.name);
        expectFound(c.c, c.numbers);
    }

    // Terms name only columns of the kind's table; a foreign column is refused.
    QList<ya10::Row> rows;
    QString error;
    // search checks the column name itself, so terms built by hand get the same check as those
    // coming from terms.
    EXPECT_FALSE(ya10::search(2, { { QStringLiteral("cPassword"), ya10::Op::Eq, 1 } }, &rows, &error));
    // The staff term and the purchase kinds (suppliers) and the deposit kind (no memo).
    ya10::Conditions staff;
    staff.staffCode = QStringLiteral("1");
    QList<ya10::Term> terms;
    ASSERT_TRUE(ya10::terms(2, staff, &terms, &error));
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms.first().column, QStringLiteral("iJshTntshEDPNo"));
    // The typed staff code has been resolved to the staff member's number by the time it is a
    // term, so search compares a number and needs no lookup of its own.
    EXPECT_EQ(terms.first().value.toLongLong(), 1);
    ya10::Conditions memo;
    memo.memo = QStringLiteral("x");
    // On the deposit kind a memo condition is dropped without an error, so the call succeeds and
    // the term list is empty.
    ASSERT_TRUE(ya10::terms(3, memo, &terms, &error));
    EXPECT_TRUE(terms.isEmpty());
    // These kinds are checked for running without an error, which proves that the staff column
    // named by terms exists in each kind's table. The rows found are not looked at.
    for (int kind : { 0, 1, 3, 4, 5 }) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(ya10::terms(kind, staff, &terms, &error));
        EXPECT_TRUE(ya10::search(kind, terms, &rows, &error)) << error.toStdString();
    }
    // An unknown kind is refused when the terms are built, before any query is run.
    EXPECT_FALSE(ya10::terms(9, staff, &terms, &error));
}

// A search text holding a control character (a NUL pasted in, a tab) finds
// what the text without it finds, on both engines: never every slip, never
// an error of the engine.
TEST_F(YaLogic, SearchTextsAreTakenWithoutControlCharacters)
{
    salesSlip(931, "000931", 20260401, 1, 1, "100", 0, "定期 便");
    salesSlip(932, "000932", 20260410, 2, 1, "100", 0, "臨時 便");
    const QChar nul(0);
    struct Case {
        const char *name;
        ya10::Conditions c;
        QStringList numbers;
    };
    // Takes a pointer to the member to fill, so one helper can set any single text condition and
    // leave the rest unset.
    auto cond = [](QString ya10::Conditions::*field, const QString &text) {
        ya10::Conditions c;
        c.*field = text;
        return c;
    };
    // Control characters are taken out before the text is judged. A memo of just a NUL becomes
    // empty and so sets no condition, which finds both slips, and a tab inside 定期 leaves the two
    // characters adjacent again. The staff case finds both slips because the helper gives them all
    // staff 1.
    const Case cases[] = {
        { "memo after a NUL", cond(&ya10::Conditions::memo, nul + QStringLiteral("臨時")), { "000932" } },
        { "memo with a tab inside", cond(&ya10::Conditions::memo, QStringLiteral("定\t期")), { "000931" } },
        { "memo of a NUL alone is no condition", cond(&ya10::Conditions::memo, QString(nul)),
            { "000932", "000931" } },
        { "number with a NUL", cond(&ya10::Conditions::numberFrom, QStringLiteral("932") + nul),
            { "000932" } },
        { "customer with a NUL", cond(&ya10::Conditions::partnerCode, QStringLiteral("2") + nul),
            { "000932" } },
        { "staff with a control character", cond(&ya10::Conditions::staffCode, QStringLiteral("\x01") + u'1'),
            { "000932", "000931" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectFound(c.c, c.numbers);
    }
}

// A compared text (=, ≠, <, ≤, >, ≥) holding a NUL is taken without it, as the
// pattern of "contains" is: the same rows on both engines, never an error.
TEST_F(YaLogic, ComparedTextsAreBoundWithoutControlCharacters)
{
    salesSlip(941, "000941", 20260401, 1, 1, "100", 0, "定期");
    salesSlip(942, "000942", 20260410, 2, 1, "100", 0, "臨時");
    const QChar nul(0);
    const QString column = QStringLiteral("cUrgDnpyNo");
    struct Case {
        const char *name;
        ya10::Op op;
        QString value;
        QStringList numbers;
    };
    // The "less" case shows that the character is removed and the text not cut there: without the
    // NUL it compares with 000942 and finds 000941, while a text ending at 0009 would find
    // nothing.
    const Case cases[] = {
        { "equal", ya10::Op::Eq, QStringLiteral("000942") + nul, { "000942" } },
        { "not equal", ya10::Op::Ne, nul + QStringLiteral("000942"), { "000941" } },
        { "less", ya10::Op::Lt, QStringLiteral("0009") + nul + QStringLiteral("42"), { "000941" } },
        { "at most", ya10::Op::Le, QStringLiteral("000941") + nul, { "000941" } },
        { "greater", ya10::Op::Gt, QStringLiteral("000941") + nul, { "000942" } },
        { "at least", ya10::Op::Ge, QStringLiteral("00094") + QChar(1) + u'2', { "000942" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<ya10::Row> rows;
        QString error;
        // The terms are passed to search directly, without going through terms, so the removal has
        // to happen where the value is bound.
        ASSERT_TRUE(ya10::search(2, { { column, c.op, c.value } }, &rows, &error)) << error.toStdString();
        EXPECT_EQ(numbersOf(rows), c.numbers);
    }
}

// The product condition: a product of the lines, or under a search pattern
// (the product classes 1 to 3 of the sample company) a class of its item.
TEST_F(YaLogic, ProductConditionFollowsTheSearchPattern)
{
    salesSlip(921, "000921", 20260401, 1, 1, "100"); // A0001: 文具 (1022 "0001"), 自社仕入 (1023 "0001")
    salesSlip(922, "000922", 20260402, 1, 6, "100"); // B0001: 事務機器 (1022 "0002"), 自社仕入
    salesSlip(923, "000923", 20260403, 1, 7, "100"); // B0002: 事務機器, 取寄せ (1023 "0002")

    struct Case {
        const char *name;
        const char *code;
        int pattern;
        QStringList numbers;
    };
    // Pattern 0 reads the code as a product code. Any other pattern here names a product class,
    // and the code is then looked up in that class, padded from its short form: "2" under 1022
    // means class 0002 and finds the slips of B0001 and B0002.
    const Case cases[] = {
        { "product code", "A0001", 0, { "000921" } },
        { "unknown product finds nothing", "Z9999", 0, {} },
        { "class of product class 1", "2", 1022, { "000923", "000922" } },
        { "class of product class 2", "1", 1023, { "000922", "000921" } },
        { "unknown class finds nothing", "9", 1022, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ya10::Conditions cond;
        // The lower date bound is inclusive, since slip 000921 of this very day is expected.
        cond.dateFrom = 20260401;
        cond.productCode = QString::fromLatin1(c.code);
        cond.productPattern = c.pattern;
        QList<ya10::Term> terms;
        QList<ya10::Row> rows;
        QString error;
        ASSERT_TRUE(ya10::terms(2, cond, &terms, &error)) << error.toStdString();
        ASSERT_TRUE(ya10::search(2, terms, &rows, &error)) << error.toStdString();
        EXPECT_EQ(numbersOf(rows), c.numbers);
        // The condition keeps its product through the store's block.
        ya10::Conditions back;
        // Packing and unpacking must return equal conditions, including the pattern. If the
        // pattern were lost, a stored class code would come back as a product code.
        ASSERT_TRUE(ya10::unpack(ya10::pack(cond), &back));
        EXPECT_EQ(back, cond);
    }
    // The deposit kind has no lines: the product adds no term.
    ya10::Conditions product;
    product.productCode = QStringLiteral("A0001");
    QList<ya10::Term> terms;
    QString error;
    ASSERT_TRUE(ya10::terms(3, product, &terms, &error));
    EXPECT_TRUE(terms.isEmpty());
    for (int kind : { 0, 1, 4, 5 }) {
        SCOPED_TRACE(kind);
        QList<ya10::Row> rows;
        ASSERT_TRUE(ya10::terms(kind, product, &terms, &error));
        EXPECT_TRUE(ya10::search(kind, terms, &rows, &error)) << error.toStdString();
    }

    // The setting's text names a pattern only when it is a shown pattern item.
    struct Pattern {
        const char *setting;
        int pattern;
    };
    // The number is read from the start of the text, so blanks around it and a letter after it do
    // no harm. 1010 is a number but not one of the shown pattern items, so it gives 0, the
    // ordinary product code search.
    const Pattern patterns[] = { { "1022", 1022 }, { " 1023 ", 1023 }, { "1024x", 1024 }, { "0", 0 }, { "", 0 },
        { "1010", 0 }, { "abc", 0 } };
    for (const Pattern &p : patterns) {
        SCOPED_TRACE(p.setting);
        QString name;
        EXPECT_EQ(ya10::searchPattern(QString::fromLatin1(p.setting), &name), p.pattern);
        if (p.pattern == 1022) {
            EXPECT_EQ(name, QStringLiteral("商品区分１"));
        }
    }
}

// The consumer edition's estimates name a consumer, a staff class and
// product texts: the conditions are on those, never on a customer, staff
// member or product number that happens to have the same code.
TEST_F(YaLogic, ConsumerEstimatesAreSearchedByConsumerStaffClassAndProductText)
{
    // The second consumer gets number 8, so a match by consumer number can be told apart from a
    // match on a row count or position.
    sql(QStringLiteral("INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm) VALUES (1, 'K01', '山田 花子'), "
                       "(8, 'K02', '佐藤 一郎')"));
    sql(QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cMstKbnNm) VALUES "
                       "(901, 18024, '0007', '店長')"));
    // Consumer 1 shares its number with customer 1: only iMtsmrNInt2 names it.
    sql(QStringLiteral(
        "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, iMtsmrNInt2, iMtsmrNKb1, "
        "iJshTntshEDPNo, cTkskNm, mTtlKngk) VALUES "
        "(931, '000931', 20260401, 0, 1, 901, 0, '山田 花子', 1000), "
        "(932, '000932', 20260402, 0, 8, 0, 0, '佐藤 一郎', 500), "
        "(933, '000933', 20260403, 1, 0, 0, 1, '得意先', 700)"));
    // The consumer lines carry product number 0 and name their product by text. SETUP-1 is free
    // text, while the line of 933 has product number 1 and an empty text, so a text search for
    // A0001 must find 931 and not 933.
    sql(QStringLiteral(
        "INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, cMtsmrMsNChr1) VALUES "
        "(931, 1, 1, 0, 'A0001'), (932, 1, 1, 0, 'SETUP-1'), (933, 1, 1, 1, '')"));

    struct Case {
        const char *name;
        const char *partner;
        const char *staff;
        const char *product;
        int pattern;
        QStringList numbers;
    };
    // clang-format off
    const Case cases[] = {
        { "consumer",                     "K01",    "",  "",        0,    { "000931" } },
        { "a customer's code is no consumer", "000001", "", "",      0,    {} },
        { "unknown consumer",             "K99",    "",  "",        0,    {} },
        { "staff class typed short",      "",       "7", "",        0,    { "000931" } },
        { "a staff member is no class",   "",       "1", "",        0,    {} },
        { "product by its code",          "",       "",  "A0001",   0,    { "000931" } },
        { "free product text",            "",       "",  "SETUP-1", 0,    { "000932" } },
        { "class of the product text",    "",       "",  "1",       1022, { "000931" } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ya10::Conditions cond;
        cond.partnerCode = QString::fromLatin1(c.partner);
        cond.staffCode = QString::fromLatin1(c.staff);
        cond.productCode = QString::fromLatin1(c.product);
        cond.productPattern = c.pattern;
        QList<ya10::Term> terms;
        QList<ya10::Row> rows;
        QString error;
        // The last argument selects the consumer edition and has to be the same in both calls: a
        // product text term is refused by search on this kind when the flag is missing, as the end
        // of this test shows.
        ASSERT_TRUE(ya10::terms(0, cond, &terms, &error, true)) << error.toStdString();
        ASSERT_TRUE(ya10::search(0, terms, &rows, &error, true)) << error.toStdString();
        EXPECT_EQ(numbersOf(rows), c.numbers);
    }
    // The ordinary edition's estimate search stays on customers and product numbers.
    ya10::Conditions customer;
    // Both conditions must hold at once. Slip 933 has the customer and the product number; 931
    // names the same product but by text, so the ordinary search leaves it out.
    customer.partnerCode = QStringLiteral("000001");
    customer.productCode = QStringLiteral("A0001");
    QList<ya10::Term> terms;
    QList<ya10::Row> rows;
    QString error;
    ASSERT_TRUE(ya10::terms(0, customer, &terms, &error)) << error.toStdString();
    ASSERT_TRUE(ya10::search(0, terms, &rows, &error)) << error.toStdString();
    EXPECT_EQ(numbersOf(rows), QStringList { QStringLiteral("000933") });
    // A text term is refused on a kind whose lines keep product numbers.
    EXPECT_FALSE(ya10::search(2,
        { { QStringLiteral("iUrgEDPNo"), ya10::Op::LineProductText, QStringLiteral("x") } }, &rows, &error));
    EXPECT_FALSE(
        ya10::search(0, { { QStringLiteral("iMtsmrEDPNo"), ya10::Op::LineProductText, QStringLiteral("x") } },
            &rows, &error));
}

// A stored condition block is taken only with its numbers in their range;
// anything else leaves the conditions as they were.
TEST(YA10Store, BlocksWithNumbersOutOfRangeAreRefused)
{
    struct Case {
        const char *block;
        bool ok;
    };
    // clang-format off
    const Case cases[] = {
        { R"({"dateFrom":20240229,"dateTo":0,"productPattern":1022})", true },
        { R"({"productPattern":999999999})",   true },
        { R"({"dateFrom":20230229})",          false }, // not a day of the calendar
        { R"({"dateTo":20241301})",            false },
        { R"({"dateFrom":-20240101})",         false },
        { R"({"dateFrom":123})",               false },
        { R"({"dateFrom":2024040.5})",         false },
        { R"({"dateTo":1e20})",                false },
        { R"({"productPattern":-1})",          false },
        { R"({"productPattern":1e10})",        false },
        { R"({"productPattern":1022.5})",      false },
        { R"({"dateFrom":"20240101"})",        false },
    };
    // clang-format on
    ya10::Conditions before;
    // The memo appears in none of the blocks, so a refused unpack that cleared or replaced the
    // conditions would show in the comparison below.
    before.memo = QStringLiteral("前");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        ya10::Conditions got = before;
        // The pattern is checked for its range alone, so 999999999 is accepted here although it
        // names no shown item. Telling whether a pattern exists is left to searchPattern.
        EXPECT_EQ(ya10::unpack(QByteArray(c.block), &got), c.ok);
        if (!c.ok) {
            EXPECT_EQ(got, before);
        }
    }
}

TEST_F(YaLogic, CustomerFacts)
{
    // Supplies the last sale that the facts are expected to report, with its day and number.
    salesSlip(921, "000921", 20260402, 1, 1, "100");
    QList<ya00::Fact> facts;
    QString error;
    ASSERT_TRUE(ya00::read(QStringLiteral("1"), &facts, &error)) << error.toStdString();
    // There is one fact for each caption, so a customer with blank data still fills the whole
    // list.
    ASSERT_EQ(facts.size(), ya00::captions().size());
    // Looks a fact up by its caption, so the checks don't depend on the order. A missing caption
    // gives "?", which can't be mistaken for a fact that is merely empty.
    auto value = [&facts](const char *caption) {
        for (const ya00::Fact &f : facts) {
            if (f.caption == QString::fromUtf8(caption))
                return f.value;
        }
        return QStringLiteral("?");
    };
    EXPECT_EQ(value("コード"), QStringLiteral("000001"));
    EXPECT_EQ(value("名称"), QStringLiteral("株式会社山田商店"));
    EXPECT_EQ(value("自社担当者"), QStringLiteral("山田 太郎"));
    EXPECT_EQ(value("税計算"), QStringLiteral("伝票ごと"));
    // Facts are ready-made display texts: amounts carry thousands separators, and the last sale
    // joins the day and the slip number with two blanks.
    EXPECT_EQ(value("最新売掛残高"), QStringLiteral("55,000"));
    EXPECT_EQ(value("最終売上"), QStringLiteral("2026/04/02  000921"));
    EXPECT_FALSE(ya00::read(QStringLiteral("999999"), &facts, &error));
    EXPECT_EQ(error, QStringLiteral("0-0-Z000N_READ_EOF"));
}

} // namespace
