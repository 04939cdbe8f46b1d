// The real schema and the sample company, made through the one creation path
// (first start), checked for the facts the windows and engines rely on.

#include "platform/db/DbSchema.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "base/Cp932.h"
#include "tests/support/SampleCompanyEnv.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>
#include <sodium.h>

#include <ostream>

namespace
{

// Database name that the newly made sample company must get. SetUp compares it with the reported
// name before opening a connection by it.
const QString kSample = QStringLiteral("FDK_SAMPLE01");

// A text column of the schema with its declared byte limit.
struct TextColumn {
    QString table;
    QString column;
    int limit;
};

// Fixture with two open connections, one to the sample company's database and one to the
// management database. The static helpers take a connection so that they can serve both, while the
// member shorthands work on the company database. SetUp runs before every test, so the changes a
// test makes are not meant to be seen by another.
class SampleCompanyTest : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        // A fatal assertion inside a called method returns from that method alone. Without this
        // check, and the one after MakeSampleCompany, SetUp would carry on with a half-made
        // environment.
        if (HasFatalFailure())
            return;
        UseDataFolder();
        QString made;
        MakeSampleCompany(&made);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(made, kSample);
        TDbRegistry &r = TDbRegistry::instance();
        // Both connections are opened after the company has been made, since its database does not
        // exist before that.
        m_db = OpenDb(kSample);
        m_manage = OpenDb(r.manageDbName());
        ASSERT_TRUE(m_db.isValid() && m_manage.isValid());
    }

    void TearDown() override
    {
        // The handles are let go before the base class tears down, so that this fixture no longer
        // holds a copy of either connection by then. Swapping the order would leave connections in
        // use during the cleanup.
        m_db = QSqlDatabase();
        m_manage = QSqlDatabase();
        SampleCompanyEnv::TearDown();
    }

    // The first value of the first row.
    static QVariant scalar(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return QVariant();
        }
        // No row gives an invalid QVariant without a failure, which callers read as 0, as an empty
        // string or through isValid(). A query that cannot run gives the same value but has
        // already failed the test above.
        return q.next() ? q.value(0) : QVariant();
    }

    QVariant scalar(const QString &sql) const { return scalar(m_db, sql); }

    // First column of every row, as the row server renders it.
    QStringList column(const QString &sql) const
    {
        // An empty result is what the checks for bad rows hope for. A failed query also returns an
        // empty list, so it has to record a failure itself or such a check would pass by mistake.
        QStringList out;
        QSqlQuery q(m_db);
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        while (q.next())
            out << dbvalue::toText(q.value(0));
        return out;
    }

    bool exec(const QString &sql) const
    {
        // Reports no failure of its own, unlike the readers above, because several tests expect
        // the database to refuse the statement. Callers have to check the result.
        QSqlQuery q(m_db);
        return q.exec(sql);
    }

    // Column names of a table in table order (the server keeps them in lower case).
    static QStringList columnsOf(const QSqlDatabase &db, const QString &table)
    {
        QStringList out;
        // A table that is not found gives an empty record and so an empty list, which then fails
        // the comparison with the expected columns.
        const QSqlRecord r = db.record(table.toLower());
        for (int i = 0; i < r.count(); ++i)
            out << r.fieldName(i).toLower();
        return out;
    }

    // The VARCHAR columns of the connection's own database, from the engine's catalogue.
    static QList<TextColumn> textColumns(const QSqlDatabase &db)
    {
        // The server reports the length as a number in its catalogue. SQLite keeps just the
        // declared type as text, so there the tables are listed first and the length is cut out of
        // each column's type.
        QList<TextColumn> out;
        QSqlQuery q(db);
        if (fdktest::OnServer()) {
            if (!q.exec(
                    QStringLiteral("SELECT table_name, column_name, character_maximum_length "
                                   "FROM information_schema.columns WHERE table_schema = current_schema() "
                                   "AND data_type = 'character varying'"))) {
                ADD_FAILURE() << q.lastError().text().toStdString();
                return out;
            }
            while (q.next())
                out.append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() });
            return out;
        }
        // The pattern is anchored at both ends, so the declared type must be exactly a VARCHAR
        // with a length: VARCHAR(40) gives 40, while INTEGER or a plain VARCHAR is left out.
        static const QRegularExpression re(
            QStringLiteral("^VARCHAR\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
        QStringList tables;
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            return out;
        }
        while (q.next())
            tables << q.value(0).toString();
        for (const QString &table : tables) {
            QSqlQuery info(db);
            if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
                continue;
            while (info.next()) {
                // In a table_info row, field 1 is the column name and field 2 the declared type.
                const QRegularExpressionMatch m = re.match(info.value(2).toString());
                if (m.hasMatch())
                    out.append({ table, info.value(1).toString(), m.captured(1).toInt() });
            }
        }
        return out;
    }

    // Declared byte limit of a VARCHAR column, -1 when it has none.
    static int varcharLength(const QSqlDatabase &db, const QString &table, const QString &col)
    {
        // Names are compared without regard to case because the server lists them in lower case
        // while callers write them as in cUrgDnpyNo. The catalogue is read anew on each call.
        for (const TextColumn &c : textColumns(db)) {
            if (c.table.compare(table, Qt::CaseInsensitive) == 0
                && c.column.compare(col, Qt::CaseInsensitive) == 0)
                return c.limit;
        }
        return -1;
    }

    QSqlDatabase m_db;
    QSqlDatabase m_manage;
};

