// L080 user processing status: what the other programs on the data are doing.

#include "tools/L080proc.h"
#include "tools/L080wnd.h"

#include "platform/managers/TExcMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/TGrid.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QProcess>
#include <QSysInfo>

namespace
{

// Runs Qt's queue by hand, as the tests have no exec() loop. Five passes are made because handling
// one event can post others. Objects given to deleteLater() need the explicit DeferredDelete pass;
// plain event processing outside a running loop can leave them alive.
void Drain()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

const QString kCompany = QStringLiteral("FDK_SAMPLE01");
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Registration");
// The user code of the second user; it has to match the 2 written into the Visitor row in SetUp().
constexpr qint16 kOther = 2;

class L080Test : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SampleCompanyEnv::SetUp();
        UseDataFolder();
        // The config root moves to this test's own folder before the first SetString(), so the
        // registry values below are written there.
        TRegMgr::SetConfigRoot(path(QStringLiteral("config")));
        TNameMgr::Release();
        TNameMgr::Instance()->SetName(5, kKey);
        ASSERT_EQ(TRegMgr().SetString(kKey, QStringLiteral("ManageDb"), QStringLiteral("FrontMng")), TRegMgr::Ok);
        // The management name is given twice, as a registry value and to TDbRegistry, and Manage()
        // opens the same name; all three have to agree.
        TDbRegistry::instance().setManageDbName(QStringLiteral("FrontMng"));
        MakeSampleCompany();
        // A fatal assertion inside a helper returns only from that helper, so SetUp() has to check
        // for it before going on.
        ASSERT_FALSE(HasFatalFailure());
        fdktest::LogIn(kCompany, 1, QStringLiteral("admin"));
        ASSERT_TRUE(fdktest::ExpectSql(OpenDb(kCompany),
            QStringLiteral("INSERT INTO Visitor (iUserCd, cUserNm, cName) VALUES (2, 'sato', '佐藤 花子')")));

        // This program, logged in with one function open.
        TExcMgr self;
        qint16 u = 0;
        QString c;
        // EntryLogin() leaves a row with function 0010 and EntryProc() one for the named function,
        // so admin starts each test with two rows.
        ASSERT_EQ(self.EntryLogin(1), 0) << self.lastError().toStdString();
        ASSERT_EQ(self.EntryProc(1, QStringLiteral("L080"), u, c), 0);

        // A second program of another user on the same data: a real process of this host.
        m_other.start(QStringLiteral("sleep"), { QStringLiteral("60") });
        // The process id is valid only once the process has started; -1 waits without a time
        // limit.
        ASSERT_TRUE(m_other.waitForStarted(-1));
        // A process id can be reused and is unique only within one host, so host and start time
        // are filled in as well to name exactly this process.
        TExcMgr::ProcessId id;
        id.pid = m_other.processId();
        id.host = QSysInfo::machineHostName();
        id.started = TExcMgr::ProcessStartTime(id.pid);
        // The session changes to sato while the second program's three rows (0010, D040, D010) are
        // entered, and returns to admin afterwards, so that the tests run with user 1 as the
        // operator.
        fdktest::LogIn(kCompany, kOther, QStringLiteral("sato"));
        TExcMgr other(id);
        ASSERT_EQ(other.EntryLogin(kOther), 0) << other.lastError().toStdString();
        ASSERT_EQ(other.EntryProc(kOther, QStringLiteral("D040"), u, c), 0) << other.lastError().toStdString();
        ASSERT_EQ(other.EntryProc(kOther, QStringLiteral("D010"), u, c), 0) << other.lastError().toStdString();
        fdktest::LogIn(kCompany, 1, QStringLiteral("admin"));
    }

    // GoogleTest calls this even after a fatal failure in SetUp(), so each step has to cope with a
    // half-built fixture. The child process is ended and waited for before its QProcess member is
    // destroyed.
    void TearDown() override
    {
        m_other.kill();
        m_other.waitForFinished(-1);
        TMsgMgr::Release();
        TNameMgr::Release();
        TRegMgr::SetConfigRoot(QString());
        SampleCompanyEnv::TearDown();
    }

    QSqlDatabase Manage() { return OpenDb(QStringLiteral("FrontMng")); }

    // The row carries user code 1, the same as admin's, so only cDbNm tells it from admin's own
    // rows.
    void AddMaintenanceRow()
    {
        ASSERT_TRUE(fdktest::ExpectSql(Manage(),
            QStringLiteral("INSERT INTO RyshShrJky (cDbNm, iUserCd, cSyoriCd, iSyoriStartDay) "
                           "VALUES ('', 1, 'L010', '2026-01-05 09:00:00.000')")));
    }

    // Counts directly in the management table, bypassing the classes under test. The default
    // database limits the count to the sample company's rows.
    int RowsOf(qint16 user, const QString &db = kCompany)
    {
        return fdktest::ScalarSql(Manage(),
            QStringLiteral("SELECT count(*) FROM RyshShrJky WHERE cDbNm = ? AND iUserCd = ?"), { db, int(user) })
            .toInt();
    }

    // The rows of the list grid: login name, user name, function, start.
    static QList<QStringList> Listed(TTGrid *grid)
    {
        QList<QStringList> out;
        // Property 22 supplies the number of rows; rows and columns are both counted from 0.
        const long n = grid->GetIntegerProp(22);
        for (long r = 0; r < n; ++r) {
            QStringList row;
            for (long c = 0; c < 4; ++c)
                row << grid->Get_CellText(r, c);
            out << row;
        }
        return out;
    }

    QProcess m_other;
};

