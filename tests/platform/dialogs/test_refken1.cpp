// The reference window over the sample company: lists by kind, search by code
// and reading, exact match, keyboard choice.

#include "platform/dialogs/TRefKen1.h"

#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace
{

// Each test gets its own sample company with a user logged in before a window is made. The windows
// under test are local variables of the tests, so they are gone before the company is torn down.
class RefKen1Test : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SampleCompanyEnv::SetUp();
        // A fatal assertion inside the base SetUp leaves only that function, so the failure has to
        // be asked for here. Without this the next steps would run on a half-built environment.
        if (HasFatalFailure())
            return;
        UseDataFolder();
        MakeSampleCompany(&m_company);
        // The same check again: with no company made, the log-in would get an empty or unusable
        // name.
        if (HasFatalFailure())
            return;
        fdktest::LogIn(m_company, 1);
    }

    // Column 0 of each row, top to bottom, so comparing the result checks the order of the list as
    // well as its content. Each row must have an item in column 0, since the pointer is used
    // unchecked.
    static QStringList codes(const TRefKen1 &w)
    {
        QStringList out;
        for (int r = 0; r < w.ListView()->rowCount(); ++r)
            out << w.ListView()->item(r, 0)->text();
        return out;
    }

    // Filled by MakeSampleCompany. Tests that need extra rows pass it to OpenDb.
    QString m_company;
};

// One exact lookup: typed goes into cStartText, matches is the expected return of IsRecordExist,
// and code is the expected cSelectedCode, empty where nothing matches.
struct ExactCase {
    const char *name;
    int kind;
    int option;
    const char *typed;
    int matches;
    const char *code;
};

// The same short entry is completed to a width that depends on the kind: "1" gives 000001 for kind
// 6 but 0001 for kind 2, and "2" gives 002 for kind 11. A prefix is not enough, so A000 does not
// find A0001. Blanks count as no entry, and a quote is just a character of the text.
TEST_F(RefKen1Test, IsRecordExistTakesOneExactMatch)
{
    // clang-format off
    const ExactCase cases[] = {
        { "customer typed short",  6,   0,    "1",       1, "000001" },
        { "customer as stored",    6,   0,    "000002",  1, "000002" },
        { "customer unknown",      6,   0,    "999",     0, "" },
        { "product",               105, 0,    "A0001",   1, "A0001" },
        { "product prefix only",   105, 0,    "A000",    0, "" },
        { "staff",                 2,   0,    "1",       1, "0001" },
        { "warehouse",             11,  0,    "2",       1, "002" },
        { "empty text",            6,   0,    "  ",      0, "" },
        { "quote in the text",     6,   0,    "1' OR '1'='1", 0, "" },
    };
    // clang-format on
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that a code chosen by the case before cannot make this
        // one pass.
        TRefKen1 w;
        w.iRefKind = c.kind;
        w.iOption = c.option;
        w.cStartText = QString::fromUtf8(c.typed);
        EXPECT_EQ(w.IsRecordExist(), c.matches) << w.LastError().toStdString();
        EXPECT_EQ(w.iRecordSelected, c.matches == 1 ? 1 : 0);
        EXPECT_EQ(w.cSelectedCode, QString::fromUtf8(c.code));
    }
}

// The consumer edition's lists: the consumers (codes kept as typed) and
// its product list, which brings the warehouse as the other one does.
TEST_F(RefKen1Test, ConsumerEditionLists)
{
    // Fatal, because the cases below look these two rows up. The code '1' is there to show that
    // kind 24 compares it unpadded, where kind 6 would look for 000001.
    ASSERT_TRUE(fdktest::ExpectSql(OpenDb(m_company),
        QStringLiteral("INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm, cAddress1) VALUES (7, 'K01', "
                       "'山田 花子', '東京都'), (8, '1', '鈴木 一郎', '')")));
    // clang-format off
    const ExactCase cases[] = {
        { "consumer",                 24, 0, "K01",    1, "K01" },
        { "consumer code not padded", 24, 0, "1",      1, "1" },
        { "a customer is no consumer", 24, 0, "000001", 0, "" },
        { "product",                  25, 0, "B0002",  1, "B0002" },
    };
    // clang-format on
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.name);
        TRefKen1 w;
        w.iRefKind = c.kind;
        w.cStartText = QString::fromUtf8(c.typed);
        EXPECT_EQ(w.IsRecordExist(), c.matches) << w.LastError().toStdString();
        EXPECT_EQ(w.cSelectedCode, QString::fromUtf8(c.code));
        if (c.kind == 25) {
            EXPECT_EQ(w.cSoukoCd, QStringLiteral("002"));
        }
    }
    TRefKen1 w;
    w.iRefKind = 24;
    w.Show();
    // K01 was inserted first and has the lower number, yet "1" comes first: the list is ordered by
    // code.
    EXPECT_EQ(codes(w), (QStringList { "1", "K01" }));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("顧客一覧"));
    w.close();
}

TEST_F(RefKen1Test, ProductBringsItsWarehouse)
{
    TRefKen1 w;
    w.iRefKind = 105;
    w.cStartText = QStringLiteral("B0002");
    ASSERT_EQ(w.IsRecordExist(), 1);
    EXPECT_EQ(w.iSoukoFlg, 1);
    EXPECT_EQ(w.cSoukoCd, QStringLiteral("002"));
    // The same window is used again on purpose: the flag set to 1 by B0002 must go back to 0 for a
    // product without a warehouse.
    w.cStartText = QStringLiteral("S0001");
    ASSERT_EQ(w.IsRecordExist(), 1);
    EXPECT_EQ(w.iSoukoFlg, 0);
}