TEST_F(SampleCompanyTest, FirstStartListsTheSampleCompanyAndReachesItsDatabase)
{
    // Equal versions mean that creation brought both databases up to the newest schema step, not
    // merely to a first one.
    EXPECT_EQ(dbschema::storedVersion(m_db), dbschema::latestVersion(dbschema::Kind::Company));
    EXPECT_EQ(dbschema::storedVersion(m_manage), dbschema::latestVersion(dbschema::Kind::Management));
    EXPECT_EQ(
        scalar(m_manage, QStringLiteral("SELECT cDataVer FROM JshInfo")).toString(), QStringLiteral("1"));

    // The company connection reads the company list under the management name.
    const QString manage = TDbRegistry::instance().manageDbName();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cDataNm FROM %1.KshKnr WHERE cDbNm = '%2'").arg(manage, kSample))
                  .toString(),
        QStringLiteral("株式会社サンプル商事"));

    // One own-company row, and no second one can be added.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JshInfo")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cKshNm1Jo FROM JshInfo")).toString(),
        QStringLiteral("株式会社サンプル商事"));
    // A new code and code 1 are both refused. A unique key alone could not do that with a single
    // row in the table, so this pair checks the one-row rule itself.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO JshInfo (iJshInfoCd) VALUES (2)")));
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO JshInfo (iJshInfoCd) VALUES (1)")));

    // Barcode module: width 16 in the high half, adjustment 0 in the low half.
    const int module = scalar(QStringLiteral("SELECT iJshInfoNInt6 FROM JshInfo")).toInt();
    // A width of 16 with adjustment 0 is stored as 16 * 65536 = 1048576. Shifting right by 16 bits
    // gives the 16 back, and the mask leaves the 0.
    EXPECT_EQ(module >> 16, 16);
    EXPECT_EQ(module & 0xFFFF, 0);
}

// The menus and rows are read whole in table column order: the order is a contract.
TEST_F(SampleCompanyTest, RowsReadInColumnOrderKeepTheirOrder)
{
    // Each entry lists the columns a table must begin with, in order. The manage flag picks the
    // management connection instead of the company one.
    const struct {
        const char *table;
        QStringList leading;
        bool manage;
    } cases[] = {
        { "MenuBar",
            { "iMenuPos1", "iMenuPos2", "iMenuPos3", "iMenuKb", "cSyoriCd", "cMenuNm", "cAccessKey" },
            false },
        { "ToolBar", { "iMenuPos", "iMenuKb", "cSyoriCd", "cImage" }, false },
        { "DirectMenu",
            { "iVTabPos", "iMenuPos1", "iMenuPos2", "iMenuKb", "cSyoriCd", "cMenuNm", "cImage1", "cImage2",
                "cImage3", "cImage4", "cImage5", "iExtraNo" },
            false },
        { "KshKnr",
            { "iKshKnrCd", "cDataNm", "cDbNm", "cFldNm", "dLstBackUpDay", "dLstAutoBackUpDay",
                "cLstAutoBackUpSaki", "iShyChuKb", "cShyChuUserNm", "cShyChuSyoriNm", "cBikou",
                "iLstBkupShhnKns", "iLstBkupTkskKns", "iLstBkupHssskKns", "iLstBkupShrskKns",
                "iLstBkupMtsmrKns", "iLstBkupJchKns", "iLstBkupUrgKns", "iLstBkupNyknKns", "iLstBkupHtchKns",
                "iLstBkupShirKns", "iLstBkupShharKns", "iLstBkupZaikoFrkKns", "iLstBkupKmttKns",
                "cLstBkupSrvrPass" },
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList cols = columnsOf(c.manage ? m_manage : m_db, QString::fromLatin1(c.table));
        QStringList leading;
        for (const QString &l : c.leading)
            leading << l.toLower();
        // Just the leading part is compared, so columns may be appended after it, but inserting,
        // swapping or removing one within it fails. A table with too few columns yields a shorter
        // list and fails as well.
        EXPECT_EQ(cols.mid(0, leading.size()), leading);
    }
}

// Days are written as yyyymmdd numbers, so comparing them as integers compares the dates. Code 0
// stands for a day on which no row may be found, and percent is a whole number such as 8.
struct TaxCase {
    int day;
    int code;
    int percent;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// TaxCase. A failing case is then shown by its day instead of as raw bytes.
void PrintTo(const TaxCase &c, std::ostream *os)
{
    *os << c.day;
}

// Joins the fixture's databases with GetParam(), which TEST_P needs. SetUp runs again for every
// day in the list.
class TaxRateTest : public SampleCompanyTest, public ::testing::WithParamInterface<TaxCase>
{
};

// The class a new slip of that day gets: the first row of group 1 whose period
// holds the day (end 0 = open), the standard class before the reduced one.
TEST_P(TaxRateTest, SlipDayGetsTheRateInForce)
{
    const TaxCase &c = GetParam();
    // Where two classes have the same period, the class code at the end of the sort order decides.
    // On 20191001 class 5 is in force as well as class 4, and class 4 has to win. Dropping that
    // last sort key would leave the choice between equal periods to the engine.
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.prepare(QStringLiteral(
        "SELECT iTaxRateKbCd, mTaxRate FROM Tax WHERE iTaxGrpCd = 1 AND iTaxRateKaiseiKshDay <= ? "
        "AND (iTaxRateKaiseiShryDay = 0 OR iTaxRateKaiseiShryDay >= ?) "
        "ORDER BY iTaxRateKaiseiKshDay, iTaxRateKaiseiShryDay, iTaxRateKbCd LIMIT 1")));
    // The placeholders are positional, so the day is bound twice: first against the start of the
    // period, then against its end.
    q.addBindValue(c.day);
    q.addBindValue(c.day);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    if (c.code == 0) {
        EXPECT_FALSE(q.next()) << "no consumption tax before 1989-04-01";
        return;
    }
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), c.code);
    // The fraction is scaled and rounded before the comparison because a value such as 0.03 has no
    // exact binary form, and the product may miss 3 by a tiny amount.
    EXPECT_EQ(qRound(q.value(1).toDouble() * 100), c.percent) << "stored as a fraction";
}

