/*
 * Starts functions through the main form's actions and checks what each start leaves behind: the
 * request to exclusive control, the packages asked, the MDI window and its record, the message
 * shown and the operation-log row. The path under test runs from a triggered action through the
 * exclusive-control check to a package or an external program, and back again when the window or
 * program ends. Scripted answers, missing or failing windows and extra packages are set up before
 * the start that uses them. Function rows and dependencies are put in place before Main() builds
 * the form. The code check and the package chain are also tested directly, without a form.
 */
#include "ShellTestEnv.h"

#include "platform/managers/TExcMgr.h"
#include "shell/PackageChain.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace
{

// Gives the tests a filled database with a second user, and a helper that starts a function by
// triggering its action rather than by calling the launcher.
class LaunchTest : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        MakeDatabases();
        // User 2 supplies the name 営業 花子 that the refusal messages quote when somebody other than
        // the current user is running a function.
        ASSERT_TRUE(Exec(QStringLiteral(
            "INSERT INTO Visitor (iUserCd, cUserNm, cName) VALUES (2, 'hanako', '営業 花子')")));
    }

    // Triggers the action that belongs to the code, then pumps events so that posted work is
    // finished before the caller checks anything. A failing ASSERT returns from this helper alone:
    // a missing action is reported as a failure, but the calling test runs on.
    void Start(const QString &code)
    {
        QAction *a = Action(code);
        ASSERT_TRUE(a) << code.toStdString();
        a->trigger();
        Pump();
    }
};

TEST_F(LaunchTest, OrdinaryStartRecordsTheWindowAndLogsIt)
{
    TMainForm *main = Main();
    // A filled argument block is planted first. Without it the checks at the end could not tell a
    // block that was cleared from one that had been empty all along.
    StARGINFO stale;
    stale.SetCode(QStringLiteral("D040"));
    stale.SetKey(0, QStringLiteral("left over"));
    ASSERT_TRUE(TArgMgr().SetArgInfo(stale));

    Start(QStringLiteral("D040"));

    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->entries);
    ASSERT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
    const StFUNCWND &rec = main->WindowList().first();
    // The record pairs the form with its native handle, which is also the value WM_FUNCTION_CLOSED
    // carries when a window reports its end.
    EXPECT_EQ(win::HandleOf(rec.Form), rec.hWnd);
    EXPECT_EQ(QStringList { QStringLiteral("売上伝票入力") }, captions);
    EXPECT_EQ(1, main->FunctionWindowCount());
    // The form's parent is its MDI frame, so the area is reached through the frame and not from
    // the form itself.
    EXPECT_EQ(main->MdiArea(), qobject_cast<QMdiSubWindow *>(rec.Form->parentWidget())->mdiArea());
    // A successful start is logged under 0010. The refused and failed starts below expect no such
    // row, and a closed window is logged under 0011.
    EXPECT_EQ(1, OpeLogCount(QStringLiteral("D040"), QStringLiteral("0010")));
    // An ordinary start clears the argument block.
    StARGINFO now;
    TArgMgr().GetArgInfo(now);
    EXPECT_EQ(QString(), now.Code());
    EXPECT_EQ(QString(), now.Key(0));
}

// One answer of exclusive control with the message it must lead to. The first three values after
// the name are handed over unchanged as the scripted answer, and the text is compared as a whole,
// so a changed word in a message breaks its case.
struct RefusalCase {
    const char *name;
    int result;
    // With result 4 this decides the wording: user 1 gives the message without a name, user 2 puts
    // 利用者：営業 花子 in front, and 99 gives no message at all.
    qint16 runningUser;
    // The message shows this function by its name, not its code: D060 appears as 納品書・請求書一括発行.
    const char *runningCode;
    const char *text; // nullptr: no message
};

// googletest finds this overload through the argument's namespace and prints the case name in its
// output instead of the bytes of the struct.
void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