TEST_F(RefKen1Test, SearchByCodeAndByReadingInAnyKanaForm)
{
    TRefKen1 w;
    w.iRefKind = 105;
    // Set before Show, the start text is already the filter of the first list.
    w.cStartText = QStringLiteral("B");
    w.Show();
    EXPECT_EQ(codes(w), (QStringList { "B0001", "B0002", "B0003", "B0004" }));
    // The same word in full-width katakana, hiragana and half-width katakana, where the voiced
    // marks are characters of their own.
    const char *readings[] = { "ボールペン", "ぼーるぺん", "ﾎﾞｰﾙﾍﾟﾝ" };
    for (const char *r : readings) {
        SCOPED_TRACE(r);
        // No events are processed between this line and the check, so the list must be refilled
        // within the setText call itself.
        w.SearchEdit()->setText(QString::fromUtf8(r));
        EXPECT_EQ(codes(w), (QStringList { "A0001", "A0002" }));
    }
    // A percent sign is searched for literally. Taken as an SQL wildcard it would list every
    // product.
    w.SearchEdit()->setText(QStringLiteral("%"));
    EXPECT_TRUE(codes(w).isEmpty());
    // Codes start as stored, as the exact match compares them: not in the other case.
    w.SearchEdit()->setText(QStringLiteral("b"));
    EXPECT_TRUE(codes(w).isEmpty());
    w.close();
}

// A search text with a control character in it (a NUL pasted in) lists what
// the text without it lists, on both engines.
TEST_F(RefKen1Test, SearchTextsAreTakenWithoutControlCharacters)
{
    TRefKen1 w;
    w.iRefKind = 105;
    w.cStartText = QStringLiteral("B");
    w.Show();
    const QChar nul(0);
    struct Case {
        const char *name;
        QString typed;
        QStringList codes;
    };
    const Case cases[] = {
        { "code after a NUL", nul + QStringLiteral("B0001"), { "B0001" } },
        { "code with a NUL inside", QStringLiteral("B000") + nul + u'2', { "B0002" } },
        { "reading with a tab", QStringLiteral("ボール\tペン"), { "A0001", "A0002" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w.SearchEdit()->setText(c.typed);
        EXPECT_EQ(codes(w), c.codes);
    }
    w.close();
    // The exact match of a typed code too.
    TRefKen1 x;
    x.iRefKind = 105;
    x.cStartText = QStringLiteral("B0003") + nul;
    EXPECT_EQ(x.IsRecordExist(), 1);
}

// Focus stays in the search field while Down and Return act on the list. The list opens on its
// first row, so one Down reaches 000002.
TEST_F(RefKen1Test, KeyboardChoiceReportsThroughOnClose)
{
    TRefKen1 w;
    w.iRefKind = 6;
    int closed = 0;
    w.OnClose = [&](TRefKen1 *sender, int &) {
        // Counted rather than flagged, so that a second call for the same choice would show.
        ++closed;
        EXPECT_EQ(sender, &w);
    };
    w.Show();
    // Down needs a second row to move to.
    ASSERT_GE(w.ListView()->rowCount(), 2);
    QTest::keyClick(w.SearchEdit(), Qt::Key_Down);
    QTest::keyClick(w.SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(w.iRecordSelected, 1);
    EXPECT_EQ(w.cSelectedCode, QStringLiteral("000002"));
    EXPECT_EQ(w.iSelectedEDPNo, 2);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(RefKen1Test, EscapeClosesWithoutAChoice)
{
    TRefKen1 w;
    w.iRefKind = 2;
    w.cStartText = QStringLiteral("1");
    // The lookup leaves a selection behind, so the zero expected at the end proves that the
    // cancelled window clears it.
    ASSERT_EQ(w.IsRecordExist(), 1);
    // Queued beforehand because ShowModal does not return until the window closes; the timer fires
    // once its event loop runs.
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(w.SearchEdit(), Qt::Key_Escape); });
    EXPECT_EQ(w.ShowModal(), 0);
    EXPECT_EQ(w.iRecordSelected, 0);
}

TEST_F(RefKen1Test, ShipToListOfOneCustomerAndClassesOfAnItem)
{
    QSqlDatabase db = OpenDb(m_company);
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral("INSERT INTO Hsssk (iHssskEDPNo, cHssskCd, iTkskEDPNo, cHssskNm) VALUES "
                       "(91, 'H1', 1, '一の発送先'), (92, 'H2', 2, '二の発送先')")));
    TRefKen1 w;
    w.iRefKind = 8;
    // The customer is given by its short code. Of the two addresses only H2 belongs to customer 2,
    // so H1 must stay out.
    w.cTkskCd = QStringLiteral("2");
    w.Show();
    EXPECT_EQ(codes(w), QStringList { "H2" });
    w.close();

    TRefKen1 k;
    k.iRefKind = 4;
    // For kind 4 the option names the item whose classes are listed. The expected count comes from
    // the table, so the test does not depend on how many classes the sample holds.
    k.iOption = 2032;
    k.Show();
    const int n = k.ListView()->rowCount();
    EXPECT_EQ(QString::number(n),
        fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM MstKbn WHERE iKmkCd = 2032")).toString());
    k.close();
}

} // namespace