// The days come in pairs around each change: the last day of the old rate and the first day of the
// new one. This proves that both ends of a period are inclusive, as with 20140331 at 5 percent and
// 20140401 at 8. The far day 20991231 checks that the current rate has not run out.
INSTANTIATE_TEST_SUITE_P(SampleCompany, TaxRateTest,
    ::testing::Values(TaxCase { 19890331, 0, 0 }, TaxCase { 19890401, 1, 3 }, TaxCase { 19970331, 1, 3 },
        TaxCase { 19970401, 2, 5 }, TaxCase { 20140331, 2, 5 }, TaxCase { 20140401, 3, 8 },
        TaxCase { 20190930, 3, 8 }, TaxCase { 20191001, 4, 10 }, TaxCase { 20991231, 4, 10 }));

TEST_F(SampleCompanyTest, ReducedRateIsItsOwnClassInForceSinceOctober2019)
{
    // Compared exactly, since the value is read back and not calculated: a rate left as the
    // percent number 8 would fail.
    EXPECT_EQ(scalar(QStringLiteral("SELECT mTaxRate FROM Tax WHERE iTaxRateKbCd = 5")).toDouble(), 0.08);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cTaxKbNm FROM Tax WHERE iTaxRateKbCd = 5")).toString(),
        QStringLiteral("軽減8%"));
    // The count asks for a start no later than 20191001 and an open end in the same row, so a
    // class 5 row that had been closed would give 0.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT count(*) FROM Tax WHERE iTaxRateKbCd = 5 AND iTaxRateKaiseiKshDay <= 20191001 "
                   "AND iTaxRateKaiseiShryDay = 0"))
            .toInt(),
        1);
    // The food products default to it.
    EXPECT_EQ(column(QStringLiteral("SELECT cShhnCd FROM Shhn WHERE iTaxRateKbCd = 5 ORDER BY cShhnCd")),
        QStringList({ QStringLiteral("C0001"), QStringLiteral("C0002") }));
}

// The step that makes the rate a fraction converts the percent rows of a file
// made before it (the rows as such a file holds them, then the step).
TEST_F(SampleCompanyTest, PercentRatesOfOlderFilesBecomeFractions)
{
    // The database is already at the newest version, so its fractions are first turned back into
    // percent numbers: 0.08 becomes 8.
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Tax SET mTaxRate = mTaxRate * 100")));
    // A rate with a broken percent is added on purpose. 12.5 has to become 0.125, which a
    // conversion working in whole percents or rounding to two places would spoil.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Tax SET mTaxRate = 12.5 WHERE iTaxRateKbCd = 1")));
    QString error;
    // The step is run directly by its resource path, because the stored version already counts it
    // as done.
    ASSERT_TRUE(dbschema::runScript(m_db, QStringLiteral(":/schema/company/0003_tax_fraction.sql"), &error))
        << error.toStdString();
    // The list is in the order of class codes 1 to 5. Comparing the rendered text also catches
    // leftovers of the division, such as a long run of digits in place of 0.08.
    EXPECT_EQ(column(QStringLiteral("SELECT mTaxRate FROM Tax ORDER BY iTaxRateKbCd")),
        (QStringList { QStringLiteral("0.125"), QStringLiteral("0.05"), QStringLiteral("0.08"),
            QStringLiteral("0.1"), QStringLiteral("0.08") }));
}