TEST_F(L080Test, ListsTheSecondProgramsEntriesWithNamesFromTheMasters)
{
    AddMaintenanceRow();
    TL080Proc proc;
    long count = 0;
    QString error;
    ASSERT_TRUE(proc.OpenRyshShrJky(count, error)) << error.toStdString();
    // One maintenance row, two of admin and three of sato: 1 + 2 + 3 = 6.
    EXPECT_EQ(count, 6);
    QList<QStringList> rows;
    QString a, b, c, d, e, f;
    // The start time d is left out because it differs from run to run. In the stored rows index 3
    // is therefore e, the function code, and index 4 is f.
    while (proc.ReadRyshShrJky(a, b, c, d, e, f, error))
        rows << QStringList { a, b, c, e, f };
    // ReadRyshShrJky() returns false at the end of the data too, so only this code tells a
    // complete read from a failed one.
    EXPECT_EQ(error, QStringLiteral("0-0-Z000N_READ_EOF"));
    ASSERT_TRUE(proc.CloseRyshShrJky(error));
    ASSERT_EQ(rows.size(), 6);
    // By login name: the maintenance row's marker sorts before the login names.
    EXPECT_EQ(rows.at(0), (QStringList { QStringLiteral("(保守モード管理者)"), QStringLiteral("管理者(保守モード)"),
                              QStringLiteral("データコンバート(保守モード)"), QStringLiteral("L010"), QStringLiteral("-1") }));
    EXPECT_EQ(rows.at(1).at(0), QStringLiteral("admin"));
    // Row 0 is the maintenance row and rows 1 and 2 are admin's, so sato begins at row 3.
    EXPECT_EQ(rows.at(3).mid(0, 2), (QStringList { QStringLiteral("sato"), QStringLiteral("佐藤 花子") }));
    QStringList satoFunctions;
    for (const QStringList &r : rows) {
        if (r.at(0) == QLatin1String("sato"))
            satoFunctions << r.at(3);
    }
    // Sorted first, so the test does not depend on the order of rows within one login name.
    satoFunctions.sort();
    EXPECT_EQ(satoFunctions, (QStringList { QStringLiteral("0010"), QStringLiteral("D010"), QStringLiteral("D040") }));

    int all = 0, own = 0, rest = 0;
    proc.GetLoginCount(all, own, rest);
    // Six rows but two logins: the function rows and the maintenance row add nothing. The own
    // figure includes sato, so it is not limited to the operator.
    EXPECT_EQ(all, 2);
    EXPECT_EQ(own, 2);
    EXPECT_EQ(rest, 0);

    // Reading after the close gives an internal error, not the end-of-data code again.
    EXPECT_FALSE(proc.ReadRyshShrJky(a, b, c, d, e, f, error));
    EXPECT_EQ(error, QStringLiteral("[INTERNAL]0002"));
}

TEST_F(L080Test, AnOddManagementNameRefusesInsteadOfReachingAnotherTable)
{
    ASSERT_EQ(TRegMgr().SetString(kKey, QStringLiteral("ManageDb"), QStringLiteral("x; drop table")), TRegMgr::Ok);
    TL080Proc proc;
    long count = 0;
    QString error;
    EXPECT_FALSE(proc.OpenRyshShrJky(count, error));
    EXPECT_FALSE(proc.DeleteHosyuRyshShrJky(error));
    ASSERT_EQ(TRegMgr().SetString(kKey, QStringLiteral("ManageDb"), QString()), TRegMgr::Ok);
    EXPECT_FALSE(proc.DeleteHosyuRyshShrJky(error));
    // RowsOf() opens the management database by its fixed name, so it still counts while the
    // registry value is changed.
    EXPECT_EQ(RowsOf(1), 2) << "nothing of the company's rows went";
}

// EditDayTime() is static, so this test needs neither the fixture nor a window.
TEST(L080EditDayTime, ShowsTheStartWithSlashesAndWithoutFractions)
{
    EXPECT_EQ(TL080WndFrm::EditDayTime(QStringLiteral("20260105 09:03:04.123")), QStringLiteral("2026/01/05 09:03:04"));
}

class L080WindowTest : public L080Test
{
protected:
    void SetUp() override
    {
        L080Test::SetUp();
        // Without the base data no window is built; TearDown() then deletes a null pointer, which
        // does nothing.
        if (HasFatalFailure())
            return;
        main = std::make_unique<QMdiArea>();
        main->resize(1000, 700);
        main->show();
        window = new TL080WndFrm;
        // The subwindow takes the window over as its child. The QPointer becomes null if the
        // window is destroyed from that side.
        main->addSubWindow(window)->show();
        Drain();
        ASSERT_TRUE(window->ListGrid());
    }
    void TearDown() override
    {
        // The window goes first, which detaches it from its subwindow, so the area cannot delete
        // it again. Both are gone before the base class releases the managers.
        delete window.data();
        main.reset();
        Drain();
        L080Test::TearDown();
    }

