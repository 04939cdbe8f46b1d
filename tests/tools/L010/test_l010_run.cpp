// A conversion run end to end: new company database, registration only when
// the run completed, nothing left behind after a failure, a cancel or a kill.

#include "tests/tools/L010/L010Fixtures.h"

namespace
{

// The converter works on the database that is logged in, so a run has to go over to the new one
// and come back; the login checked here must be the sample's again. The new company gets code 2,
// the smallest one free beside the sample's 1.
TEST_F(L010RunTest, CompletedRunRegistersTheNewCompanyAndKeepsTheLogin)
{
    MakeSource(GoodMembers(), 2);
    const QStringList before = CompanyList();
    QString error;
    ASSERT_EQ(Run(&error), TL010Proc::Converted) << error.toStdString();
    EXPECT_EQ(CompanyList(), before + QStringList { QStringLiteral("2|株式会社移行商事|CONV01") });
    EXPECT_EQ(m_proc.RegisteredCode(), 2);
    EXPECT_TRUE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV01")));
    EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
    EXPECT_EQ(fdktest::ScalarSql(OpenDb(QStringLiteral("CONV01")),
                  QStringLiteral("SELECT cTkskShmGrpNm FROM TkskShmGrp WHERE iTkskShmCd = 0"))
                  .toString(),
        QStringLiteral("随時請求"));
    EXPECT_FALSE(QFile::exists(m_proc.LogPath())); // nothing refused, no log
    m_proc.CleanUp();
    EXPECT_FALSE(QDir(m_proc.WorkFolder()).exists());
}

// Every way a run can end early leaves the company list, the databases and the login as they were.
// The new company starts empty: its banks, accounts, staff, departments and
// masters are the old company's alone, never the sample company's.
TEST_F(L010RunTest, ConvertedCompanyHoldsOnlyTheOldCompanysRows)
{
    // The account in the company record names bank 9 and branch 3, which the two bank files below
    // define. The conversion has to bring the three files together into one account row.
    BtiWriter company("COMP", 3634);
    company.add()
        .text(308, 31, QStringLiteral("移行口座"))
        .text(339, 12, QStringLiteral("7654321"))
        .u16(2582, 9)
        .u16(2584, 3);
    BtiWriter banks("BANK", 90);
    banks.add().i16(0, 9).text(8, 20, QStringLiteral("移行銀行"));
    BtiWriter branches("BANA", 224);
    branches.add().i16(0, 9).i16(2, 3).text(10, 20, QStringLiteral("駅前支店"));
    BtiWriter staff("CHAR", 264);
    staff.add().i16(0, 7).text(2, 15, QStringLiteral("移行太郎"));
    BtiWriter sections("SECT", 64);
    sections.add().i16(0, 11).text(2, 20, QStringLiteral("移行営業所"));
    // Members gives the usual set of files around this company record, and the loop replaces four
    // of them in place. If a name found no match, its default file would stay in and the row
    // comparisons below would fail.
    QList<QPair<QString, QByteArray>> members = Members(company.bytes());
    for (auto &m : members) {
        if (m.first == QStringLiteral("BANK.BTI"))
            m.second = banks.bytes();
        else if (m.first == QStringLiteral("BANKNAME.BTI"))
            m.second = branches.bytes();
        else if (m.first == QStringLiteral("CHARGE.BTI"))
            m.second = staff.bytes();
        else if (m.first == QStringLiteral("SECTION.BTI"))
            m.second = sections.bytes();
    }
    MakeSource(members);
    QString error;
    ASSERT_EQ(Run(&error), TL010Proc::Converted) << error.toStdString();
    QSqlDatabase db = OpenDb(QStringLiteral("CONV01"));
    // A failing query is reported with EXPECT, since the ASSERT macros can only be used where the
    // function returns void and this lambda returns the rows.
    auto rows = [&](const char *sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    };
    // The whole table is compared, not just searched for the new row, so a bank left over from the
    // sample would show.
    EXPECT_EQ(rows("SELECT iBankCd, cBankNm FROM Bank"), QStringList { QStringLiteral("9|移行銀行") });
    // The inner joins drop an account without a branch or a bank, so this one row also proves that
    // both links were set.
    EXPECT_EQ(rows("SELECT k.iJshKouzaCd, b.iBankCd, s.iBankShtnCd, k.cKouzaNo FROM JshKouza k"
                   " JOIN BankShtn s ON s.iBankShtnEDPNo = k.iBankShtnEDPNo"
                   " JOIN Bank b ON b.iBankEDPNo = s.iBankEDPNo"),
        QStringList { QStringLiteral("2|9|3|7654321") });
    EXPECT_EQ(rows("SELECT cTntshNm FROM Tntsh"), QStringList { QStringLiteral("移行太郎") });
    EXPECT_EQ(rows("SELECT cBmnNm FROM Bmn"), QStringList { QStringLiteral("移行営業所") });
    // Nothing of the sample's own company, masters, classes or presets.
    EXPECT_EQ(rows("SELECT cAddress1, cTelNo, cDhyshNm FROM JshInfo"), QStringList { QStringLiteral("||") });
    for (const char *table :
        { "Tksk", "Hsssk", "Shhn", "Souko", "MstKbn", "IriSuKsnshk", "TkskbtsShhnTnk" }) {
        SCOPED_TRACE(table);
        // The byte array made by toLatin1 lives until the end of the full expression, so the
        // pointer stays valid while rows uses it.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)).toLatin1().constData()),
            QStringList { QStringLiteral("0") });
    }
    // The fixed rows every company has are there.
    EXPECT_GT(fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM KoteiKbn")).toInt(), 0);
    EXPECT_GT(fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM SyoriMst")).toInt(), 0);
}

TEST_F(L010RunTest, FailedOrCancelledRunsLeaveNothingBehind)
{
    BtiWriter company("COMP", 3634);
    company.add();
    // The company record is 3634 bytes long; 100 of them make a file that exists but cannot give a
    // whole record.
    const QByteArray truncated = company.bytes().left(100);
    struct Case {
        const char *name;
        QList<QPair<QString, QByteArray>> members;
        int expected;
        int cancelAt;
        bool takeName;
        bool takeCompanyName;
        bool failingConverter;
    };
    // A cancelAt of 0 means that nobody cancels; any other number is the poll at which the cancel
    // comes. The cases run one after another on the same sample company, so each depends on the
    // one before having left nothing.
    const Case cases[] = {
        { "record file missing", { { QStringLiteral("OTHER.TXT"), "x" } }, TL010Proc::ConvertFailed, 0, false,
            false, false },
        { "record file truncated", { { QStringLiteral("COMPANY.BTI"), truncated } }, TL010Proc::ConvertFailed,
            0, false, false, false },
        { "database name in use", GoodMembers(), TL010Proc::CreateFailed, 0, true, false, false },
        { "company name in use", GoodMembers(), TL010Proc::CreateFailed, 0, false, true, false },
        { "converter fails after writing", GoodMembers(), TL010Proc::ConvertFailed, 0, false, false, true },
        { "cancel while joining", GoodMembers(), TL010Proc::Cancelled, 1, false, false, false },
        { "cancel at the company record", GoodMembers(), TL010Proc::Cancelled, 2, false, false, false },
        { "cancel after the company step", GoodMembers(), TL010Proc::Cancelled, 3, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeSource(c.members);
        m_request = TL010Request { QStringLiteral("株式会社移行商事"), QStringLiteral("CONV01"), QString(),
            QString() };
        // Here the run is asked to create a database that already exists and belongs to the
        // sample. Giving up must not remove it, as it is not the run's own; the check that
        // m_sample still exists covers this.
        if (c.takeName)
            m_request.dbName = m_sample;
        if (c.takeCompanyName)
            m_request.companyName = QStringLiteral("株式会社サンプル商事");
        // A new object starts counting polls from zero. One that had been used would count on and
        // the cancel would come at another moment.
        m_progress = ScriptedProgress();
        m_progress.cancelAt = c.cancelAt;
        if (c.failingConverter) {
            m_proc.SetConverterFactory(
                [](const TL010Context &ctx, TL010Progress *p) -> std::unique_ptr<TL010Cnv> {
                    return std::make_unique<FailingCnv>(ctx, p);
                });
        } else {
            // m_proc is the same object in all cases, so an empty factory has to bring back the
            // normal converter after the failing one.
            m_proc.SetConverterFactory({});
        }
        const QStringList before = CompanyList();
        QString error;
        EXPECT_EQ(Run(&error), c.expected) << error.toStdString();
        EXPECT_EQ(CompanyList(), before);
        EXPECT_FALSE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV01")));
        EXPECT_TRUE(TDbRegistry::instance().databaseExists(m_sample));
        EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
    }
}

// However a run ends, its work folder (the old company's data expanded) and
// its mark are gone with it; only the error log stays in the user folder.
TEST_F(L010RunTest, EveryEndOfARunRemovesTheWorkFolder)
{
    BtiWriter badCompany("COMP", 3634);
    badCompany.add().bytes(2, 2, QByteArray("\x81\x20", 2)); // not Shift_JIS: the record is refused
    // The refused company record does not stop the run. It ends as ConvertedWithErrors, the only
    // case here that leaves a log in the user folder.
    QList<QPair<QString, QByteArray>> refusing = Members(badCompany.bytes());
    const struct {
        const char *name;
        QList<QPair<QString, QByteArray>> members;
        int expected;
        int cancelAt;
        bool takeName;
        bool damagedCabinet;
    } cases[] = {
        { "converted", GoodMembers(), TL010Proc::Converted, 0, false, false },
        { "converted with refused records", refusing, TL010Proc::ConvertedWithErrors, 0, false, false },
        { "conversion failed", { { QStringLiteral("OTHER.TXT"), "x" } }, TL010Proc::ConvertFailed, 0, false,
            false },
        { "database name in use", GoodMembers(), TL010Proc::CreateFailed, 0, true, false },
        { "cabinet damaged", GoodMembers(), TL010Proc::ExpandFailed, 0, false, true },
        { "cancelled", GoodMembers(), TL010Proc::Cancelled, 2, false, false },
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeSource(c.members);
        // Only the volume header and the first 40 bytes after it are written back. The joining
        // still gets through and the failure comes when the cabinet is expanded. The file is
        // closed before it is written again under the same name.
        if (c.damagedCabinet) {
            QFile f(path(QStringLiteral("vol1")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray volume = f.read(kVolumeHeaderSize + 40);
            f.close();
            ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("vol1")), volume));
        }
        // Runs that complete stay registered, so each needs names of its own. The number goes up
        // only when the sample's name is not taken: the first three cases use CONV21 to CONV23,
        // the fourth uses m_sample with the company name 移行3 again, free because the third run
        // failed, and the last two use CONV24 and CONV25.
        m_request.dbName = c.takeName ? m_sample : QStringLiteral("CONV%1").arg(20 + ++round);
        m_request.companyName = QStringLiteral("移行%1").arg(round);
        m_progress = ScriptedProgress();
        m_progress.cancelAt = c.cancelAt;
        QString error;
        EXPECT_EQ(Run(&error), c.expected) << error.toStdString();
        // The full listing is compared, so a work folder, a mark or any other visible entry fails
        // the test, not just the ones known by name. The message shows which work folder the run
        // had used.
        EXPECT_EQ(QDir(m_user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
            c.expected == TL010Proc::ConvertedWithErrors ? QStringList { QStringLiteral("CONVERR.TXT") }
                                                         : QStringList())
            << m_proc.WorkFolder().toStdString();
        (void)QFile::remove(m_proc.LogPath());
    }
}

// Cancel at seeded random moments of a full run: no company, no database,
// the management database row for row as before. FDK_TEST_SEED repeats a run.
TEST_F(L010RunTest, CancelAtRandomMomentsOfAFullRunLeavesNothingBehind)
{
    MakeFullSource();
    // A run without cancel polls this often.
    ASSERT_EQ(Run(), TL010Proc::Converted);
    // The count is the upper end of the random range below. It comes from a run of the same
    // source, so a poll drawn from it is reached again.
    const int polls = m_progress.polls;
    EXPECT_GT(polls, 180);
    // The scale ran 1..100 and started again.
    EXPECT_EQ(m_progress.scales.at(100), 1);
    EXPECT_EQ(m_progress.scales.at(99), 100);
    // Taken after the completed run, so the company it made belongs to the state that the
    // cancelled runs must keep.
    const QStringList rows = ManageRows();
    const QStringList stores = Stores();
    // The first company now holds its own names. One new pair is enough for all six draws, because
    // each cancelled run must free it again.
    m_request.dbName = QStringLiteral("CONV02");
    m_request.companyName = QStringLiteral("二社目");
    const quint32 seed = l010test::TestSeed();
    SCOPED_TRACE(testing::Message() << "FDK_TEST_SEED=" << seed);
    // The generator gives the same numbers for a seed everywhere, but the standard leaves the
    // distribution's method to the library, so a seed repeats a run only with the same standard
    // library.
    std::mt19937 random(seed);
    // Both ends are included. Even the last poll has to end as Cancelled, so a run must not poll
    // again once its company is registered.
    std::uniform_int_distribution<int> moment(1, polls);
    for (int draw = 0; draw < 6; ++draw) {
        const int at = moment(random);
        SCOPED_TRACE(testing::Message() << "cancel at poll " << at);
        m_progress = ScriptedProgress();
        m_progress.cancelAt = at;
        EXPECT_EQ(Run(), TL010Proc::Cancelled);
        // Joined into one text with line breaks, a difference is printed by GoogleTest line by
        // line, which is easier to read than two long lists.
        EXPECT_EQ(
            ManageRows().join(QLatin1Char('\n')).toStdString(), rows.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(Stores().join(QLatin1Char(' ')).toStdString(), stores.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
    }
}

// Cancel pressed at a poll inside a step, between steps or while joining:
// the question comes with no write transaction open; a No goes on and the
// company is the same as without the cancel, a Yes leaves nothing.
TEST_F(L010RunTest, CancelQuestionIsAskedOutsideTheTransactions)
{
    MakeFullSource();
    m_request.dbName = QStringLiteral("CONV02");
    m_request.companyName = QStringLiteral("二社目");
    // The run without a cancel gives both the number of polls, from which the later moments are
    // taken, and the row counts that a run continued after a No must reach.
    ASSERT_EQ(Run(), TL010Proc::Converted);
    const int polls = m_progress.polls;
    const QStringList tables { QStringLiteral("Shhn"), QStringLiteral("ZaikoFrkDnpy"),
        QStringLiteral("ZaikoFrkDnpyMs"), QStringLiteral("TkskShmGrp"), QStringLiteral("JshInfo") };
    const auto counts = [&](const QString &db) {
        QStringList c;
        for (const QString &t : tables)
            c << fdktest::ScalarSql(OpenDb(db), QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString();
        return c;
    };
    const QStringList whole = counts(m_request.dbName);

    // Asks the run's question as the wait window does.
    class AskingProgress : public ScriptedProgress
    {
    public:
        // The state is recorded before the message is shown. A write transaction open at this
        // point would stay open, with its locks, for as long as the user takes to answer. The
        // return value is true only for a Yes, which ends the run.
        bool ConfirmCancel(const QString &) override
        {
            inTransaction << TDbRegistry::instance().threadInWriteTransaction();
            return TMsgMgr::Instance()->DispMsg(QStringLiteral("L010N_CONVERT_CANCEL")) == IDYES;
        }
        QList<bool> inTransaction;
    };
    // Two polls at the very start, one a little later, and two that follow the measured length, so
    // that they stay within the run when the source grows.
    const int moments[] = { 1, 2, 40, polls / 2, polls - 2 };
    int round = 0;
    for (const int at : moments) {
        for (const int answer : { IDNO, IDYES }) {
            SCOPED_TRACE(testing::Message() << "cancel at poll " << at << ", answer " << answer);
            AskingProgress progress;
            progress.cancelAt = at;
            // m_proc keeps a pointer to an object that lives for one round only, so it must be set
            // anew in each round before Run.
            m_proc.SetProgress(&progress);
            // A No leaves a finished company behind, so the ten rounds use CONV11 to CONV20, each
            // with its own company name.
            m_request.dbName = QStringLiteral("CONV%1").arg(10 + ++round);
            m_request.companyName = QStringLiteral("会社%1").arg(round);
            // Taken anew in each round, because the companies completed after a No are part of
            // what a later Yes must leave alone.
            const QStringList rows = ManageRows();
            const QStringList stores = Stores();
            // The responder answers the message in place of a user and records its code. It exists
            // for this round only.
            TScriptedResponder responder { answer };
            const int result = Run();
            // One entry that is false says two things: the question was asked exactly once, also
            // after a No, and no write transaction was open at that moment.
            EXPECT_EQ(progress.inTransaction, QList<bool> { false });
            EXPECT_EQ(responder.Codes(), QStringList { QStringLiteral("L010N_CONVERT_CANCEL") });
            if (answer == IDYES) {
                EXPECT_EQ(result, TL010Proc::Cancelled);
                EXPECT_FALSE(TDbRegistry::instance().databaseExists(m_request.dbName));
                EXPECT_EQ(ManageRows().join(QLatin1Char('\n')).toStdString(),
                    rows.join(QLatin1Char('\n')).toStdString());
                EXPECT_EQ(Stores().join(QLatin1Char(' ')).toStdString(),
                    stores.join(QLatin1Char(' ')).toStdString());
            } else {
                EXPECT_EQ(result, TL010Proc::Converted);
                // Equal counts show that stopping for the question neither lost rows nor wrote
                // them twice when the step went on.
                EXPECT_EQ(counts(m_request.dbName), whole);
            }
            EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
        }
    }
    // The last round's progress object is gone by now, so the fixture's own is put back before
    // m_proc is used again.
    m_proc.SetProgress(&m_progress);
}

TEST_F(L010RunTest, CompanyCodesGoPastOneByte)
{
    QSqlDatabase manage = OpenDb(TDbRegistry::instance().manageDbName());
    // Together with the sample's 1 the codes 1 to 256 are taken, so the next is 257. Cut to one
    // byte it would be 1, the sample's own code. The databases named here are not created; only
    // their codes matter.
    for (int code = 2; code <= 256; ++code)
        ASSERT_TRUE(
            fdktest::ExpectSql(manage, QStringLiteral("INSERT INTO KshKnr (iKshKnrCd, cDbNm) VALUES (?, ?)"),
                { code, QStringLiteral("DB%1").arg(code) }));
    MakeSource(GoodMembers());
    QString error;
    ASSERT_EQ(Run(&error), TL010Proc::Converted) << error.toStdString();
    EXPECT_EQ(m_proc.RegisteredCode(), 257);
}

TEST(L010CompanyCode, SmallestFreeCodeFromOne)
{
    // Codes count from 1, so a 0 in the list changes nothing: { 0 } still gives 1. A gap is filled
    // first: { 1, 2, 4 } gives 3. The maximum itself may be used, as { 1, 2 } with 3 gives 3, and
    // the result 0 means that no code is free.
    const struct {
        QList<qint64> used;
        qint64 max;
        qint64 expected;
    } cases[] = {
        { {}, TqcomKshKnr::kMaxCode, 1 },
        { { 0 }, TqcomKshKnr::kMaxCode, 1 },
        { { 1, 2, 4 }, TqcomKshKnr::kMaxCode, 3 },
        { { 0, 1, 2, 3 }, TqcomKshKnr::kMaxCode, 4 },
        { { 1, 255 }, TqcomKshKnr::kMaxCode, 2 },
        { { 1, 2, 3 }, 3, 0 }, // full
        { { 1, 2 }, 3, 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TqcomKshKnr::FirstFreeCode(c.used, c.max), c.expected);
    }
}

TEST_F(L010RunTest, ClosingGroupZeroIsAddedOnceWhenMissing)
{
    CreateDatabase(QStringLiteral("CONV03"));
    QSqlDatabase db = OpenDb(QStringLiteral("CONV03"));
    // The customer group is deleted so that the first round has to add it; the second round then
    // finds it there and must not add another.
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM TkskShmGrp WHERE iTkskShmCd = 0")));
    // The two steps are called directly, without a run around them, so the test itself has to log
    // in to the database they should work on.
    fdktest::LogIn(QStringLiteral("CONV03"), 1);
    TL010Context ctx;
    ctx.logPath = QDir(m_user).filePath(QStringLiteral("CONVERR.TXT"));
    TL010Cnv cnv(ctx, nullptr);
    QString error;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(cnv.CnvTkskShmGrp(&error)) << error.toStdString();
        ASSERT_TRUE(cnv.CnvShirskShmGrp(&error)) << error.toStdString();
        EXPECT_EQ(
            fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM TkskShmGrp WHERE iTkskShmCd = 0"))
                .toInt(),
            1);
        EXPECT_EQ(fdktest::ScalarSql(
                      db, QStringLiteral("SELECT cTkskShmGrpNm FROM TkskShmGrp WHERE iTkskShmCd = 0"))
                      .toString(),
            QStringLiteral("随時請求"));
        // The supplier group was not deleted before, so this shows only that there is exactly one
        // after each round, whether the template had it or the step added it.
        EXPECT_EQ(
            fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM ShirskShmGrp WHERE iShirskShmCd = 0"))
                .toInt(),
            1);
    }
    EXPECT_TRUE(cnv.Log().ErrorSummary().isEmpty());
}

} // namespace

namespace
{

// A run killed after its database was made leaves its mark; the next start removes that database.
TEST_F(L010RunTest, DatabaseOfAKilledRunIsRemovedAtTheNextStart)
{
    // A mark alone does not permit a removal. The second case names the sample's database, as a
    // run killed between registering its company and removing its mark would do; that database
    // belongs to a company and must stay.
    const struct {
        QString name;
        bool registered;
    } cases[] = {
        { QStringLiteral("CONV07"), false },
        { m_sample, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (!c.registered)
            CreateDatabase(c.name);
        // The mark holds just the database name here, with no line for a work folder, and the
        // clean-up has to accept that.
        ASSERT_TRUE(BtiWriter::writeFile(m_proc.RunMarkPath(), c.name.toUtf8()));
        const QStringList before = CompanyList();
        // A new object stands for the next program start. It knows nothing of the earlier run but
        // the user folder and has to learn the rest from the mark.
        TL010Proc next;
        next.SetUserFolder(m_user);
        next.RemoveLeftovers();
        EXPECT_EQ(TDbRegistry::instance().databaseExists(c.name), c.registered);
        // The mark goes in both cases, also when its database was kept; otherwise every later
        // start would look at it again.
        EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
        EXPECT_EQ(CompanyList(), before);
    }
    // A completed run leaves no mark.
    MakeSource(GoodMembers());
    ASSERT_EQ(Run(), TL010Proc::Converted);
    EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
}

// The work folder a killed run names in its mark goes at the next start;
// only a numbered folder right in the user folder, and only our files in it.
TEST_F(L010RunTest, WorkFolderOfAKilledRunIsRemovedAtTheNextStart)
{
    // The name has the right form, but the folder is not in the user folder.
    const QString outside = path(QStringLiteral("elsewhere/temp004"));
    const struct {
        QString folder;
        QString stranger; // a file not ours, kept with its folder
        bool removed;
    } cases[] = {
        { QDir(m_user).filePath(QStringLiteral("temp003")), QString(), true },
        { QDir(m_user).filePath(QStringLiteral("temp005")), QStringLiteral("memo.txt"), false },
        { QDir(m_user).filePath(QStringLiteral("data")), QString(), false },
        { outside, QString(), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(c.folder));
        // One cabinet and one record file stand for all the files a run may leave in its work
        // folder.
        const QStringList ours { QStringLiteral("___TEMP.CAB"), l010::recordFileNames().first() };
        for (const QString &name : ours) {
            ASSERT_TRUE(BtiWriter::writeFile(QDir(c.folder).filePath(name), "x"));
        }
        if (!c.stranger.isEmpty()) {
            ASSERT_TRUE(BtiWriter::writeFile(QDir(c.folder).filePath(c.stranger), "x"));
        }
        // The first line, for the database name, is empty, so only the work folder on the second
        // line is to be removed.
        ASSERT_TRUE(BtiWriter::writeFile(m_proc.RunMarkPath(), QByteArray("\n") + c.folder.toUtf8() + '\n'));
        TL010Proc next;
        next.SetUserFolder(m_user);
        next.RemoveLeftovers();
        EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
        // A folder is removed only when nothing is left in it: temp003 goes, while temp005 stays
        // because of memo.txt.
        EXPECT_EQ(QFileInfo::exists(c.folder), !c.removed);
        for (const QString &name : ours) {
            // Our files stay only where the folder was not touched at all. For temp005 the folder
            // remains but there is a stranger, so the condition is false and our files must be
            // gone; for data and the outside folder it is true.
            EXPECT_EQ(QFile::exists(QDir(c.folder).filePath(name)), !c.removed && c.stranger.isEmpty())
                << name.toStdString();
        }
        if (!c.stranger.isEmpty()) {
            EXPECT_TRUE(QFile::exists(QDir(c.folder).filePath(c.stranger)));
        }
    }
}

// The clean-up removes what a run left of its database, and keeps the mark
// while the database cannot be removed, so that the next start tries again.
TEST_F(L010RunTest, CleanUpKeepsTheMarkUntilTheDatabaseIsGone)
{
    const QString name = QStringLiteral("CONV07");
    ASSERT_TRUE(BtiWriter::writeFile(m_proc.RunMarkPath(), name.toUtf8()));
    // Without a server a database is a file with two side files. Here the main file is already
    // missing, so the clean-up must not take that as a sign that everything is gone.
    if (!fdktest::OnServer()) {
        // Killed while it removed its files: the main file went first.
        const QString file = TDbRegistry::instance().filePath(name);
        for (const char *suffix : { "-wal", "-shm" })
            ASSERT_TRUE(BtiWriter::writeFile(file + QLatin1StringView(suffix), "x"));
        m_proc.RemoveLeftovers();
        for (const char *suffix : { "-wal", "-shm" })
            EXPECT_FALSE(QFile::exists(file + QLatin1StringView(suffix))) << suffix;
        EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
        // The rest depends on a second session holding a lock on the server, so it is not run for
        // file databases.
        return;
    }
    // Another session still reads the new schema: it cannot be dropped now.
    CreateDatabase(name);
    {
        // Beginning a transaction locks nothing in PostgreSQL. The SELECT below takes a read lock
        // on the table that lasts until the commit, and dropping the schema conflicts with it.
        QSqlDatabase reader = OpenObserver(QStringLiteral("l010/reader"), name);
        ASSERT_TRUE(reader.transaction());
        ASSERT_TRUE(fdktest::ScalarSql(reader, QStringLiteral("SELECT count(*) FROM TkskShmGrp")).isValid());
        // The reader commits only after this call, in the same thread. The clean-up therefore has
        // to give up after a while; if it waited for the lock without a limit, the test would
        // never go on.
        m_proc.RemoveLeftovers();
        EXPECT_TRUE(TDbRegistry::instance().databaseExists(name));
        EXPECT_TRUE(QFile::exists(m_proc.RunMarkPath()));
        ASSERT_TRUE(reader.commit());
        reader.close();
    }
    // Called after the block, when the reader object no longer exists, because Qt warns about a
    // connection that is removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("l010/reader"));
    m_proc.RemoveLeftovers();
    EXPECT_FALSE(TDbRegistry::instance().databaseExists(name));
    EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));

    // A failed run whose database cannot be removed at its end keeps its mark too.
    {
        // Declared outside the factory so that the connection and its lock outlive the converter
        // and are still there when the failed run tries to remove its database.
        QSqlDatabase held;
        m_proc.SetConverterFactory(
            [&](const TL010Context &ctx, TL010Progress *p) -> std::unique_ptr<TL010Cnv> {
                held = OpenObserver(QStringLiteral("l010/held"), m_request.dbName);
                EXPECT_TRUE(held.transaction());
                EXPECT_TRUE(
                    fdktest::ScalarSql(held, QStringLiteral("SELECT count(*) FROM TkskShmGrp")).isValid());
                return std::make_unique<FailingCnv>(ctx, p);
            });
        MakeSource(GoodMembers());
        EXPECT_EQ(Run(), TL010Proc::ConvertFailed);
        EXPECT_TRUE(TDbRegistry::instance().databaseExists(m_request.dbName));
        EXPECT_TRUE(QFile::exists(m_proc.RunMarkPath()));
        EXPECT_TRUE(held.commit());
        held.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("l010/held"));
    // The lock is gone now, and the mark that was kept lets a new object find the database and
    // finish the removal.
    TL010Proc next;
    next.SetUserFolder(m_user);
    next.RemoveLeftovers();
    EXPECT_FALSE(TDbRegistry::instance().databaseExists(m_request.dbName));
    EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
}

// The whole run in a process of its own, killed at seeded random moments (at
// cancel polls of the run and at points in time of its course): after the
// next start's clean-up there is no company, no database, and the management
// database is row for row as before; a run killed after it registered its
// company left a whole one. FDK_TEST_SEED repeats a run.
TEST_F(L010RunTest, AKilledRunLeavesNothingAfterTheNextStartsCleanUp)
{
    // applicationDirPath needs an application object, and the worker is expected in the same
    // folder as the test program.
    fdktest::EnsureApplication();
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/l010_worker");
    ASSERT_TRUE(QFileInfo(worker).isExecutable());
    MakeFullSource();
    // The worker gets its connection data as one argument; a single dash says that there is no
    // server.
    QString server = QStringLiteral("-");
    if (fdktest::OnServer()) {
        const DbServer s = m_server.server();
        server = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                     .arg(s.host)
                     .arg(s.port)
                     .arg(s.user, s.database);
    }
    // The sessions of this process on the server, to tell a killed worker's from them.
    const auto sessions = [this] {
        // Without a server the set stays empty, so the wait below ends at once.
        QSet<qint64> pids;
        if (!fdktest::OnServer())
            return pids;
        QSqlQuery q(OpenDb(TDbRegistry::instance().manageDbName()));
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()")));
        while (q.next())
            pids.insert(q.value(0).toLongLong());
        return pids;
    };
    // The server may keep the session of a killed process for a while, together with its locks,
    // and that would disturb the clean-up. The loop waits until each session present was there
    // before the worker started; own sessions that have closed meanwhile do not matter. After
    // kPatienceMs the check fails.
    const auto awaitEndOfOthers = [&sessions](const QSet<qint64> &own) {
        QElapsedTimer t;
        t.start();
        while (!own.contains(sessions()) && t.elapsed() < fdktest::kPatienceMs)
            QTest::qSleep(20);
        EXPECT_TRUE(own.contains(sessions()));
    };
    // Waits without a time limit, but the loop also ends when the worker exits. What is returned
    // then is no full answer, and the caller's comparison fails.
    const auto readLine = [](QProcess &p) {
        while (!p.canReadLine() && p.waitForReadyRead(-1)) { }
        return p.readLine().trimmed();
    };
    int round = 0;
    QString name;
    // A stopAt of 0 lets the worker run through. Waiting for its first line makes the times below
    // count from the start of its work and leaves out the loading of the process.
    const auto start = [&](QProcess &p, int stopAt) {
        name = QStringLiteral("KILL%1").arg(++round);
        p.start(worker,
            { QStringLiteral("run"), TDbRegistry::instance().dataFolder(), server, m_sample, m_user,
                path(QStringLiteral("vol")), name, QStringLiteral("移行%1").arg(round),
                QString::number(stopAt) });
        EXPECT_TRUE(p.waitForStarted(-1));
        EXPECT_EQ(readLine(p), QByteArray("started")) << p.readAllStandardError().toStdString();
    };
    const QStringList tables { QStringLiteral("Shhn"), QStringLiteral("ZaikoFrkDnpy"),
        QStringLiteral("ZaikoFrkDnpyMs"), QStringLiteral("SkbtsShhnZaiko"), QStringLiteral("TkskShmGrp") };
    const auto counts = [&](const QString &db) {
        QStringList c;
        for (const QString &t : tables)
            c << fdktest::ScalarSql(OpenDb(db), QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString();
        return c;
    };

    // A whole run: its length, its count of polls, and the company it makes.
    int polls = 0;
    qint64 length = 0;
    QStringList whole;
    {
        const QSet<qint64> own = sessions();
        QProcess p;
        start(p, 0);
        QElapsedTimer t;
        t.start();
        // The worker's last line has three parts: the word finished, the result of the run and its
        // number of polls.
        const QList<QByteArray> finished = readLine(p).split(' ');
        // Measured from the started line to the finished line, so a moment drawn from 0 to this
        // length falls anywhere in the run.
        length = t.elapsed();
        p.waitForFinished(-1);
        ASSERT_EQ(finished.value(0), QByteArray("finished")) << p.readAllStandardError().toStdString();
        ASSERT_EQ(finished.value(1), QByteArray::number(TL010Proc::Converted));
        polls = finished.value(2).toInt();
        EXPECT_GT(polls, 180);
        // The worker's sessions must have ended before its company is counted and the next state
        // is taken.
        awaitEndOfOthers(own);
        whole = counts(name);
        EXPECT_EQ(whole.value(0), QStringLiteral("1"));
        EXPECT_TRUE(CompanyList().join(QLatin1Char(' ')).contains(name));
    }

    const quint32 seed = l010test::TestSeed();
    SCOPED_TRACE(testing::Message() << "FDK_TEST_SEED=" << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> poll(1, polls);
    std::uniform_int_distribution<qint64> moment(0, length);
    for (int draw = 0; draw < 4; ++draw) {
        // Even draws stop at a poll, odd ones at a time after the start.
        const bool atPoll = draw % 2 == 0;
        const qint64 at = atPoll ? poll(random) : moment(random);
        SCOPED_TRACE(testing::Message() << (atPoll ? "killed at poll " : "killed after ms ") << at);
        const QStringList rows = ManageRows();
        const QStringList stores = Stores();
        const QStringList userFiles = QDir(m_user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Taken before the worker starts, so its sessions are not in the set.
        const QSet<qint64> own = sessions();
        QProcess p;
        start(p, atPoll ? int(at) : 0);
        // A worker that has reached its poll reports stopped and then waits there, so the kill
        // hits exactly that poll. The timed kills can also hit between two polls, for example
        // while the company is being registered. SIGKILL cannot be caught, so the worker gets no
        // chance to clean up.
        if (atPoll)
            EXPECT_EQ(readLine(p), QByteArray("stopped"));
        else
            QTest::qSleep(int(at));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(-1);
        awaitEndOfOthers(own);

        TL010Proc next;
        next.SetUserFolder(m_user);
        next.RemoveLeftovers();
        EXPECT_FALSE(QFile::exists(next.RunMarkPath()));
        // The listing is the same as before the start, so the work folder that the worker had
        // expanded is gone as well.
        EXPECT_EQ(QDir(m_user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), userFiles);
        // A timed kill can come after the registration. The company is then valid and must have
        // the same counts as the whole run; the comparisons below do not apply, since its row and
        // its database are there rightly. A kill at a poll cannot end here, because the polls come
        // before the registration.
        if (CompanyList().join(QLatin1Char(' ')).contains(name)) {
            EXPECT_FALSE(atPoll);
            EXPECT_EQ(counts(name), whole);
            continue;
        }
        EXPECT_EQ(
            ManageRows().join(QLatin1Char('\n')).toStdString(), rows.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(Stores().join(QLatin1Char(' ')).toStdString(), stores.join(QLatin1Char(' ')).toStdString());
        EXPECT_FALSE(TDbRegistry::instance().databaseExists(name));
    }
}

} // namespace