TEST_F(SampleCompanyTest, MenusOfferOnlyTheFunctionsOfThisSystem)
{
    // The loops build D010 to D090 and L010 to L110. Padding to three digits makes text order
    // equal number order, so the list matches the query's ORDER BY, with the D codes ahead of the
    // L codes.
    QStringList expected;
    for (int i = 10; i <= 90; i += 10)
        expected << QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
    for (int i = 10; i <= 110; i += 10)
        expected << QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(column(QStringLiteral("SELECT cSyoriCd FROM SyoriMst ORDER BY cSyoriCd")), expected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SyoriMst WHERE iUseFlg <> 1 OR iDMenuID = -1 "
                                    "OR cSyoriName = ''"))
                  .toInt(),
        0);

    // Every menu, tool-bar and direct-menu row names a function that exists.
    for (const char *table : { "MenuBar", "ToolBar", "DirectMenu", "UserUseSyori" }) {
        SCOPED_TRACE(table);
        // The query returns the offending codes themselves, so a failure names them instead of
        // giving a bare count.
        EXPECT_EQ(column(QStringLiteral("SELECT cSyoriCd FROM %1 WHERE cSyoriCd IS NOT NULL "
                                        "AND cSyoriCd NOT IN (SELECT cSyoriCd FROM SyoriMst)")
                             .arg(QLatin1StringView(table))),
            QStringList());
    }

    // Commands carry a code, heads and separators none.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM MenuBar WHERE (iMenuKb = 1) <> (cSyoriCd IS NOT NULL)"))
            .toInt(),
        0);
    // Comparing the two conditions with <> counts rows where one holds without the other. This
    // catches a command without a code as well as a separator that has one.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM ToolBar WHERE (iMenuKb = 1) <> (cSyoriCd IS NOT NULL)"))
            .toInt(),
        0);
    // The test is turned round for this table: kind 2 is the one that must have no code, and the
    // other kinds must have one. Hence = where the two queries above use <>.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM DirectMenu WHERE (iMenuKb = 2) = (cSyoriCd IS NOT NULL)"))
            .toInt(),
        0);

    // Each top-level head is shown: some function in use lies under it (the menu data's check).
    const QStringList heads
        = column(QStringLiteral("SELECT iMenuPos1 FROM MenuBar WHERE iMenuKb = 2 AND iMenuPos2 = 0 "
                                "ORDER BY iMenuPos1"));
    EXPECT_EQ(heads, QStringList({ QStringLiteral("1"), QStringLiteral("2") }));
    for (const QString &h : heads) {
        SCOPED_TRACE(h.toStdString());
        // Any matching row will do: scalar() returns an invalid value when there is none, so
        // isValid() serves as an existence test.
        EXPECT_TRUE(scalar(QStringLiteral("SELECT cSyoriCd FROM MenuBar WHERE iMenuPos1 = %1 AND cSyoriCd IN "
                                          "(SELECT cSyoriCd FROM SyoriMst WHERE iUseFlg = 1)")
                               .arg(h))
                        .isValid());
    }
    // This query does not ask for iMenuPos2 = 0 as the one above does, so it also proves that
    // there are no further heads on deeper levels. The & in front of the access key follows the
    // usual menu text notation.
    EXPECT_EQ(
        column(QStringLiteral("SELECT cMenuNm || '(&' || cAccessKey || ')' FROM MenuBar WHERE iMenuKb = 2 "
                              "ORDER BY iMenuPos1")),
        QStringList({ QStringLiteral("日次(&D)"), QStringLiteral("ツール(&T)") }));

    // Every function can be reached from the main menu.
    EXPECT_EQ(column(QStringLiteral("SELECT cSyoriCd FROM SyoriMst WHERE cSyoriCd NOT IN "
                                    "(SELECT cSyoriCd FROM MenuBar WHERE cSyoriCd IS NOT NULL)")),
        QStringList());
}

TEST_F(SampleCompanyTest, AdministratorLogsInWithTheSamplePassword)
{
    // sodium_init() returns 0 the first time, 1 when the library is already initialised and a
    // negative value on failure, so testing for exactly 0 would be wrong.
    ASSERT_GE(sodium_init(), 0);
    const QByteArray hash
        = scalar(QStringLiteral("SELECT cPassHash FROM Visitor WHERE iUserCd = 1")).toString().toLatin1();
    ASSERT_FALSE(hash.isEmpty());
    // Verification returns 0 for a match, and the last argument is the password length in bytes, 6
    // for "sample". The next two checks make sure that a change of case and an empty password are
    // turned down.
    EXPECT_EQ(crypto_pwhash_str_verify(hash.constData(), "sample", 6), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.constData(), "Sample", 6), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.constData(), "", 0), 0);
    // A result of 0 means the stored hash was made with these same cost limits. Hashes made with
    // other limits would give a nonzero result.
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(
                  hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE),
        0);

    EXPECT_EQ(scalar(QStringLiteral("SELECT cName FROM Visitor WHERE iUserCd = 1")).toString(),
        QStringLiteral("管理者"));
    // The remainder by 2 is the lowest bit of the value, so 0 means the bit is clear.
    EXPECT_EQ(scalar(QStringLiteral("SELECT iVisitorNInt1 % 2 FROM Visitor WHERE iUserCd = 1")).toInt(), 0)
        << "bit 0 set would forbid printing";
    // The left join keeps functions for which user 1 has no row, and coalesce turns their missing
    // authority into 0. They are therefore listed along with those set below 1, and an empty list
    // means full access.
    EXPECT_EQ(column(QStringLiteral("SELECT s.cSyoriCd FROM SyoriMst s LEFT JOIN UserUseSyori u "
                                    "ON u.cSyoriCd = s.cSyoriCd AND u.iUserCd = 1 "
                                    "WHERE coalesce(u.iAuthority, 0) < 1")),
        QStringList());
}