// clang-format off
const RefusalCase refusalCases[] = {
    {"RunningSameUser",   4,   1,  "D060", "納品書・請求書一括発行を実行しているため売上伝票入力を実行できません。"},
    {"RunningOtherUser",  4,   2,  "D060", "利用者：営業 花子が、納品書・請求書一括発行を実行しているため売上伝票入力を実行できません。"},
    {"RunningUnknownUser", 4,  99, "D060", nullptr},
    {"SoleUse",           5,   2,  "D080", "現在、請求締切・請求書発行処理中のため売上伝票入力はできません。"},
    {"Busy",              102, 0,  "",     "トレビオがビジーです。しばらくしてから起動してください。"},
    {"UserLoggedIn",      103, 2,  "0010", "利用者：営業 花子が ログインしているため実行できません。"},
    {"NotTogether",       104, 2,  "D040", "売上伝票入力と同時に行えません。先に他の処理を終了してください。"},
    {"EnvSettings",       105, 2,  "L070", "環境設定と同時に行えません。先に環境設定を終了してください。"},
    {"Failure",           -1,  0,  "",     nullptr},
    {"UnknownResult",     7,   0,  "",     nullptr},
};
// clang-format on

class LaunchRefusal : public LaunchTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Runs once for each row of the table. Whatever the reason for the refusal, D040 must leave no
// window record, no request to a package and no start row in the log.
TEST_P(LaunchRefusal, MessageAndNothingStarted)
{
    const RefusalCase &c = GetParam();
    TMainForm *main = Main();
    // Queued before Start, because the check takes its answer while the action is being triggered.
    exc->answers << ExcScript::Answer { c.result, c.runningUser, QString::fromLatin1(c.runningCode) };
    // Has to exist before Start, as it records the message boxes raised during the start.
    TScriptedResponder responder;
    Start(QStringLiteral("D040"));

    if (c.text) {
        ASSERT_EQ(1, responder.Shown().size());
        const TMsgShown &m = responder.Shown().first();
        EXPECT_EQ(QString::fromUtf8(c.text), m.text);
        EXPECT_EQ(QStringLiteral("販売管理"), m.caption);
        EXPECT_EQ(TMsgKind::Warning, m.kind);
        EXPECT_EQ(TMsgButtons::Ok, m.buttons);
    } else {
        EXPECT_TRUE(responder.Shown().isEmpty());
    }
    EXPECT_TRUE(main->WindowList().isEmpty());
    // Nothing offered means that exclusive control is asked before the package chain; a refused
    // function never reaches a package.
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(0, OpeLogCount(QStringLiteral("D040"), QStringLiteral("0010")));
    // The launch state must end with a refusal too, or the form would go on reporting a start in
    // progress.
    EXPECT_FALSE(main->IsLaunching());
}

// The case name becomes the end of the test name, as in
// Results/LaunchRefusal.MessageAndNothingStarted/Busy. Names in the table must therefore be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Results, LaunchRefusal, ::testing::ValuesIn(refusalCases),
    [](const auto &info) { return std::string(info.param.name); });

// A second start of an open function must restore and activate the existing window, with no
// message and no second record.
TEST_F(LaunchTest, AlreadyOpenBringsTheWindowForward)
{
    TMainForm *main = Main();
    Start(QStringLiteral("D040"));
    TestWindow *w = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(w);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    sub->showMinimized();
    // Queued after the first start, which would otherwise use it up. With nothing queued, the
    // scripted control lets a start through.
    exc->answers << ExcScript::Answer { TExcMgr::kAlreadyOpen, 1, QStringLiteral("D040") };
    TScriptedResponder responder;
    Start(QStringLiteral("D040"));
    EXPECT_TRUE(responder.Shown().isEmpty());
    // One activation in all: the second start counts, the first opening does not.
    EXPECT_EQ(1, w->activations);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(1, main->WindowList().size());
}

