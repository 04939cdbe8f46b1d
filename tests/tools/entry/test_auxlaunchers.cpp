// L020, L050, L060: the launchers of the outside programs.

#include "tools/AuxLauncher.h"

#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/win/WinRecords.h"
#include "tests/tools/entry/MainStub.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

using fdktest::Drain;
using fdktest::TMainStub;

// A main window that also records the flags of WM_MODAL_STATE.
class ModalMain : public TMainStub
{
public:
    // LParam points to an StMODALINFO owned by the sender, so the flags are copied out during the
    // dispatch; the base class then handles the message as usual.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_MODAL_STATE)
            flags << reinterpret_cast<const StMODALINFO *>(m.LParam)->Flags;
        TMainStub::Dispatch(m);
    }
    // Flags in order of arrival, so a test can compare the whole sequence at once.
    QList<quint32> flags;
};

struct LaunchCase {
    const char *code;
    QWidget *(*make)();
    const char *program; // file the name table names, as installed here
    QStringList args; // expected arguments
    bool modal;
    const char *failureCode; // message code on failure; "" for a plain message box
    const char *failureText;
};

// GoogleTest prints a parameter through this function; without it, messages would show the raw
// bytes of the struct.
void PrintTo(const LaunchCase &c, std::ostream *os)
{
    *os << c.code;
}

// Each instantiation is a plain function, so its address fits the make field of LaunchCase. The
// window starts without a parent and is placed in the main window later.
template <class W> QWidget *make()
{
    return new W(nullptr);
}

// The database and user repeat the login made in SetUp, and L1 repeats name 12 there, so a change
// on one side needs the same change on the other. The user has a blank in it on purpose: it must
// still arrive as one argument.
const QStringList kCommon { QStringLiteral("-s:"), QStringLiteral("-d:FDK_SAMPLE01"),
    QStringLiteral("-u:山田 太郎"), QStringLiteral("-o:L1") };

// clang-format off
const LaunchCase kLaunchCases[] = {
    { "L020", make<TL020WndFrm>, "fmdsgn15", kCommon, false, "L020E_NG_EXEC", "" },
    { "L050", make<TL050WndFrm>, "ltextio", QStringList { QStringLiteral("-i") } + kCommon, true, "",
      "テキストデータ入力の起動に失敗しました" },
    { "L060", make<TL060WndFrm>, "ltextio", QStringList { QStringLiteral("-e") } + kCommon, true, "",
      "テキストデータ出力の起動に失敗しました" },
};
// clang-format on

class AuxLauncherTest : public ::testing::TestWithParam<LaunchCase>
{
protected:
    // The name table, the folder override and the login are shared by the whole process. The name
    // table is released first so that no name from an earlier test remains in it.
    void SetUp() override
    {
        fdktest::EnsureApplication();
        ASSERT_TRUE(temp.isValid());
        TNameMgr::Release();
        TNameMgr *names = TNameMgr::Instance();
        names->SetName(10, QStringLiteral("fmdsgn15.exe"));
        // The table spells the name with a capital and a suffix, while the cases install the file
        // as "ltextio". The launch succeeds only if "Ltextio.exe" is turned into that name.
        names->SetName(30, QStringLiteral("Ltextio.exe"));
        names->SetName(11, QStringLiteral("ACCESSWD"));
        names->SetName(12, QStringLiteral("L1"));
        // Programs are looked up in the temporary folder, so the script written by Install is what
        // runs, and an empty folder stands for a missing program.
        TAuxLauncherWnd::SetProgramFolderOverride(temp.path());
        DbLogin login;
        login.database = QStringLiteral("FDK_SAMPLE01");
        login.user = QStringLiteral("山田 太郎");
        // Has a blank and a piece that looks like an option. If the value were split at blanks,
        // "-d:other" would come out as an entry of its own.
        login.password = QStringLiteral("pa ss -d:other");
        login.userCode = 3;
        TDbRegistry::instance().setLogin(login);
    }
    // Puts the shared state back, so that tests run later do not see this folder, login or name
    // table.
    void TearDown() override
    {
        TAuxLauncherWnd::SetProgramFolderOverride(QString());
        TDbRegistry::instance().setLogin(DbLogin());
        TNameMgr::Release();
    }