TEST_F(SampleCompanyTest, CountersStartAboveTheSampleRows)
{
    // Pairs a counter kind with the table and key column it numbers. A new numbered table needs an
    // entry here, or its counter goes unchecked.
    const struct {
        int kind;
        const char *table;
        const char *key;
    } counters[] = {
        { 101, "UrgDnpy", "iUrgEDPNo" },
        { 102, "JchDnpy", "iJchEDPNo" },
        { 103, "Mtsmr", "iMtsmrEDPNo" },
        { 104, "NyknDnpy", "iNyknEDPNo" },
        { 105, "HtchDnpy", "iHtchEDPNo" },
        { 106, "ShirDnpy", "iShirEDPNo" },
        { 107, "ShharDnpy", "iShharEDPNo" },
        { 108, "ZaikoFrkDnpy", "iZaikoFrkEDPNo" },
        { 109, "KmttDnpy", "iKmttEDPNo" },
        { 110, "OkmrDnpy", "iOkmrEDPNo" },
        { 121, "Tksk", "iTkskEDPNo" },
        { 122, "Hsssk", "iHssskEDPNo" },
        { 123, "Shhn", "iShhnEDPNo" },
        { 124, "Tntsh", "iJshTntshEDPNo" },
        { 125, "Souko", "iSoukoEDPNo" },
        { 126, "MstKbn", "iMstKbnEDPNo" },
        { 127, "Bmn", "iBmnEDPNo" },
        { 128, "Shirsk", "iShirskEDPNo" },
        { 129, "JshKouza", "iJshKouzaEDPNo" },
        { 130, "Bank", "iBankEDPNo" },
        { 131, "BankShtn", "iBankShtnEDPNo" },
        { 132, "Kkyak", "iKkyakEDPNo" },
        { 133, "Rrkyti", "iRrkytiEDPNo" },
    };
    for (const auto &c : counters) {
        SCOPED_TRACE(c.table);
        const QVariant last
            = scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = %1").arg(c.kind));
        // A missing counter has to stop the test here: converted to a number it would read as 0
        // and pass for a table that is still empty.
        ASSERT_TRUE(last.isValid()) << "no counter";
        // max() over an empty table is NULL, which coalesce turns into 0, so a counter of 0 is
        // accepted there. Table and column names cannot be bound as values and are therefore put
        // into the text.
        const int used = scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                    .arg(QLatin1StringView(c.key), QLatin1StringView(c.table)))
                             .toInt();
        EXPECT_GE(last.toInt(), used);
    }
    // These kinds have no table in the list above, so the test asks just for exactly one counter
    // row of each.
    for (int kind : { 5, 6, 8, 10 }) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM Saiban WHERE iSaibanKb = %1").arg(kind)).toInt(), 1);
    }
}