// Agreeing to close the other function leads to a second check for D040, and only the answer to
// that one lets its window open.
TEST_F(LaunchTest, CloseOtherFirstAnsweredYesClosesItAndChecksAgain)
{
    TMainForm *main = Main();
    Start(QStringLiteral("D060"));
    ASSERT_TRUE(WindowOf(QStringLiteral("D060")));
    // Removes the entry made by starting D060, so that the list compared below holds the checks
    // for D040 alone.
    exc->entries.clear();
    // Two answers for one start: the first asks for D060 to be closed, the second permits D040
    // when the check is repeated.
    exc->answers << ExcScript::Answer { TExcMgr::kCloseOtherFirst, 1, QStringLiteral("D060") }
                 << ExcScript::Answer { 0, 0, QString() };
    TScriptedResponder responder { IDYES };
    Start(QStringLiteral("D040"));

    ASSERT_EQ(1, responder.Shown().size());
    EXPECT_EQ(QStringLiteral("売上伝票入力を起動するために、納品書・請求書一括発行を終了しますか？"),
        responder.Shown().first().text);
    EXPECT_EQ(TMsgButtons::YesNo, responder.Shown().first().buttons);
    EXPECT_EQ(TMsgKind::Question, responder.Shown().first().kind);
    EXPECT_EQ((QStringList { QStringLiteral("D040"), QStringLiteral("D040") }), exc->entries);
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
    EXPECT_EQ(nullptr, WindowOf(QStringLiteral("D060")));
    // Closing D060 on the operator's behalf must give its entry back just as an ordinary close
    // does.
    EXPECT_TRUE(exc->removed.contains(QStringLiteral("D060")));
    EXPECT_EQ(1, main->FunctionWindowCount());
}

// Declining ends the start. One queued answer is enough, because a repeated check would find the
// script empty, be let through and open D040, which the list of open codes would show.
TEST_F(LaunchTest, CloseOtherFirstAnsweredNoLeavesBoth)
{
    Main();
    Start(QStringLiteral("D060"));
    exc->answers << ExcScript::Answer { TExcMgr::kCloseOtherFirst, 1, QStringLiteral("D060") };
    TScriptedResponder responder { IDNO };
    Start(QStringLiteral("D040"));
    EXPECT_EQ(1, responder.Shown().size());
    EXPECT_EQ(QStringList { QStringLiteral("D060") }, OpenCodes());
    EXPECT_TRUE(WindowOf(QStringLiteral("D060")));
}

// The entry is taken before a package is asked, so a start that yields no window has to give it
// back. If it stayed, D040 would remain marked as running with no window that could ever release
// it.
TEST_F(LaunchTest, NoPackageWindowReleasesTheEntryAndLogsNothing)
{
    Main();
    // The test packages return no window for a code listed here.
    noWindow << QStringLiteral("D040");
    TScriptedResponder responder;
    Start(QStringLiteral("D040"));
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->entries);
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->removed);
    EXPECT_EQ(0, OpeLogCount(QStringLiteral("D040"), QStringLiteral("0010")));
    ASSERT_EQ(1, responder.Shown().size());
    EXPECT_EQ(
        QStringLiteral("売上伝票入力は準備中のため、まだ使用できません。"), responder.Shown().first().text);
    // The function can be started again at once.
    noWindow.clear();
    Start(QStringLiteral("D040"));
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
}

// A package that knows the code but fails to make its window: an error with
// its reason, not "no such function", and no later package is asked.
TEST_F(LaunchTest, PackageWindowThatFailsIsAnErrorWithItsReason)
{
    Main();
    failingWindow << QStringLiteral("D040");
    TScriptedResponder responder;
    Start(QStringLiteral("D040"));
    // D is asked and L is not. For L020, in the next test, the chain does go on from D to L, so a
    // failure stops it where a plain "no window" would not.
    EXPECT_EQ(QStringList { QStringLiteral("D:D040") }, offered);
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->removed);
    EXPECT_TRUE(OpenCodes().isEmpty());
    EXPECT_EQ(0, OpeLogCount(QStringLiteral("D040"), QStringLiteral("0010")));
    ASSERT_EQ(1, responder.Shown().size());
    // The reason follows the operator's message after a blank line, in the words of the failure
    // itself.
    EXPECT_EQ(QStringLiteral("売上伝票入力の画面を開けませんでした。\n\nscreen definition missing"),
        responder.Shown().first().text);
}

