// The data managers on a company database of the real schema and seed rows.

#include "MgrTestEnv.h"

#include "base/Cp932.h"
#include "platform/managers/MasterReads.h"
#include "platform/managers/MgrQuery.h"
#include "platform/msg/TMsgMgr.h"

#include <QSysInfo>

namespace
{

using DataMgrTest = MgrTestEnv;

// --- own company -----------------------------------------------------------

TEST_F(DataMgrTest, OwnCompanyRecordFromJshInfoAndKshKnr)
{
    TCmpMgr *m = TCmpMgr::Instance();
    ASSERT_TRUE(m->ReLoad()) << m->lastError().toStdString();
    StCMP c;
    ASSERT_EQ(m->GetCmpData(c), 0);
    // These three come from the KshKnr row that SetUp adds to the management database; the fields
    // after them come from the company database.
    EXPECT_EQ(c.iKshKnrCd, 2);
    EXPECT_EQ(c.cDataNm, QStringLiteral("テスト商事"));
    EXPECT_EQ(c.cDbNm, QStringLiteral("Comp01"));
    EXPECT_EQ(c.cKshNm1Jo, QStringLiteral("株式会社サンプル商事"));
    EXPECT_EQ(c.cKshNm2Ge, QStringLiteral("営業部"));
    EXPECT_EQ(c.cTelNo, QStringLiteral("03-1234-5678"));
    EXPECT_EQ(c.iShmDay, 31);
    EXPECT_EQ(c.iDayHyjKb, 2);
    EXPECT_EQ(c.iTnkHsShr, 3);
    EXPECT_EQ(c.iDMenuTab1, 1);
    EXPECT_EQ(c.iDMenuTab3, 0);
    EXPECT_EQ(c.iKznDnpyNoKb, 1);
    EXPECT_EQ(c.iJshInfoNInt6, 1048576);
    EXPECT_EQ(c.cJshInfoNChr8, QStringLiteral("01"));
    EXPECT_EQ(c.mJshInfoNMny1, _CDecimal(50000));
    EXPECT_EQ(m->GetKshKnrCd(), 2);

    // ReLoad reads afresh.
    execCompany(QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = ?, mJshInfoNMny1 = ?, iWarekiFlg = 1"),
        { QStringLiteral("有限会社テスト"), QStringLiteral("31500.25") });
    // GetCmpData hands out the record of the last ReLoad, so the update is not visible yet. Code
    // that changes JshInfo has to call ReLoad before others can see it.
    ASSERT_EQ(m->GetCmpData(c), 0);
    EXPECT_EQ(c.cKshNm1Jo, QStringLiteral("株式会社サンプル商事"));
    ASSERT_TRUE(m->ReLoad());
    ASSERT_EQ(m->GetCmpData(c), 0);
    EXPECT_EQ(c.cKshNm1Jo, QStringLiteral("有限会社テスト"));
    // The amount went in as text and must come back as an exact decimal, with the .25 intact.
    EXPECT_EQ(c.mJshInfoNMny1, _CDecimal("31500.25"));
    EXPECT_EQ(c.iWarekiFlg, 1);
}

TEST_F(DataMgrTest, CompanyWithoutEntryOrWithoutLogin)
{
    QString error;
    // Maint01 is a company database that has no row in KshKnr.
    ASSERT_TRUE(TDbRegistry::instance().create(QStringLiteral("Maint01"), &error).isValid())
        << error.toStdString();
    login(QStringLiteral("Maint01"), kUser);
    TCmpMgr *m = TCmpMgr::Instance();
    ASSERT_TRUE(m->ReLoad());
    // A missing entry is not an error: the load succeeds with code -1 and an empty cDataNm, while
    // the company's own data is read as usual.
    EXPECT_EQ(m->GetKshKnrCd(), -1);
    StCMP c;
    ASSERT_EQ(m->GetCmpData(c), 0);
    EXPECT_TRUE(c.cDataNm.isEmpty());
    EXPECT_EQ(c.cKshNm1Jo, QStringLiteral("株式会社サンプル商事"));

    // A default DbLogin means that nobody is logged in. The failed ReLoad also drops the record
    // loaded before, so that GetCmpData returns -1 and not the data of the former company.
    TDbRegistry::instance().setLogin(DbLogin());
    EXPECT_FALSE(m->ReLoad());
    EXPECT_EQ(m->GetCmpData(c), -1);
}

// --- tax -------------------------------------------------------------------

struct TaxCase {
    // The day as a yyyymmdd number, so 20191001 is 1 October 2019 and days compare as plain
    // integers.
    int date;
    // 1 asks for the standard rate and 2 for the reduced one; 3 serves as a kind that does not
    // exist.
    int kind;
    int expectedCode; // -1: none
    const char *rate; // fraction
};

// Each change of rate is tried on the last day of the old class and the first day of the new one,
// as both belong to their class: 20190930 gives class 3 and 20191001 class 4. The days before the
// first class and after 21001231 have none.
TEST_F(DataMgrTest, TaxRateByDateAndClass)
{
    // clang-format off
    const TaxCase cases[] = {
        {19890331, 1, -1, ""},
        {19890401, 1, 1, "0.03"},
        {19970331, 1, 1, "0.03"},
        {19970401, 1, 2, "0.05"},
        {20140331, 1, 2, "0.05"},
        {20140401, 1, 3, "0.08"},
        {20190930, 1, 3, "0.08"},
        {20190930, 2, 3, "0.08"},  // no reduced class yet: the standard rate
        {20191001, 1, 4, "0.1"},
        {20191001, 2, 5, "0.08"},
        {21001231, 1, 4, "0.1"},   // open end
        {21010101, 1, -1, ""},
        {20191001, 3, -1, ""},     // no such kind
    };
    // clang-format on
    TTaxMgr *m = TTaxMgr::Instance();
    ASSERT_TRUE(m->ReLoad()) << m->lastError().toStdString();
    for (const TaxCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(c.date).arg(c.kind).toStdString());
        // A new record in every round, so that the code 0 after a miss shows that nothing was
        // filled in.
        StTAX t;
        const int r = m->GetTaxDataEx(t, c.date, c.kind);
        if (c.expectedCode < 0) {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(t.iTaxRateKbCd, 0);
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(t.iTaxRateKbCd, c.expectedCode);
        // Compared as text, so the scale counts as well: 0.1 must not come out as 0.10.
        EXPECT_EQ(t.mTaxRate.toPlainString(), QString::fromLatin1(c.rate));
        // Percentage and fraction have to agree, as in 8 * 1 / 100 = 0.08.
        EXPECT_EQ(t.mTaxRatePct * _CDecimal(1) / 100, t.mTaxRate);
    }
    // Classes 4 and 5 are both in force on that day; on the day before it is class 3 alone.
    EXPECT_EQ(m->GetValidTaxes(20191001).size(), 2);
    EXPECT_EQ(m->GetValidTaxes(20190930).size(), 1);

    StTAX t;
    ASSERT_EQ(m->GetTaxFromCd(5, t), 0);
    EXPECT_EQ(t.cTaxKbNm, QStringLiteral("軽減8%"));
    EXPECT_EQ(t.mTaxRatePct, _CDecimal(8));
    // A last day of 0 means that no end is set. The lookups by date above still stop after
    // 21001231.
    EXPECT_EQ(t.iTaxRateKaiseiShryDay, 0);
    EXPECT_EQ(m->GetTaxFromCd(99, t), -1);
    EXPECT_EQ(m->GetCount(), 5);
}

TEST_F(DataMgrTest, TaxRateChangeOnBoundaryDays)
{
    // A new rate from 20300101: the old class ends the day before.
    execCompany(
        QStringLiteral("UPDATE Tax SET iTaxRateKaiseiShryDay = 20291231 WHERE iTaxRateKbCd IN (4, 5)"));
    // Only the fraction 0.125 is stored; the 12.5 percent checked below has to be derived from it.
    // The last day 0 leaves the new class without an end.
    execCompany(
        QStringLiteral("INSERT INTO Tax (iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, iTaxRateKaiseiKshDay,"
                       " iTaxRateKaiseiShryDay, mTaxRate) VALUES (6, 1, '12.5%', 20300101, 0, 0.125)"));
    TTaxMgr *m = TTaxMgr::Instance();
    StTAX t;
    ASSERT_EQ(m->GetTaxDataEx(t, 20291231, 1), 0); // loads on first use
    EXPECT_EQ(t.iTaxRateKbCd, 4);
    ASSERT_EQ(m->GetTaxDataEx(t, 20291231, 2), 0);
    EXPECT_EQ(t.iTaxRateKbCd, 5);
    ASSERT_EQ(m->GetTaxDataEx(t, 20300101, 1), 0);
    EXPECT_EQ(t.iTaxRateKbCd, 6);
    EXPECT_EQ(t.mTaxRate.toPlainString(), QStringLiteral("0.125"));
    EXPECT_EQ(t.mTaxRatePct.toPlainString(), QStringLiteral("12.5"));
    // Class 5 ended on 20291231 and no reduced class follows it, so the reduced kind falls back to
    // the standard class 6.
    ASSERT_EQ(m->GetTaxDataEx(t, 20300101, 2), 0);
    EXPECT_EQ(t.iTaxRateKbCd, 6);
}

// --- users, environment, common ----------------------------------------------

// A window that took a manager before a relogin or a reset keeps a valid
// pointer: Release empties the manager in place, and it reloads on next use.
TEST_F(DataMgrTest, ReleasedManagersLeaveNoDanglingPointer)
{
    // Loaded on purpose, so that the manager holds all five classes when one of them is deleted
    // further down.
    TTaxMgr *tax = TTaxMgr::Instance();
    ASSERT_TRUE(tax->ReLoad());
    TCmpMgr *cmp = TCmpMgr::Instance();
    TUserMgr *user = TUserMgr::Instance();
    TEnvMgr *env = TEnvMgr::Instance();
    TGngMgr *era = TGngMgr::Instance();
    TOPLogger *log = TOPLogger::Instance();
    TMsgMgr *msg = TMsgMgr::Instance();
    msg->SetDefaultCaption(QStringLiteral("old"));
    // The loaded manager does not know of this deletion. A count of 4 at the end is therefore
    // possible only if Release dropped its rows and the next use read them again.
    execCompany(QStringLiteral("DELETE FROM Tax WHERE iTaxRateKbCd = 1"));

    TTaxMgr::Release();
    TCmpMgr::Release();
    TUserMgr::Release();
    TEnvMgr::Release();
    TGngMgr::Release();
    TOPLogger::Release();
    TMsgMgr::Release();

    EXPECT_EQ(TTaxMgr::Instance(), tax);
    EXPECT_EQ(TCmpMgr::Instance(), cmp);
    EXPECT_EQ(TUserMgr::Instance(), user);
    EXPECT_EQ(TEnvMgr::Instance(), env);
    EXPECT_EQ(TGngMgr::Instance(), era);
    EXPECT_EQ(TOPLogger::Instance(), log);
    EXPECT_EQ(TMsgMgr::Instance(), msg);
    EXPECT_EQ(tax->GetCount(), 4) << "emptied, read afresh on use";
    // The caption set before the release is gone too, so the message manager was emptied and did
    // not just keep its address.
    EXPECT_EQ(msg->DefaultCaption(), QString());
}

TEST_F(DataMgrTest, UserRecordWithoutItsHash)
{
    execCompany(QStringLiteral("INSERT INTO Visitor (iUserCd, cUserNm, cName, iVisitorNInt1, cPassHash)"
                               " VALUES (7, 'suzuki', '鈴木', 1, '$argon2id$x')"));
    TUserMgr *m = TUserMgr::Instance();
    StUSER u;
    // Unlike the tax classes, the user record is not loaded on first use: until ReLoad has been
    // given a user, GetUserData returns -1.
    EXPECT_EQ(m->GetUserData(u), -1);
    ASSERT_TRUE(m->ReLoad(7));
    ASSERT_EQ(m->GetUserData(u), 0);
    EXPECT_EQ(u.iUserCd, 7);
    EXPECT_EQ(u.cUserNm, QStringLiteral("suzuki"));
    EXPECT_EQ(u.cName, QStringLiteral("鈴木"));
    EXPECT_FALSE(u.mayPrint());
    // There is no row for user 8. The failed load also clears the record, so the data of user 7
    // cannot be mistaken for that of user 8.
    EXPECT_FALSE(m->ReLoad(8));
    EXPECT_EQ(m->GetUserData(u), -1);
}

TEST_F(DataMgrTest, EnvironmentSettingsDefaultsRoundTripAndRanges)
{
    TEnvMgr *m = TEnvMgr::Instance();
    // Nothing has been saved for this user yet, so the values below are the defaults.
    ASSERT_TRUE(m->ReLoad(kUser, 1));
    StENV e;
    ASSERT_EQ(m->GetEnvData(e), 0);
    EXPECT_EQ(e.iDirectMenu, 1);
    EXPECT_EQ(e.iStatusBar, 1);
    EXPECT_EQ(e.iBackMode, 1);
    // A longer code finds the colour of the screen it starts with, so D040AUTO gives that of D040.
    // A screen without a colour gives -1.
    EXPECT_EQ(m->GetSymbolColor(QStringLiteral("D040")), 0x00FFE5CC);
    EXPECT_EQ(m->GetSymbolColor(QStringLiteral("D040AUTO")), 0x00FFE5CC);
    EXPECT_EQ(m->GetSymbolColor(QStringLiteral("L020")), -1);

    e.iDirectMenu = 0;
    e.iToolBar = 0;
    e.iStatusBar = 0;
    e.iBackMode = 3;
    e.iBackTile = 0;
    // Turns the symbol colours off altogether; after the reload even D040 gives -1.
    e.iSymbolColor = 0;
    ASSERT_TRUE(m->SaveEnvData(kUser, e)) << m->lastError().toStdString();
    // Empties the manager, so that the values checked next have to come from the database and not
    // from the record just saved.
    TEnvMgr::Release();
    m = TEnvMgr::Instance();
    ASSERT_TRUE(m->ReLoad(kUser, 1));
    StENV back;
    ASSERT_EQ(m->GetEnvData(back), 0);
    EXPECT_EQ(back.iDirectMenu, 0);
    EXPECT_EQ(back.iToolBar, 0);
    EXPECT_EQ(back.iStatusBar, 0);
    EXPECT_EQ(back.iBackMode, 3);
    EXPECT_EQ(back.iBackTile, 0);
    EXPECT_EQ(m->GetSymbolColor(QStringLiteral("D040")), -1);
    // Another user keeps the defaults.
    ASSERT_TRUE(m->ReLoad(8, 1));
    ASSERT_EQ(m->GetEnvData(back), 0);
    EXPECT_EQ(back.iDirectMenu, 1);

    // A value out of its range or not a number is the default.
    execCompany(QStringLiteral(
        "UPDATE UserKinouStt SET cSttAtai = '7' WHERE iUserCd = 7 AND iKinouSttNo = 1 AND iSlotNo = 6"));
    execCompany(QStringLiteral(
        "UPDATE UserKinouStt SET cSttAtai = 'x' WHERE iUserCd = 7 AND iKinouSttNo = 1 AND iSlotNo = 2"));
    // Two of the saved rows now hold unusable texts. Each falls back by itself: iBackMode and
    // iDirectMenu return to 1, while iToolBar keeps the saved 0.
    ASSERT_TRUE(m->ReLoad(kUser, 1));
    ASSERT_EQ(m->GetEnvData(back), 0);
    EXPECT_EQ(back.iBackMode, 1);
    EXPECT_EQ(back.iDirectMenu, 1);
    EXPECT_EQ(back.iToolBar, 0);
}

TEST_F(DataMgrTest, AuthorityWithAndWithoutRights)
{
    execCompany(
        QStringLiteral("INSERT INTO UserUseSyori (cSyoriCd, iUserCd, iAuthority) VALUES ('D040', 7, 1),"
                       " ('D090', 7, 0), ('N070', 7, 2), ('D090', 8, 1)"));
    TDBCommon *m = TDBCommon::Instance();
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D040"), 7), 1);
    // A trailing blank in the code makes no difference.
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D040 "), 7), 1);
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D090"), 7), 0); // a row without rights
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D010"), 7), 0); // no row
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D090"), 8), 1);
    // The part from the underscore on does not count: N070_1_2_3 takes the right of N070, which is
    // 2.
    EXPECT_EQ(m->GetAuthority(QStringLiteral("N070_1_2_3"), 7), 2);
    // The whole text, quotes included, is one code that no row has. Joined into the statement
    // instead of bound, its OR part would match other rows.
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D040' OR '1'='1"), 7), 0);
    // Rights changed meanwhile are seen at once.
    execCompany(QStringLiteral("UPDATE UserUseSyori SET iAuthority = 0 WHERE cSyoriCd = 'D040'"));
    // The right was 1 a moment ago, so it is read from the table on each call and must not be kept
    // from an earlier one.
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D040"), 7), 0);
    // Without a login nobody may run anything.
    TDbRegistry::instance().setLogin(DbLogin());
    // User 8 had the right 1 for D090 above, and the row is still there; the 0 comes from the
    // missing login alone.
    EXPECT_EQ(m->GetAuthority(QStringLiteral("D090"), 8), 0);
}

TEST_F(DataMgrTest, CacheIsAvailableUntilTheLoginChanges)
{
    TDBCommon *m = TDBCommon::Instance();
    EXPECT_TRUE(m->CheckCacheAvailable());
    login(QStringLiteral("comp01"), kUser); // names are not case-sensitive
    EXPECT_TRUE(m->CheckCacheAvailable());
    // The database is the same and only the user differs, which is enough to make the cache of
    // user 7 unusable.
    login(QStringLiteral("Comp01"), 8);
    EXPECT_FALSE(m->CheckCacheAvailable());
    // After Release the login now in force, user 8, is the one that counts, so the cache is
    // available again.
    TDBCommon::Release();
    EXPECT_TRUE(TDBCommon::Instance()->CheckCacheAvailable());
}

TEST_F(DataMgrTest, UserFunctionSettingsAsTwentyTexts)
{
    execCompany(
        QStringLiteral("INSERT INTO UserKinouStt (iUserCd, iKinouSttNo, iSlotNo, cSttAtai) VALUES"
                       " (7, 21, 2, 'first'), (7, 21, 12, '1'), (7, 21, 21, 'last'), (7, 21, 22, 'beyond'),"
                       " (7, 8, 12, 'other kind'), (8, 21, 12, 'other user')"));
    TDBCommon *m = TDBCommon::Instance();
    QStringList rec;
    // The list holds slots 2 to 21, so a slot's index is its number less 2: slot 12 lands at 10
    // and slot 21 at 19. Slot 22 falls outside, and rows of another kind or user are left out.
    ASSERT_TRUE(m->ReadUserKinouStt(7, 21, rec));
    ASSERT_EQ(rec.size(), 20);
    EXPECT_EQ(rec.at(0), QStringLiteral("first"));
    EXPECT_EQ(rec.at(10), QStringLiteral("1")); // the eleventh text
    EXPECT_EQ(rec.at(19), QStringLiteral("last"));
    // Three of the twenty texts are set, which leaves 17 empty.
    EXPECT_EQ(rec.count(QString()), 17);
    // Having no rows is a success too. The list is replaced by twenty empty texts, so nothing of
    // the earlier read remains in it.
    ASSERT_TRUE(m->ReadUserKinouStt(7, 99, rec));
    EXPECT_EQ(rec, QStringList(20, QString()));
}

TEST_F(DataMgrTest, TitleBarFromEnvironmentAndFamilyColours)
{
    TDBCommon *m = TDBCommon::Instance();
    // Flag and text start with values that the call has to replace, so an untouched argument would
    // fail the checks.
    short flag = -1;
    QString text = QStringLiteral("x");
    ASSERT_TRUE(m->GetTitleBarEx(flag, text));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(text.isEmpty());
    StENV e;
    e.iTitleBar = 0;
    ASSERT_TRUE(TEnvMgr::Instance()->SaveEnvData(kUser, e));
    // The flag comes from the settings held by TEnvMgr, which are loaded again here before the
    // title bar is asked for.
    ASSERT_TRUE(TEnvMgr::Instance()->ReLoad(kUser, 1));
    ASSERT_TRUE(m->GetTitleBarEx(flag, text));
    EXPECT_EQ(flag, 0);

    // Colours go by family and not by single screen: D040, D090 and the lower-case e010 share one,
    // L020 has another. The second argument also changes the colour, as the call with 1 shows.
    const int daily = m->GetTitleBarBkColor(QStringLiteral("D040"), 0, 1);
    EXPECT_EQ(m->GetTitleBarBkColor(QStringLiteral("D090"), 0, 1), daily);
    EXPECT_EQ(m->GetTitleBarBkColor(QStringLiteral("e010"), 0, 5), daily);
    EXPECT_NE(m->GetTitleBarBkColor(QStringLiteral("L020"), 0, 1), daily);
    EXPECT_NE(m->GetTitleBarBkColor(QStringLiteral("D040"), 1, 1), daily);
    EXPECT_EQ(m->GetTitleBarBkColor(QString(), 0, 1), m->GetTitleBarBkColor(QStringLiteral("9"), 0, 1));
}

// --- operation log -----------------------------------------------------------

TEST_F(DataMgrTest, OperationLogRows)
{
    TOPLogger *log = TOPLogger::Instance();
    // Each of the calls below writes one row, and the rows are compared in the order of the calls.
    ASSERT_TRUE(log->Collection_Start(QStringLiteral("0010"))) << log->lastError().toStdString();
    ASSERT_TRUE(log->Collection_Start(QStringLiteral("D040")));
    // Collection_Print derives the action's name from the kind, 1 giving 印刷 and 3 PDF出力. The
    // number after the title, here 12, ends up in iOpeNo.
    ASSERT_TRUE(log->Collection_Print(
        1, QStringLiteral("D040"), QStringLiteral("売上伝票"), 12, QStringLiteral("D040A00")));
    ASSERT_TRUE(log->Collection_Print(
        3, QStringLiteral("D040"), QStringLiteral("売上伝票"), 13, QStringLiteral("/tmp/a.pdf")));
    // Here the caller names the action itself, and it comes last: the third argument goes to
    // cOpeText1 and the fourth to cOpeNm.
    ASSERT_TRUE(log->Collection(
        4, QStringLiteral("D080"), QStringLiteral("得意先 0001"), QStringLiteral("締め開始")));
    ASSERT_TRUE(log->Collection_End(QStringLiteral("D040")));
    ASSERT_TRUE(log->Collection_End(QStringLiteral("0011")));

    QSqlQuery q(companyDb());
    // Written order: SQLite's row ids; a fresh server table gives its rows back as written.
    ASSERT_TRUE(q.exec(
        QStringLiteral("SELECT cSyoriCd, cOpeCd, iOpeKb, cOpeNm, cOpeText1, cOpeText2, iOpeNo, iUserCd,"
                       " cTmnlNm, dOpeDay FROM OpeLog")
        + (fdktest::OnServer() ? QString() : QStringLiteral(" ORDER BY rowid"))));
    struct Row {
        const char *code, *ope;
        int kind;
        QString action, text1, text2;
        int job;
    };
    // Start and end rows have kind 0 and carry 0010 or 0011 in cOpeCd; the other rows leave cOpeCd
    // empty and are told apart by their kind.
    const Row expected[] = {
        { "0010", "0010", 0, QStringLiteral("開始"), {}, {}, 0 },
        { "D040", "0010", 0, QStringLiteral("開始"), {}, {}, 0 },
        { "D040", "", 1, QStringLiteral("印刷"), QStringLiteral("売上伝票"), QStringLiteral("D040A00"), 12 },
        { "D040", "", 3, QStringLiteral("PDF出力"), QStringLiteral("売上伝票"), QStringLiteral("/tmp/a.pdf"),
            13 },
        { "D080", "", 4, QStringLiteral("締め開始"), QStringLiteral("得意先 0001"), {}, 0 },
        { "D040", "0011", 0, QStringLiteral("終了"), {}, {}, 0 },
        { "0011", "0011", 0, QStringLiteral("終了"), {}, {}, 0 },
    };
    for (const Row &r : expected) {
        SCOPED_TRACE(r.code);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(r.code));
        EXPECT_EQ(q.value(1).toString(), QString::fromLatin1(r.ope));
        EXPECT_EQ(q.value(2).toInt(), r.kind);
        EXPECT_EQ(q.value(3).toString(), r.action);
        EXPECT_EQ(q.value(4).toString(), r.text1);
        EXPECT_EQ(q.value(5).toString(), r.text2);
        EXPECT_EQ(q.value(6).toInt(), r.job);
        // User, host name and time are not passed in by the calls; the logger adds them. The time
        // changes from run to run, so only its presence is checked.
        EXPECT_EQ(q.value(7).toInt(), kUser);
        EXPECT_EQ(q.value(8).toString(), QSysInfo::machineHostName());
        EXPECT_FALSE(q.value(9).toString().isEmpty());
    }
    // No row may be left over, which would mean that one of the calls wrote twice.
    EXPECT_FALSE(q.next());
}