TEST_F(SampleCompanyTest, ItemMasterDescribesEverySlipItem)
{
    // Item codes that must have a name in Kmk, grouped by where they are used. The continuous run
    // from 20016 to 20043 is added by the loop below, so it is left out here.
    QList<int> items = { // sales header
        20001, 20002, 20003, 20004, 20005, 1053, 2004, 20006, 20007, 20060, 18001, 1041, 1042, 20008, 1012,
        1062, 1063, 1009, 1187, 1188, 2008, 2009, 20009, 2010, 20010, 2005, 2006, 20011, 1048, 1049, 20013,
        2012, 2032, 20044, 20045, 20046, 20047, 2016, 2017, 2037, 2018, 2019, 2020, 2021, 2022, 2036, 2028,
        1007, 1008,
        // sales line
        20052, 20014, 1032, 19001, 19045, 2014, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028,
        1086, 1087, 1021, 1088, 10024, 1129, 2003, 20015, 2023, 2024, 2025, 2026, 2031, 20048, 20049, 20050,
        20051,
        // estimate, order and deposit items of their own
        18002, 18003, 18004, 18005, 18006, 18007, 18008, 18069, 18010, 18016, 18017, 18063, 18060, 18022,
        18023, 19002, 19003, 19004, 19006, 19007, 19008, 19053, 21001, 21002, 1115, 1116, 21003, 21005, 21006,
        21007, 21025, 21046,
        // footers and billing
        10111, 2027, 2029, 2035, 2034, 15001, 15010, 15011, 15024
    };
    for (int c = 20016; c <= 20043; ++c)
        items << c;
    // as_const keeps the range loop from detaching the list, which a loop over a non-const Qt
    // container may do.
    for (int c : std::as_const(items)) {
        SCOPED_TRACE(c);
        // A missing item and an item with an empty name both end as an empty string here, so one
        // check covers both.
        EXPECT_FALSE(
            scalar(QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkCd = %1").arg(c)).toString().isEmpty());
    }
    for (const char *table : { "KoteiKbn", "MstKbn", "SntkKmk", "UserKmk", "Tky" }) {
        SCOPED_TRACE(table);
        // An item may be used by many rows of these tables. DISTINCT reports an unknown one once.
        EXPECT_EQ(column(QStringLiteral(
                      "SELECT DISTINCT iKmkCd FROM %1 WHERE iKmkCd NOT IN (SELECT iKmkCd FROM Kmk)")
                             .arg(QLatin1StringView(table))),
            QStringList());
    }
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM Kmk WHERE iDecKetaSu NOT BETWEEN 0 AND 4")).toInt(), 0);

    // A text item's digits are its byte limit: the column must hold that many bytes.
    const struct {
        int item;
        const char *table;
        const char *column;
    } limits[] = {
        { 20001, "UrgDnpy", "cUrgDnpyNo" },
        { 20013, "UrgDnpy", "cTky" },
        { 1042, "UrgDnpy", "cTkskNm" },
        { 1188, "UrgDnpy", "cSkyTkskNm" },
        { 1063, "UrgDnpy", "cHssskNm" },
        { 20060, "UrgDnpy", "cMotoUrgDnpyNo" },
        { 1014, "UrgDnpyMs", "cShhnNm" },
        { 20015, "UrgDnpyMs", "cBikou" },
        { 1021, "UrgDnpyMs", "cTni" },
        { 18001, "Mtsmr", "cMtsmrNo" },
        { 18017, "Mtsmr", "cTky" },
        { 18016, "Mtsmr", "cHssskNm" },
        { 18023, "MtsmrMs", "cBikou" },
        { 19001, "JchDnpy", "cJchDnpyNo" },
        { 19006, "JchDnpy", "cTky" },
        { 19008, "JchDnpyMs", "cBikou" },
        { 21001, "NyknDnpy", "cNyknDnpyNo" },
        { 21025, "NyknDnpy", "cHrkmNo" },
        { 21005, "NyknDnpyMs", "cBikou" },
        { 21007, "NyknDnpyMs", "cTgtNo" },
        { 1041, "Tksk", "cTkskCd" },
        { 1013, "Shhn", "cShhnCd" },
        { 1009, "Tntsh", "cJshTntshCd" },
        { 2032, "MstKbn", "cMstKbnCd" },
    };
    for (const auto &l : limits) {
        SCOPED_TRACE(QStringLiteral("%1 %2.%3")
                         .arg(l.item)
                         .arg(QLatin1StringView(l.table), QLatin1StringView(l.column))
                         .toStdString());
        // An item without a row in Kmk gives 0 here, which the check for a positive value below
        // turns into a failure.
        const int keta
            = scalar(QStringLiteral("SELECT iKetaSu FROM Kmk WHERE iKmkCd = %1").arg(l.item)).toInt();
        const int width = varcharLength(m_db, QString::fromLatin1(l.table), QString::fromLatin1(l.column));
        // varcharLength() returns -1 for a column that is missing or is not a VARCHAR. The
        // assertion is fatal and ends the whole test, so the entries after it are not checked in
        // that run.
        ASSERT_GT(width, 0);
        // Needed beside the next check, because 0 digits would pass any upper limit.
        EXPECT_GT(keta, 0);
        // The item may allow less than the column holds but not more: with a column of 20 bytes,
        // 20 digits pass and 21 fail.
        EXPECT_LE(keta, width);
    }
}

TEST_F(SampleCompanyTest, ClassificationsStoreTheirWorkCodes)
{
    // This holds for the whole table, so code that reads either of the two columns gets the same
    // number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KoteiKbn WHERE iKoteiKbnCd <> iSgyCd")).toInt(), 0);

    // Spot checks of names by item and code. Codes left out of the list, such as 20014 with 5 or
    // 7, are not tested here.
    const struct {
        int item;
        int code;
        const char *name;
    } names[] = {
        { 20014, 1, "通常" },
        { 20014, 2, "返品" },
        { 20014, 3, "値引" },
        { 20014, 4, "合計値引" },
        { 20014, 6, "送料" },
        { 20014, 8, "記事" },
        { 20014, 9, "消費税" },
        { 1129, 1, "外税" },
        { 1129, 2, "内税" },
        { 1129, 3, "非課税" },
        { 1129, 5, "対象外" },
        { 21003, 1, "現金" },
        { 21003, 3, "振込" },
        { 21003, 4, "手形" },
        { 21003, 5, "相殺" },
        { 20098, 1, "切捨" },
        { 20098, 2, "切上" },
        { 20098, 3, "四捨五入" },
        { 20003, 1, "現金" },
        { 20003, 2, "掛売" },
        { 50082, 1, "未発行" },
        { 50082, 2, "発行済" },
        { 19004, 4, "破棄" },
    };
    for (const auto &n : names) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(n.item).arg(n.code).toStdString());
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT cKoteiKbnNm FROM KoteiKbn WHERE iKmkCd = %1 AND iKoteiKbnCd = %2")
                       .arg(n.item)
                       .arg(n.code))
                .toString(),
            QString::fromUtf8(n.name));
    }

    // The billing filter names item 20004: it must pick the credit kind of the transaction kind 20003.
    EXPECT_EQ(column(QStringLiteral("SELECT iKoteiKbnCd FROM KoteiKbn WHERE iKmkCd = 20004 AND iSgyCd = 2")),
        column(QStringLiteral("SELECT iKoteiKbnCd FROM KoteiKbn WHERE iKmkCd = 20003 AND iSgyCd = 2")));

    // Copies turn an estimate or order kind k > 1 into the sales kind k + 1: the names agree.
    for (int item : { 18022, 19007 }) {
        // The shift skips the sales kind 2, which is a return: estimate kind 2 must carry the name
        // of sales kind 3, and kind 8 that of sales kind 9. Kind 1 is not shifted and so stays out
        // of the loop.
        for (int k = 2; k <= 8; ++k) {
            SCOPED_TRACE(QStringLiteral("%1/%2").arg(item).arg(k).toStdString());
            // Where neither side has a row, two empty strings are compared and agree. A kind
            // present on one side alone fails.
            EXPECT_EQ(scalar(QStringLiteral(
                                 "SELECT cKoteiKbnNm FROM KoteiKbn WHERE iKmkCd = %1 AND iKoteiKbnCd = %2")
                                 .arg(item)
                                 .arg(k))
                          .toString(),
                scalar(QStringLiteral(
                           "SELECT cKoteiKbnNm FROM KoteiKbn WHERE iKmkCd = 20014 AND iKoteiKbnCd = %1")
                           .arg(k + 1))
                    .toString());
        }
    }
}