// Each package asked adds one "letter:code" item. D has no window for L020, so the chain goes on
// to L, which answers and ends it.
TEST_F(LaunchTest, PackagesAreAskedInLetterOrderUntilOneAnswers)
{
    Main();
    Start(QStringLiteral("L020"));
    EXPECT_EQ((QStringList { QStringLiteral("D:L020"), QStringLiteral("L:L020") }), offered);
    EXPECT_EQ(QStringList { QStringLiteral("L020") }, OpenCodes());
}

// The main form deleted with function windows open: the windows go first,
// while the main form is whole, and nothing of it runs after its own end.
TEST_F(LaunchTest, FunctionWindowsGoWhileTheMainFormIsWhole)
{
    TMainForm *main = Main();
    Start(QStringLiteral("D060"));
    Start(QStringLiteral("D040"));
    ASSERT_EQ(2, main->FunctionWindowCount());
    // Held as a plain QObject so that the cast in the callback asks the object itself. Once
    // destruction has passed from TMainForm to its base classes, qobject_cast returns null, which
    // is how a window destroyed too late would show up.
    QObject *form = main;
    QList<bool> whole;
    for (const QString &code : { QStringLiteral("D060"), QStringLiteral("D040") }) {
        TestWindow *w = WindowOf(code);
        ASSERT_TRUE(w) << code.toStdString();
        // The callback writes to a local by reference. That holds because the windows are
        // destroyed by the reset below, while the list still exists.
        w->onDestroy = [&whole, form] { whole << (qobject_cast<TMainForm *>(form) != nullptr); };
    }
    m_main.reset();
    Pump();
    // Two items show that both windows ran their callback, and two times true that the main form
    // was still complete each time.
    EXPECT_EQ(whole, (QList<bool> { true, true }));
}

// Blanks around a code are accepted, but a blank inside it, a quote, a semicolon, a letter outside
// ASCII and an empty code are not.
TEST(FunctionCodeTest, WellFormedCodes)
{
    const struct {
        const char *code;
        bool ok;
    } cases[] = {
        { "D040", true },
        { " D040 ", true },
        { "N070_1_2_3", true },
        { "D040AUTO", true },
        { "", false },
        { "D04'", false },
        { "D0 40", false },
        { "売上", false },
        { "D040;", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.ok, shellcode::IsWellFormedCode(QString::fromUtf8(c.code)));
    }
    // 30 bytes fit the 31-byte field with its zero; 31 do not.
    EXPECT_TRUE(shellcode::IsWellFormedCode(QString(30, QLatin1Char('A'))));
    EXPECT_FALSE(shellcode::IsWellFormedCode(QString(31, QLatin1Char('A'))));
    // ShownCode prepares a code for display where it may be malformed: 200 letters are cut to 30,
    // and a line break turns into a question mark, so "D0\n4" reads D0?4.
    EXPECT_EQ(QString(30, QLatin1Char('A')), shellcode::ShownCode(QString(200, QLatin1Char('A'))));
    EXPECT_EQ(QStringLiteral("D0?4"), shellcode::ShownCode(QStringLiteral("D0\n4")));
}

// Each code breaks one rule or more: 31 letters are one over the limit, the second holds a quote
// and a blank, the third is empty. All must fail before exclusive control or a package hears of
// them.
TEST_F(LaunchTest, TooLongOrMalformedCodesAreNotLaunched)
{
    TMainForm *main = Main();
    for (const QString &bad : { QString(31, QLatin1Char('D')), QStringLiteral("D040' --"), QString() }) {
        // LaunchFunction is given modifiable variables, and the loop variable is const. New ones
        // in each round keep the results of one call out of the next.
        QString code = bad;
        QString caption;
        qint16 runningUser = 0;
        QString runningCode;
        EXPECT_EQ(-1, main->LaunchFunction(1, code, caption, runningUser, runningCode));
    }
    EXPECT_TRUE(exc->entries.isEmpty());
    EXPECT_TRUE(offered.isEmpty());
}