    // Selects the first row of the login name.
    void Select(const QString &login)
    {
        // The search reads the text now in the grid, so a row added to the table is found only
        // after the list is refreshed. A missing name is a non-fatal failure, and the caller runs
        // on with the earlier selection.
        const QList<QStringList> rows = Listed(window->ListGrid());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).at(0) == login) {
                window->ListGrid()->SetIntegerProp(19, long(i));
                return;
            }
        }
        ADD_FAILURE() << "no row of " << login.toStdString();
    }

    std::unique_ptr<QMdiArea> main;
    QPointer<TL080WndFrm> window;
};

TEST_F(L080WindowTest, ShowsTheRowsAndTheFigures)
{
    const QList<QStringList> rows = Listed(window->ListGrid());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(window->ProcCount(), 3) << "the programs' own 0010 rows are not counted";
    // The codes run parallel to the grid rows: two of admin, then three of sato.
    EXPECT_EQ(window->UserCodes(), (QList<qint16> { 1, 1, 2, 2, 2 }));
    // The rows that name a function are the ones counted; a login row says it is one.
    int working = 0;
    for (const QStringList &r : rows)
        working += r.at(2) != QStringLiteral("ログイン中") ? 1 : 0;
    EXPECT_EQ(window->ProcCount(), working);
    QStringList satoFunctions;
    for (const QStringList &r : rows) {
        if (r.at(0) == QLatin1String("sato")) {
            EXPECT_EQ(r.at(1), QStringLiteral("佐藤 花子"));
            EXPECT_EQ(r.at(3).size(), 19) << "yyyy/mm/dd hh:mm:ss";
            satoFunctions << r.at(2);
        }
    }
    satoFunctions.sort();
    EXPECT_EQ(satoFunctions,
        (QStringList {
            QStringLiteral("ログイン中"), QStringLiteral("売上伝票入力"), QStringLiteral("見積入力") }));
    EXPECT_EQ(window->StatusGrid()->Get_CellText(0, 0), QStringLiteral("ログイン中の利用者：管理者"));
    // The five rows split into three functions (L080, D040, D010) and two logins.
    EXPECT_EQ(window->StatusGrid()->Get_CellText(0, 1), QStringLiteral("処理中：3"));
    EXPECT_EQ(window->StatusGrid()->Get_CellText(0, 2), QStringLiteral("ログイン数：2"));
}

TEST_F(L080WindowTest, ClearingAnotherUsersRowsAfterYes)
{
    TScriptedResponder responder;
    // The answer is queued before F4S_Proc() asks its question.
    responder.Push(IDYES);
    Select(QStringLiteral("sato"));
    window->F4S_Proc();
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().at(0).code, QStringLiteral("L080N_CLEAR_USERINFO_OK"));
    EXPECT_EQ(RowsOf(kOther), 0);
    EXPECT_EQ(RowsOf(1), 2) << "the operator's own rows stay";
    EXPECT_EQ(Listed(window->ListGrid()).size(), 2) << "the list is refreshed";
    // The three text columns are joined, so the test does not fix which one holds the user code,
    // only that exactly one log row has it.
    EXPECT_EQ(fdktest::ScalarSql(OpenDb(kCompany),
                  QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = 'L080' "
                                 "AND (cOpeNm || cOpeText1 || cOpeText2) LIKE '%利用者コード：2%'")),
        QVariant(1));
}

TEST_F(L080WindowTest, NoKeepsEverythingAndOwnRowsAreRefused)
{
    TScriptedResponder responder;
    responder.Push(IDNO);
    Select(QStringLiteral("sato"));
    window->F4S_Proc();
    EXPECT_EQ(RowsOf(kOther), 3);

    Select(QStringLiteral("admin"));
    window->F4S_Proc();
    // The responder keeps both messages: index 0 is the question answered with no, index 1 the
    // refusal for the operator's own rows.
    ASSERT_EQ(responder.Shown().size(), 2);
    EXPECT_EQ(responder.Shown().at(1).code, QStringLiteral("L080E_CLEAR_USERINFO"));
    EXPECT_EQ(RowsOf(1), 2);
}

TEST_F(L080WindowTest, AMaintenanceRowClearsOnlyMaintenanceRows)
{
    AddMaintenanceRow();
    // The row was added after the window had loaded its list, so the list is read again before
    // Select() looks for it.
    window->F5S_Proc();
    TScriptedResponder responder;
    responder.Push(IDYES);
    Select(QStringLiteral("(保守モード管理者)"));
    window->F4S_Proc();
    EXPECT_EQ(RowsOf(1, QString()), 0);
    EXPECT_EQ(RowsOf(kOther), 3);
    // Admin shares user code 1 with the maintenance row, so a delete by user code alone would take
    // these two rows as well.
    EXPECT_EQ(RowsOf(1), 2);
}

} // namespace