TEST_F(SampleCompanyTest, SampleMastersReferToRowsThatExist)
{
    // Each query lists rows whose reference leads nowhere, so an empty result is the good case.
    // Where the text has <> 0, a 0 means "no reference" and is let through; without it, 0 must
    // exist as a key too. The two ShhnKsi queries also keep the sides apart: iShhnEDPNo must be an
    // item of kind 2 and iKsiShhnEDPNo must not be, so such items cannot be nested.
    const char *orphans[] = {
        "SELECT cTkskCd FROM Tksk WHERE iSkyTkskEDPNo NOT IN (SELECT iTkskEDPNo FROM Tksk)",
        "SELECT cTkskCd FROM Tksk WHERE iTkskShmCd NOT IN (SELECT iTkskShmCd FROM TkskShmGrp)",
        "SELECT cTkskCd FROM Tksk WHERE iJshTntshEDPNo NOT IN (SELECT iJshTntshEDPNo FROM Tntsh)",
        "SELECT cTkskCd FROM Tksk WHERE iTkskKb1 <> 0 AND iTkskKb1 NOT IN (SELECT iMstKbnEDPNo FROM MstKbn "
        "WHERE iKmkCd = 1056)",
        "SELECT cTkskCd FROM Tksk WHERE iTkskKb2 <> 0 AND iTkskKb2 NOT IN (SELECT iMstKbnEDPNo FROM MstKbn "
        "WHERE iKmkCd = 1057)",
        "SELECT cTkskCd FROM Tksk WHERE iJshKouzaEDPNo1 <> 0 AND iJshKouzaEDPNo1 NOT IN (SELECT "
        "iJshKouzaEDPNo FROM JshKouza)",
        "SELECT cHssskCd FROM Hsssk WHERE iTkskEDPNo NOT IN (SELECT iTkskEDPNo FROM Tksk)",
        "SELECT cShhnCd FROM Shhn WHERE iShhnKb1 <> 0 AND iShhnKb1 NOT IN (SELECT iMstKbnEDPNo FROM MstKbn "
        "WHERE iKmkCd = 1022)",
        "SELECT cShhnCd FROM Shhn WHERE iTaxRateKbCd <> 0 AND iTaxRateKbCd NOT IN (SELECT iTaxRateKbCd FROM "
        "Tax)",
        "SELECT iShhnEDPNo FROM SkbtsShhnZaiko WHERE iShhnEDPNo NOT IN (SELECT iShhnEDPNo FROM Shhn WHERE "
        "iZaikoKnrUm <> 0)",
        "SELECT iSoukoEDPNo FROM SkbtsShhnZaiko WHERE iSoukoEDPNo NOT IN (SELECT iSoukoEDPNo FROM Souko)",
        "SELECT iKsiShhnEDPNo FROM ShhnKsi WHERE iKsiShhnEDPNo NOT IN (SELECT iShhnEDPNo FROM Shhn WHERE "
        "iShhnShbts <> 2)",
        "SELECT iShhnEDPNo FROM ShhnKsi WHERE iShhnEDPNo NOT IN (SELECT iShhnEDPNo FROM Shhn WHERE "
        "iShhnShbts = 2)",
        "SELECT cJshTntshCd FROM Tntsh WHERE iBmnEDPNo <> 0 AND iBmnEDPNo NOT IN (SELECT iBmnEDPNo FROM Bmn)",
        "SELECT iJshKouzaCd FROM JshKouza WHERE iBankShtnEDPNo NOT IN (SELECT iBankShtnEDPNo FROM BankShtn)",
        "SELECT iBankShtnCd FROM BankShtn WHERE iBankEDPNo NOT IN (SELECT iBankEDPNo FROM Bank)",
    };
    for (const char *sql : orphans) {
        // The trace carries the whole statement, since the codes in the result alone would not
        // tell which reference is broken.
        SCOPED_TRACE(sql);
        EXPECT_EQ(column(QString::fromLatin1(sql)), QStringList());
    }
    // What the sample is meant to show.
    EXPECT_GE(scalar(QStringLiteral("SELECT count(*) FROM Tksk")).toInt(), 6);
    // At least one row has to refer to another row of the same table instead of to itself, so that
    // this case occurs in the sample.
    EXPECT_GE(
        scalar(QStringLiteral("SELECT count(*) FROM Tksk WHERE iSkyTkskEDPNo <> iTkskEDPNo")).toInt(), 1);
    // Group 0 is a real group here and not a blank: some Tksk row uses it, and the next check
    // wants exactly one TkskShmGrp row for it.
    EXPECT_GE(scalar(QStringLiteral("SELECT count(*) FROM Tksk WHERE iTkskShmCd = 0")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM TkskShmGrp WHERE iTkskShmCd = 0")).toInt(), 1);
    EXPECT_GE(scalar(QStringLiteral("SELECT count(*) FROM ShhnKsi")).toInt(), 2);
    EXPECT_GE(scalar(QStringLiteral("SELECT count(*) FROM Shhn WHERE iSryDecKetaSu > 0")).toInt(), 1);
    // The counts from here on are exact, unlike the lower limits above, so adding a sample row to
    // one of these three tables means changing the number here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Souko")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JshKouza")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Tntsh")).toInt(), 3);
    // Item 15011 needs a range that reaches from below zero to above it, so that negative amounts
    // can be selected as well.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT count(*) FROM SntkKmk WHERE iKmkCd = 15011 AND mHaniKgn < 0 AND mHaniJgn > 0"))
            .toInt(),
        1);
    // A decimal stock quantity comes back exactly.
    EXPECT_EQ(scalar(QStringLiteral("SELECT mZaikoSu FROM SkbtsShhnZaiko WHERE iShhnEDPNo = 12")).toString(),
        QStringLiteral("305.5"));
}

TEST_F(SampleCompanyTest, SeededTextsFitTheirByteLimits)
{
    // The list copies the two handles, but copies of a QSqlDatabase share the same connection, so
    // nothing is opened again.
    for (const QSqlDatabase &db : { m_db, m_manage }) {
        const QList<TextColumn> columns = textColumns(db);
        // Without this check, a catalogue query that matched no column would let the test pass
        // with nothing examined.
        ASSERT_FALSE(columns.isEmpty());
        for (const TextColumn &c : columns) {
            QSqlQuery values(db);
            ASSERT_TRUE(
                values.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(c.column, c.table)));
            while (values.next()) {
                const QString v = values.value(0).toString();
                // The limit counts CP932 bytes, not characters. The company name 株式会社サンプル商事 has 10
                // characters of two bytes each and so needs a column of at least 20.
                EXPECT_LE(cp932::byteLength(v), c.limit)
                    << c.table.toStdString() << '.' << c.column.toStdString() << ": " << v.toStdString();
            }
        }
    }
}