TEST_F(DataMgrTest, OperationLogCutsLongTextsByBytesAndNeedsALogin)
{
    TOPLogger *log = TOPLogger::Instance();
    // 200 characters of two CP932 bytes each make 400 bytes, well over the limit of 255.
    const QString longText = QString(200, u'漢');
    ASSERT_TRUE(log->Collection(3, QStringLiteral("D090"), longText, QStringLiteral("取込開始")));
    const QString stored = scalar(companyDb(), QStringLiteral("SELECT cOpeText1 FROM OpeLog")).toString();
    // 127 characters take 254 bytes and one more would need 256, so the text ends after a whole
    // character and one byte stays unused.
    EXPECT_EQ(stored, QString(127, u'漢'));
    EXPECT_LE(cp932::byteLength(stored), 255);

    TDbRegistry::instance().setLogin(DbLogin());
    // Without a login there is no database to write to; the call returns false and leaves the
    // reason in lastError.
    EXPECT_FALSE(log->Collection_Start(QStringLiteral("D040")));
    EXPECT_FALSE(log->lastError().isEmpty());
}

// --- the shared read -----------------------------------------------------------

// A statement that does not prepare (unknown table or column, syntax) fails with
// the engine's own text, not as a parameter count mismatch of the later run.
// The set product of the seed rows (A0010): its components in order, a
// component without its own name named as its product; an unknown code
// is not found. A layout value without a name of its own reads as empty.
TEST_F(DataMgrTest, SetProductAndFixedClassNamesOfTheSharedDialogs)
{
    // Takes away the own name of one component of product 15, so that the list below can show a
    // name for it only by falling back to that of its product.
    ASSERT_TRUE(
        execCompany(QStringLiteral("UPDATE ShhnKsi SET cShhnNm = '' WHERE iShhnEDPNo = 15 AND iKsiNo = 2")));
    QString name, error;
    QList<QStringList> parts;
    // The code is passed with a trailing blank, which must not keep it from being found.
    ASSERT_TRUE(masterreads::readSetProduct(QStringLiteral("A0010 "), &name, &parts, &error))
        << error.toStdString();
    EXPECT_EQ(name,
        scalar(companyDb(), QStringLiteral("SELECT cShhnNm FROM Shhn WHERE iShhnEDPNo = 15")).toString());
    EXPECT_EQ(parts,
        QList<QStringList>(
            { { QStringLiteral("A0001"), QStringLiteral("ボールペン 黒"), QStringLiteral("1") },
                { QStringLiteral("A0002"), QStringLiteral("ボールペン 赤"), QStringLiteral("1") },
                { QStringLiteral("A0004"), QStringLiteral("ノート A4 30枚"), QStringLiteral("1") } }));

    // Cleared first, so that the empty list checked below shows that a failed read adds no
    // components.
    parts.clear();
    EXPECT_FALSE(masterreads::readSetProduct(QStringLiteral("ZZZZ"), &name, &parts, &error));
    // Not found has a fixed code of its own and is not reported as an engine error.
    EXPECT_EQ(error, QStringLiteral("0-0-Z000N_READ_EOF"));
    EXPECT_TRUE(parts.isEmpty());

    ASSERT_TRUE(execCompany(QStringLiteral(
        "UPDATE KoteiKbn SET cKoteiKbnNm = ' 明細 ' WHERE iKmkCd = 1576 AND iKoteiKbnCd = 2")));
    // The stored name has a blank on either side; it is returned trimmed.
    EXPECT_TRUE(masterreads::fixedClassName(1576, 2, &name, &error)) << error.toStdString();
    EXPECT_EQ(name, QStringLiteral("明細"));
    // A missing name is not a failure: the call returns true and replaces the name left by the
    // call before with an empty one. Callers therefore have to look at the text and not at the
    // result.
    EXPECT_TRUE(masterreads::fixedClassName(1576, 9, &name, &error)) << error.toStdString();
    EXPECT_EQ(name, QString());
}