// One edition has the letters A to M, the other leaves out E, F, I, J and K. Order matters here,
// since packages are asked in the order of the chain.
TEST(PackageChainTest, LettersOfBothEditions)
{
    auto letters = [](const TPackageChain &chain) {
        QString out;
        for (const StPACKAGEENTRY &e : chain.Entries())
            out += e.Letter;
        return out;
    };
    EXPECT_EQ(QStringLiteral("ABCDEFGHIJKLM"), letters(TPackageChain::ForEdition(false)));
    EXPECT_EQ(QStringLiteral("ABCDGHLM"), letters(TPackageChain::ForEdition(true)));
    const TPackageChain chain = TPackageChain::ForEdition(true);
    QString withPackage;
    for (const StPACKAGEENTRY &e : chain.Entries()) {
        // An entry may stand in the chain without a start function. Of the eight letters in this
        // edition, only D and L have one.
        if (e.Start)
            withPackage += e.Letter;
    }
    EXPECT_EQ(QStringLiteral("DL"), withPackage);
    EXPECT_EQ(QStringLiteral("StartFunctionToolMenu"), chain.Find(QLatin1Char('L'))->Name);
    // Find returns null for a letter the edition lacks, so its result has to be tested before use.
    EXPECT_EQ(nullptr, chain.Find(QLatin1Char('E')));
}

TEST_F(LaunchTest, DirectMenuIsDisabledWhileTheToolPackageMakesAWindow)
{
    TShellDeps deps = Deps();
    // A bare widget is enough as the direct menu, since only its enabled state matters here.
    deps.makeDirectMenu = [](QWidget *, TMenuData *) { return new QWidget; };
    TMainForm *main = Main(std::move(deps));
    // Makes the form create its direct-menu window, which must exist before the starts below can
    // disable it.
    SendMessage(main->Handle(), WM_INSTRUCTOR_START, 0, 0);
    ASSERT_TRUE(main->DirectMenuWindow());
    for (const char *code : { "L020", "L080", "L090" })
        Start(QString::fromLatin1(code));
    // Holds the direct menu's enabled state as package L saw it at each start, in order: disabled
    // for L020, enabled for L080 and L090. The rule thus depends on the function, not on the
    // package as a whole.
    EXPECT_EQ((QList<bool> { false, true, true }), directMenuEnabledInL);
    EXPECT_TRUE(main->DirectMenuWindow()->isEnabled());
}

TEST_F(LaunchTest, AStartDuringAStartIsDropped)
{
    TShellDeps deps = Deps();
    // Replaces package D by one that triggers D010 while the window of D040 is still being made.
    deps.packages.SetEntry(
        QLatin1Char('D'), QStringLiteral("reentrant"), [this](QString &code, QString &caption) {
            if (QAction *other = Action(QStringLiteral("D010")))
                other->trigger();
            return MakeWindow(QLatin1Char('D'), code, caption);
        });
    Main(std::move(deps));
    Start(QStringLiteral("D040"));
    // D010 has no entry and no window even after events were pumped: the inner start is dropped
    // before the check, not put off until D040 is done.
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->entries);
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
}

// The action's code is put together from the direct-menu row: tab 4 and positions 2 and 3 give
// N070_4_2_3. The package receives plain N070, and the window's caption is the row's メモ帳, not the
// function's own name.
TEST_F(LaunchTest, UserDefinedDirectMenuEntryStartsN070WithItsCaption)
{
    ASSERT_TRUE(
        Exec(QStringLiteral("INSERT INTO SyoriMst (cSyoriCd, cSyoriName, iUseFlg, iAplNigiKb, iDMenuID) "
                            "VALUES ('N070', 'ユーザー登録メニュー', 1, 0, 5)")));
    ASSERT_TRUE(Exec(QStringLiteral("INSERT INTO UserUseSyori VALUES ('N070', 1, 1)")));
    ASSERT_TRUE(Exec(
        QStringLiteral("INSERT INTO DirectMenu (iVTabPos, iMenuPos1, iMenuPos2, iMenuKb, cSyoriCd, cMenuNm)"
                       " VALUES (4, 2, 3, 1, 'N070', 'メモ帳')")));
    TShellDeps deps = Deps();
    // The chain's letters end at M, so the test package for N takes the place of A. It still
    // reports itself as N in the list of packages asked.
    deps.packages.SetEntry(QLatin1Char('A'), QStringLiteral("test N"),
        [this](QString &code, QString &caption) { return MakeWindow(QLatin1Char('N'), code, caption); });
    Main(std::move(deps));
    Start(QStringLiteral("N070_4_2_3"));
    EXPECT_TRUE(offered.contains(QStringLiteral("N:N070")));
    EXPECT_EQ(QStringList { QStringLiteral("メモ帳") }, captions);
    // "N070" has no function row of its own (its rows are the entries), so it takes exclusive control.
    EXPECT_EQ(QStringList { QStringLiteral("N070") }, exc->entries);
}