TEST_F(SampleCompanyTest, SlipLinesBelongToTheirSlip)
{
    // The slip has to be inserted before its lines, because a line without a slip is refused, as
    // checked further down.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay) VALUES (1, '1', 20240401)")));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, mSry) VALUES (1, 1, 1, 2.5)")));
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb) VALUES (1, 2, 9)")));
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo) VALUES (1, 2)")))
        << "line number twice";
    // There is no slip 99. SQLite leaves foreign keys unchecked by default, so a rule of that sort
    // also depends on the connection having them switched on.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo) VALUES (99, 1)")))
        << "line without slip";

    // Two slips may share a number (a company may reuse numbers).
    EXPECT_TRUE(exec(QStringLiteral(
        "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay) VALUES (2, '1', 20240402)")));

    // Lines go with their slip; the other slip's rows stay.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = 1")));
    // Both lines belonged to slip 1 and were never deleted directly, so 0 shows that the delete
    // carried over to them. The next check finds slip 2 still there, although it has the same slip
    // number '1'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpyMs")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt(), 1);

    // An estimate without a date keeps NULL, the navigation's "no date".
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo) VALUES (1, 'E1')")));
    // The insert leaves the date out, so this also proves that the column has no default such as 0
    // that would take the place of NULL.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT count(*) FROM Mtsmr WHERE iMtsmrDay IS NULL")).toInt() == 1);
}

} // namespace