TEST_F(DataMgrTest, SharedReadReportsAStatementThatDoesNotPrepare)
{
    struct Case {
        const char *sql;
        QVariantList values;
        // A piece of the engine's message that names the faulty part of the statement and has to
        // reach the caller.
        const char *engineText;
    };
    // The number of values fits the placeholders in each case, so the statement itself is the only
    // thing wrong: an unknown table, an unknown column and a misspelt keyword.
    const Case cases[] = {
        { "SELECT iSlotNo FROM NoSuchTable WHERE iUserCd = ?", { 7 }, "NoSuchTable" },
        { "SELECT iNoSuchColumn FROM UserKinouStt WHERE iUserCd = ?", { 7 }, "iNoSuchColumn" },
        { "SELEC iSlotNo FROM UserKinouStt", {}, "SELEC" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QSqlQuery q;
        QString error;
        EXPECT_FALSE(mgrquery::runCurrent(&q, QString::fromUtf8(c.sql), c.values, &error));
        // The prefix marks an error of the engine, and the engine's own text follows it.
        EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.engineText))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Parameter count"), Qt::CaseInsensitive))
            << error.toStdString();
    }
    QSqlQuery q;
    QString error;
    // The counterpart to the failures: a sound statement with one bound value runs. COUNT(*)
    // yields a row even if the user has no settings, so next() must succeed.
    ASSERT_TRUE(mgrquery::runCurrent(
        &q, QStringLiteral("SELECT COUNT(*) FROM UserKinouStt WHERE iUserCd = ?"), { 7 }, &error))
        << error.toStdString();
    ASSERT_TRUE(q.next());
}

} // namespace