    // A program that records its arguments and its input, one per line.
    void Install(const QString &file)
    {
        const QString path = temp.filePath(file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes ran.txt beside itself: the arguments, a line "---", then all of its
        // input. The final cat reads to the end of the input, so the program ends only after the
        // launcher has closed that channel.
        f.write("#!/bin/sh\nout=\"$(dirname \"$0\")/ran.txt\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                "\"$out\"\necho --- >> \"$out\"\ncat >> \"$out\"\n");
        f.close();
        // Set after close has written the script out; without the owner's execute right the
        // program could not be started.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Gives the recorded lines, or an empty list if the program never ran. The last newline is
    // dropped before the split, as "a\nb\n" would otherwise give a third, empty entry.
    QStringList Ran()
    {
        QFile f(temp.filePath(QStringLiteral("ran.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text.split(u'\n');
    }

    QTemporaryDir temp;
};

TEST_P(AuxLauncherTest, StartsTheProgramWithTheLoginAndWaitsForIt)
{
    const LaunchCase &c = GetParam();
    Install(QString::fromUtf8(c.program));
    ModalMain main;
    TScriptedResponder responder;
    QPointer<QWidget> host = c.make();
    main.Watch(host);
    main.Open(host);
    // The QPointer turns null when the window is destroyed, which is how the test knows that the
    // launcher has finished.
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    Drain();

    // Each value is one argument, blanks and all; the secrets come on the input only.
    QStringList expected = c.args;
    // For L050 the full list is "-i", "-s:", "-d:FDK_SAMPLE01", "-u:山田 太郎", "-o:L1", "---",
    // "-w:ACCESSWD", "-p:pa ss -d:other".
    expected << QStringLiteral("---") << QStringLiteral("-w:ACCESSWD") << QStringLiteral("-p:pa ss -d:other");
    EXPECT_EQ(Ran(), expected);
    EXPECT_TRUE(responder.Shown().isEmpty());
    QList<UINT> report;
    // A modal launcher sends one message before and one after the run, both ahead of the closing
    // pair.
    if (c.modal)
        report << WM_MODAL_STATE << WM_MODAL_STATE;
    report << WM_SAVE_PLACEMENT << WM_FUNCTION_CLOSED;
    EXPECT_EQ(main.Codes(), report);
    // The first modal message must carry 17 and the second 2; L020, which is not modal, sends
    // neither.
    const QList<quint32> flags = c.modal ? QList<quint32> { 17, 2 } : QList<quint32> {};
    EXPECT_EQ(main.flags, flags);
}

// Install is not called, so the program folder is empty and the start fails. The window must show
// one message and still close.
TEST_P(AuxLauncherTest, AProgramNotInstalledTakesTheFailurePath)
{
    const LaunchCase &c = GetParam();
    ModalMain main;
    TScriptedResponder responder;
    QPointer<QWidget> host = c.make();
    main.Watch(host);
    main.Open(host);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    Drain();

    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().at(0).code, QString::fromUtf8(c.failureCode));
    // L020 is checked by its message code alone; the plain boxes of L050 and L060 have an empty
    // code and are told apart by their text.
    if (*c.failureText) {
        EXPECT_EQ(responder.Shown().at(0).text, QString::fromUtf8(c.failureText));
    }
    EXPECT_EQ(main.Codes(), (QList<UINT> { WM_SAVE_PLACEMENT, WM_FUNCTION_CLOSED }))
        << "no modal state without a program";
}

// The code becomes the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Programs, AuxLauncherTest, ::testing::ValuesIn(kLaunchCases),
    [](const ::testing::TestParamInfo<LaunchCase> &i) { return std::string(i.param.code); });

TEST(WaitForProcess, PaintsAndDeliversPostedWorkWhileWaiting)
{
    fdktest::EnsureApplication();
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("sleep 0.2") });
    ASSERT_TRUE(p.waitForStarted(-1));
    bool delivered = false;
    // A zero timer fires only from an event loop, and the test runs none itself, so the flag can
    // be set only from within WaitForProcess.
    QTimer::singleShot(0, [&] { delivered = true; });
    EXPECT_TRUE(WaitForProcess(&p, 1));
    EXPECT_TRUE(delivered) << "posted work is not dropped while the program runs";
    EXPECT_EQ(p.state(), QProcess::NotRunning);
}

} // namespace