// Turns functions of the sample data into external programs by changing their rows and writing
// small scripts below the install folder. The rows must be changed before Main() builds the form
// that reads them.
class ProgramLaunch : public LaunchTest
{
protected:
    // The tests below show what kind selects: 1 starts a program under exclusive control, 2 a
    // program without it, and 3 leaves the function to its package, also without exclusive
    // control.
    void SetProgram(const QString &code, int kind, const QString &file)
    {
        // The number fills %1 first. The call with two strings then fills %2 and %3 in one pass,
        // so a percent sign in the file name is not taken for another placeholder.
        ASSERT_TRUE(Exec(
            QStringLiteral("UPDATE SyoriMst SET iAplNigiKb = %1, cKidouFile = '%2' WHERE cSyoriCd = '%3'")
                .arg(kind)
                .arg(file, code)));
    }
    void WriteProgram(const QString &relative, const QByteArray &script)
    {
        const QString file = path("install/") + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        // The start runs the script directly, which a Unix system refuses without execute
        // permission.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// Covers an absolute path, a path that climbs out at once, one that enters Tools and then climbs
// two levels, ending above the install folder, and a name with no file behind it.
TEST_F(ProgramLaunch, ProgramOutsideTheInstallFolderIsRefused)
{
    for (const char *file : { "/bin/true", "../outside", "Tools/../../x", "not installed" }) {
        SCOPED_TRACE(file);
        SetProgram(QStringLiteral("L050"), 1, QString::fromLatin1(file));
        // The form has to be built again in each round to read the changed row. Clearing the lists
        // then keeps one round's entries out of the next.
        m_main.reset();
        Main();
        exc->entries.clear();
        exc->removed.clear();
        TScriptedResponder responder;
        Start(QStringLiteral("L050"));
        EXPECT_EQ(QStringList { QStringLiteral("L050") }, exc->entries);
        // The entry is taken before the program is found unusable, so the refusal has to give it
        // back.
        EXPECT_EQ(QStringList { QStringLiteral("L050") }, exc->removed);
        ASSERT_EQ(1, responder.Shown().size());
        // Only the beginning is compared, which leaves the rest of the message open.
        EXPECT_TRUE(responder.Shown().first().text.startsWith(
            QStringLiteral("テキストデータ入力を起動できません。")));
        EXPECT_TRUE(offered.isEmpty());
        EXPECT_EQ(0, OpeLogCount(QStringLiteral("L050"), QStringLiteral("0010")));
    }
}

TEST_F(ProgramLaunch, OtherLaunchKindIsAPackageFunctionWithoutExclusiveControl)
{
    SetProgram(QStringLiteral("D040"), 3, QString());
    // This answer would refuse the start if it were ever asked for. D040 opening all the same
    // proves that the check was skipped.
    exc->answers << ExcScript::Answer { TExcMgr::kBusy, 0, QString() };
    Main();
    Start(QStringLiteral("D040"));
    EXPECT_TRUE(exc->entries.isEmpty());
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
}

TEST_F(ProgramLaunch, ProgramWithoutExclusiveControlIsNotChecked)
{
    WriteProgram(QStringLiteral("Tools/textio"), "#!/bin/sh\nexit 0\n");
    // The row names the program with a backslash while the script was written with a slash, so the
    // start must treat both as folder separators.
    SetProgram(QStringLiteral("L060"), 2, QStringLiteral("Tools\\textio"));
    exc->answers << ExcScript::Answer { TExcMgr::kBusy, 0, QString() };
    Main();
    TScriptedResponder responder;
    Start(QStringLiteral("L060"));
    EXPECT_TRUE(exc->entries.isEmpty());
    EXPECT_TRUE(responder.Shown().isEmpty());
    EXPECT_EQ(1, OpeLogCount(QStringLiteral("L060"), QStringLiteral("0010")));
    // A program runs outside the MDI area and gets no window record, although its start is logged
    // like any other.
    EXPECT_TRUE(m_main->WindowList().isEmpty());
}

TEST_F(ProgramLaunch, ExclusiveProgramGivesItsEntryBackWhenItEnds)
{
    // The short sleep keeps the program running long enough to check that its entry has not been
    // given back yet.
    WriteProgram(QStringLiteral("textio"), "#!/bin/sh\nsleep 0.3\n");
    SetProgram(QStringLiteral("L050"), 1, QStringLiteral("textio"));
    Main();
    Start(QStringLiteral("L050"));
    EXPECT_EQ(QStringList { QStringLiteral("L050") }, exc->entries);
    EXPECT_TRUE(exc->removed.isEmpty());
    // Polls with the event loop running, so that the end of the process can be delivered to the
    // form; a plain check here would come too early.
    QTRY_VERIFY_WITH_TIMEOUT(exc->removed.contains(QStringLiteral("L050")), fdktest::kPatienceMs);
}

TEST_F(LaunchTest, ClosedWindowLeavesTheListLogsItsEndAndReleasesItsEntry)
{
    TMainForm *main = Main();
    Start(QStringLiteral("D040"));
    Start(QStringLiteral("D010"));
    TestWindow *w = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(w);
    // Taken before closing, because the window object is gone afterwards while the checks still
    // need its handle.
    const HWND h = win::HandleOf(w);
    SendMessage(h, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(QStringList { QStringLiteral("D010") }, OpenCodes());
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->removed);
    EXPECT_EQ(1, OpeLogCount(QStringLiteral("D040"), QStringLiteral("0011")));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(1, main->FunctionWindowCount());
    // A second report of the same window changes nothing.
    SendMessage(main->Handle(), WM_FUNCTION_CLOSED, 0, LPARAM(h));
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->removed);
}

TEST_F(LaunchTest, WindowGoneWithoutReportStillLeavesTheList)
{
    Main();
    Start(QStringLiteral("D030"));
    TestWindow *w = WindowOf(QStringLiteral("D030"));
    ASSERT_TRUE(w);
    // Deleted outright, without WM_CLOSE. The form has to notice the loss by itself, drop the
    // record and still release the entry.
    delete w;
    Pump();
    EXPECT_TRUE(OpenCodes().isEmpty());
    EXPECT_EQ(QStringList { QStringLiteral("D030") }, exc->removed);
}

// Uses the real exclusive control in place of the scripted one. The third start succeeds only if
// closing the window released the entry made by the first.
TEST_F(LaunchTest, RealExclusiveControlOpensOneWindowPerFunction)
{
    TShellDeps deps = Deps();
    deps.makeExcControl = [] { return MakeExcMgrControl(); };
    TMainForm *main = Main(std::move(deps));
    Start(QStringLiteral("D040"));
    TestWindow *w = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(w);
    Start(QStringLiteral("D040"));
    EXPECT_EQ(1, main->WindowList().size());
    EXPECT_EQ(1, w->activations);
    SendMessage(win::HandleOf(w), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(main->WindowList().isEmpty());
    Start(QStringLiteral("D040"));
    EXPECT_EQ(1, main->WindowList().size());
}

// The number in LPARAM selects the task: 1010 reaches package M as G090AUTO, 1003 reaches D as
// D070AUTO, and 1000 reaches neither. The owner does not follow from the code's first letter, as
// G090AUTO going to M shows.
TEST_F(LaunchTest, AutomaticTasksGoToTheOwningPackageUnrecorded)
{
    TShellDeps deps = Deps();
    QStringList asked;
    deps.packages.SetEntry(
        QLatin1Char('M'), QStringLiteral("test M"), [&asked](QString &code, QString &caption) {
            asked << QStringLiteral("M:") + code + u'/' + caption;
            return nullptr;
        });
    deps.packages.SetEntry(
        QLatin1Char('D'), QStringLiteral("test D"), [this, &asked](QString &code, QString &caption) {
            asked << QStringLiteral("D:") + code + u'/' + caption;
            return MakeWindow(QLatin1Char('D'), code, caption);
        });
    TMainForm *main = Main(std::move(deps));
    SendMessage(main->Handle(), WM_AUTOTASK_EXECUTE, 0, 1010);
    SendMessage(main->Handle(), WM_AUTOTASK_EXECUTE, 0, 1003);
    SendMessage(main->Handle(), WM_AUTOTASK_EXECUTE, 0, 1000);
    EXPECT_EQ((QStringList { QStringLiteral("M:G090AUTO/複数帳票の一括印刷を実行中です。"),
                  QStringLiteral("D:D070AUTO/荷札・宛名ラベル発行") }),
        asked);
    EXPECT_TRUE(exc->entries.isEmpty());
    EXPECT_TRUE(main->WindowList().isEmpty());
    // The window made by D counts as a function window although it has no record, so the count and
    // the window list may differ.
    EXPECT_EQ(1, main->FunctionWindowCount());
}

// A window that runs hidden (an automatic run, the host of a dialog) leaves
// no empty frame in the MDI area and takes the front from no other window; a
// minimised window keeps its frame, and a window shown again brings its frame
// back.
TEST_F(LaunchTest, AFrameGoesWithItsWindowsOwnHide)
{
    TShellDeps deps = Deps();
    // Becomes null by itself when the window is destroyed, so the test never holds a dangling
    // pointer to the automatic run.
    QPointer<QWidget> automatic;
    deps.packages.SetEntry(QLatin1Char('D'), QStringLiteral("test D"),
        [this, &automatic](QString &code, QString &caption) {
            QWidget *w = MakeWindow(QLatin1Char('D'), code, caption);
            if (code.endsWith(QLatin1String("AUTO")))
                automatic = w;
            return w;
        });
    TMainForm *main = Main(std::move(deps));
    main->show();
    auto frameOf = [](QWidget *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); };

    Start(QStringLiteral("D040"));
    TestWindow *w = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(w);
    QMdiSubWindow *frame = frameOf(w);
    ASSERT_TRUE(frame);
    // isHidden tells whether the frame itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(frame->isHidden());
    // Minimising takes the form out of view as well, but must not be mistaken for the form hiding
    // itself.
    frame->showMinimized();
    Pump();
    EXPECT_FALSE(frame->isHidden()) << "a minimised window keeps its frame";
    frame->showNormal();
    Pump();
    // No events are pumped between these calls and their checks: the frame must follow its window
    // at once.
    w->hide();
    EXPECT_TRUE(frame->isHidden());
    w->show();
    EXPECT_FALSE(frame->isHidden());

    // The window the operator was in comes back to the front after an
    // automatic run, not the first one opened.
    Start(QStringLiteral("D090"));
    TestWindow *in = WindowOf(QStringLiteral("D090"));
    ASSERT_TRUE(in);
    ASSERT_EQ(main->MdiArea()->activeSubWindow(), frameOf(in));
    // Task 1003 arrives as D070AUTO, and its ending makes the package above remember the window.
    // Three windows are now open, so going back to the first one, D040, would be noticed.
    SendMessage(main->Handle(), WM_AUTOTASK_EXECUTE, 0, 1003);
    ASSERT_TRUE(automatic);
    QMdiSubWindow *autoFrame = frameOf(automatic);
    ASSERT_TRUE(autoFrame);
    automatic->hide();
    EXPECT_TRUE(autoFrame->isHidden());
    automatic->close();
    Pump();
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), frameOf(in));
}

} // namespace
