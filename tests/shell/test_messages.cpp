/*
 * Drives the main form through its window messages, as function windows and other processes do,
 * and checks what it opens, closes, stores or refuses. Main() builds the form, often from adjusted
 * TShellDeps; a message then carries its data as a pointer in LPARAM or through the argument block
 * of TArgMgr. SendMessage gives the answer at once, while function starts may be queued, so Pump()
 * has to run before the open windows are examined. A TScriptedResponder catches message boxes
 * while it is in scope, and exc records lock entries taken and removed.
 */
#include "ShellTestEnv.h"

#include "framework/PlacementKeeper.h"
#include "platform/managers/TCVLMforFdk.h"
#include "base/Cp932.h"
#include "platform/win/CopyData.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

class MessageTest : public ShellTestEnv
{
protected:
    // The databases must exist before a test calls Main(), and they need the base environment,
    // hence the order.
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        MakeDatabases();
    }

    // Opens a function the way a user does, by its action. A failed ASSERT leaves only this
    // helper, not the calling test, so tests check WindowOf() themselves where they need the
    // window.
    void Start(const QString &code)
    {
        QAction *a = Action(code);
        ASSERT_TRUE(a);
        a->trigger();
        Pump();
    }

    // Requests a start as another window would. The message has no parameters, so the code and key
    // must be in the argument block before it is posted; the form reads them from there during
    // Pump().
    void Call(const QString &code, const QString &key1 = QString())
    {
        StARGINFO info;
        info.SetCode(code);
        info.SetKey(0, key1);
        ASSERT_TRUE(TArgMgr().SetArgInfo(info));
        PostMessage(m_main->Handle(), WM_FUNCTION_CALLED, 0, 0);
        Pump();
    }
};

TEST_F(MessageTest, FunctionCalledStartsWithTheStoredKeys)
{
    Main();
    Call(QStringLiteral("D040"), QStringLiteral("12345"));
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
    // The block stays for the opened window to read.
    StARGINFO info;
    TArgMgr().GetArgInfo(info);
    EXPECT_EQ(QStringLiteral("D040"), info.Code());
    EXPECT_EQ(QStringLiteral("12345"), info.Key(0));
}

TEST_F(MessageTest, FunctionCalledClosesTheOpenWindowOfTheCodeFirst)
{
    Main();
    Start(QStringLiteral("D040"));
    TestWindow *first = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(first);
    // Kept as a handle because the pointer must not be used once the window has been closed.
    const HWND firstHandle = win::HandleOf(first);
    Call(QStringLiteral("D040"), QStringLiteral("1"));
    EXPECT_FALSE(IsWindow(firstHandle));
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
    // One D040 window before and after would also fit a request that did nothing; the changed
    // handle proves the replacement.
    EXPECT_NE(firstHandle, m_main->WindowList().first().hWnd);
}

TEST_F(MessageTest, FunctionCalledAbandonsTheStartWhenTheOpenWindowStays)
{
    Main();
    Start(QStringLiteral("D040"));
    TestWindow *first = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(first);
    first->refuseClose = true;
    // Forgets the entry taken by the first start, so that an empty list afterwards means the
    // second start took none.
    exc->entries.clear();
    Call(QStringLiteral("D040"));
    EXPECT_TRUE(exc->entries.isEmpty());
    EXPECT_EQ(first, WindowOf(QStringLiteral("D040")));
}

TEST_F(MessageTest, FunctionCalledWithoutRightsOrWithABadCodeIsRefusedWithAMessage)
{
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE UserUseSyori SET iAuthority = 0 WHERE cSyoriCd = 'D090'")));
    Main();
    // The refusals differ by cause: a function that exists but lacks the right is named with the
    // user, an unknown code is reported as missing, and a malformed or empty code is rejected for
    // its form.
    struct {
        const char *code;
        const char *text;
    } cases[] = {
        { "D090", "利用者：管理者は、入金伝票入力を使用する権限がありません。" },
        { "X999", "処理コード「X999」の処理はありません。" },
        // The stock transfer an order is carried to is no function of this system.
        { "F010", "処理コード「F010」の処理はありません。" },
        { "D04'", "処理コード「D04'」が正しくないため、起動できません。" },
        { "", "処理コード「」が正しくないため、起動できません。" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // Created inside the loop so that each case counts only its own message.
        TScriptedResponder responder;
        Call(QString::fromUtf8(c.code));
        ASSERT_EQ(1, responder.Shown().size());
        EXPECT_EQ(QString::fromUtf8(c.text), responder.Shown().first().text);
        EXPECT_TRUE(OpenCodes().isEmpty());
    }
}

TEST_F(MessageTest, SavePlacementStoresTheWindowsRectangleForItsCode)
{
    TMainForm *main = Main();
    Start(QStringLiteral("D040"));
    TestWindow *w = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(w);
    // The stored rectangle is that of the MDI frame around the function window, so the geometry is
    // set on the parent.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    sub->setGeometry(10, 20, 400, 300);
    // An object that is not a recorded window is ignored.
    QObject stranger;
    SendMessage(main->Handle(), WM_SAVE_PLACEMENT, 0, reinterpret_cast<LPARAM>(&stranger));
    EXPECT_NE(1, TWndInfMgr::Instance()->SearchChildWndInf(QStringLiteral("D040"), 0));
    SendMessage(main->Handle(), WM_SAVE_PLACEMENT, 0, reinterpret_cast<LPARAM>(w));
    STCHILDWND_POSINF rec;
    // The search comes before the fetch: GetChildWndInf then copies the hit into rec and returns
    // how many records it delivered.
    ASSERT_EQ(1, TWndInfMgr::Instance()->SearchChildWndInf(QStringLiteral("D040"), 0));
    ASSERT_EQ(1, TWndInfMgr::Instance()->GetChildWndInf(&rec, 1));
    EXPECT_EQ(1, rec.iUserCd);
    EXPECT_EQ(QStringLiteral("D040"), rec.cSyoriCd);
    EXPECT_EQ(0, rec.iOrder);
    EXPECT_EQ(10, rec.iLeft);
    EXPECT_EQ(20, rec.iTop);
    EXPECT_EQ(400, rec.iWidth);
    EXPECT_EQ(300, rec.iHeight);
    EXPECT_EQ(0, rec.iWndState);

    // The next window of the code opens where the last one was.
    SendMessage(win::HandleOf(w), WM_CLOSE, 0, 0);
    // Lets the close finish, so that the next start opens a new window instead of meeting the old
    // one.
    Pump();
    Start(QStringLiteral("D040"));
    TestWindow *again = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(again);
    // Compared on the frame again, because that is where the rectangle was taken.
    EXPECT_EQ(QRect(10, 20, 400, 300), again->parentWidget()->geometry());
}

TEST_F(MessageTest, ModalStateBeginAndEnd)
{
    TMainForm *main = Main();
    // Visibility is part of what is checked below, so the form has to be on screen first.
    main->show();
    Start(QStringLiteral("D040"));
    TestWindow *w = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(w);
    StMODALINFO info;
    info.hWnd = win::HandleOf(w);

    // Begin with 17: the calling window is disabled and the panel goes away, but the main form
    // stays visible.
    info.Flags = 17;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(info.hWnd, main->ModalWindow());
    EXPECT_FALSE(main->PanelShown());
    // 2 ends the phase, whichever begin value opened it, and undoes what that begin changed.
    info.Flags = 2;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(HWND(0), main->ModalWindow());
    EXPECT_TRUE(main->PanelShown());

    // Begin with 33 differs from 17 in that the main form itself is hidden.
    info.Flags = 33;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(w->isEnabled());
    info.Flags = 2;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(w->isEnabled());
    // After the form was hidden, the caller must also be the active MDI window again, not merely
    // enabled.
    EXPECT_EQ(w->parentWidget(), main->MdiArea()->activeSubWindow());
}

TEST_F(MessageTest, ModalEndLeavesAPanelHiddenThatWasHiddenAtTheBegin)
{
    TMainForm *main = Main();
    main->show();
    Pump();
    // Hides the panel ahead of the modal phase, so that the begin below already finds it hidden.
    SendMessage(main->Handle(), WM_BRIDGE_MODAL_BEGIN, 0, 0);
    ASSERT_FALSE(main->PanelShown());
    StMODALINFO info;
    info.Flags = 17;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    info.Flags = 2;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    // The end restores the state found at the begin; showing the panel unconditionally would fail
    // here.
    EXPECT_FALSE(main->PanelShown());
}

TEST_F(MessageTest, PanelToggleStoresItsState)
{
    TMainForm *main = Main();
    SendMessage(main->Handle(), WM_PANEL_TOGGLE, 0, 0);
    QString slot;
    EXPECT_TRUE(LoadTextSlot(32, &slot));
    // Compared with the actual panel state and not with a fixed text, so the test does not depend
    // on how the panel starts. The second toggle covers the opposite value.
    EXPECT_EQ(QString::fromLatin1(main->PanelShown() ? "ON" : "OFF"), slot);
    SendMessage(main->Handle(), WM_PANEL_TOGGLE, 0, 0);
    EXPECT_TRUE(LoadTextSlot(32, &slot));
    EXPECT_EQ(QString::fromLatin1(main->PanelShown() ? "ON" : "OFF"), slot);
}

TEST_F(MessageTest, RestoreFrontShowsTheDirectMenu)
{
    TShellDeps deps = Deps();
    StENV env;
    // Saved for user 1 before Main() runs, so that the direct menu is created hidden.
    env.iDirectMenu = 0;
    ASSERT_TRUE(TEnvMgr::Instance()->SaveEnvData(1, env));
    // A plain QWidget without the placement interface is enough for the form to work with.
    deps.makeDirectMenu = [](QWidget *, TMenuData *) { return new QWidget; };
    TMainForm *main = Main(std::move(deps));
    SendMessage(main->Handle(), WM_INSTRUCTOR_START, 0, 0);
    QWidget *dmenu = main->DirectMenuWindow();
    ASSERT_TRUE(dmenu);
    // isVisibleTo() is used because the main form is not shown yet; isVisible() would be false for
    // any child at this point.
    EXPECT_FALSE(dmenu->isVisibleTo(main));
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_RESTORE_FRONT, 0, 0));
    EXPECT_TRUE(dmenu->isVisibleTo(main));
    EXPECT_EQ(main->MdiArea(), qobject_cast<QMdiSubWindow *>(dmenu->parentWidget())->mdiArea());
    // The first tool bar button mirrors the direct menu and has to follow when a message shows it.
    EXPECT_TRUE(main->ToolBar()->actions().first()->isChecked());
    // The direct menu is no function window.
    EXPECT_EQ(0, main->FunctionWindowCount());

    // Shown but behind a function window: brought up, it takes the keys.
    main->show();
    QApplication::processEvents();
    // Placed straight into the MDI area, this window covers the direct menu without a function
    // start.
    QMdiSubWindow *other = main->MdiArea()->addSubWindow(new QLineEdit);
    other->show();
    main->MdiArea()->setActiveSubWindow(other);
    QApplication::processEvents();
    ASSERT_EQ(main->MdiArea()->activeSubWindow(), other);
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_RESTORE_FRONT, 0, 0));
    QApplication::processEvents();
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), dmenu->parentWidget());
}

// The direct menu keeps its placement through its typed interface: restored
// before it is shown again, stored when it is hidden and when it is freed.
class PlacedMenu : public QWidget, public TPlacementKeeper
{
public:
    // The list is shared with the test because the menu is freed together with the main form, and
    // its last entry is read after that.
    explicit PlacedMenu(std::shared_ptr<QStringList> calls)
        : m_calls(std::move(calls))
    {
    }
    void SavePlacement() override { *m_calls << QStringLiteral("save"); }
    void RestorePlacement() override { *m_calls << QStringLiteral("restore"); }

private:
    std::shared_ptr<QStringList> m_calls;
};

TEST_F(MessageTest, DirectMenuKeepsItsPlacementThroughItsInterface)
{
    TShellDeps deps = Deps();
    StENV env;
    env.iDirectMenu = 0;
    ASSERT_TRUE(TEnvMgr::Instance()->SaveEnvData(1, env));
    auto calls = std::make_shared<QStringList>();
    deps.makeDirectMenu = [calls](QWidget *, TMenuData *) { return new PlacedMenu(calls); };
    TMainForm *main = Main(std::move(deps));
    SendMessage(main->Handle(), WM_INSTRUCTOR_START, 0, 0);
    ASSERT_TRUE(main->DirectMenuWindow());
    // Drops whatever creation recorded, so that the list starts with the calls caused by the
    // messages below.
    calls->clear();
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_RESTORE_FRONT, 0, 0));
    EXPECT_EQ(*calls, QStringList { QStringLiteral("restore") });
    main->ShowDirectMenu(false);
    EXPECT_EQ(*calls, (QStringList { QStringLiteral("restore"), QStringLiteral("save") }));
    // Frees the main form and with it the direct menu, which stores its placement once more
    // although it is already hidden.
    m_main.reset();
    EXPECT_EQ(*calls, (QStringList { QStringLiteral("restore"), QStringLiteral("save"), QStringLiteral("save") }));
}

TEST_F(MessageTest, CopyDataLaunchRequest)
{
    TMainForm *main = Main();
    // Has to stay alive until the message is answered: the structure below holds only a pointer to
    // these bytes and their length.
    const QByteArray data
        = win::MakeLaunchData(QStringLiteral("D040"), QStringLiteral("K1"), QStringLiteral("キー2"));
    COPYDATASTRUCT cds;
    cds.dwData = COPYDATA_LAUNCH;
    cds.cbData = quint32(data.size());
    cds.lpData = data.constData();
    // 1 means the request was accepted; the window is looked for after Pump().
    EXPECT_EQ(1, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    Pump();
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
    StARGINFO info;
    TArgMgr().GetArgInfo(info);
    EXPECT_EQ(QStringLiteral("K1"), info.Key(0));
    EXPECT_EQ(QStringLiteral("キー2"), info.Key(1));
}

TEST_F(MessageTest, CopyDataLaunchIsDroppedDuringAModalPhase)
{
    TMainForm *main = Main();
    Start(QStringLiteral("D010"));
    // The same record is sent three times below, so that only the state of the shell decides the
    // answer.
    const QByteArray data = win::MakeLaunchData(QStringLiteral("D040"), QString(), QString());
    COPYDATASTRUCT cds;
    cds.dwData = COPYDATA_LAUNCH;
    cds.cbData = quint32(data.size());
    cds.lpData = data.constData();

    StMODALINFO info;
    info.hWnd = win::HandleOf(WindowOf(QStringLiteral("D010")));
    info.Flags = 17;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    // 0 tells the sender that the launch was dropped. It is not kept for later: D040 is still
    // closed after the phase has ended and Pump() has run.
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    info.Flags = 2;
    SendMessage(main->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));

    // A modal dialog of the program drops it too.
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    dialog.hide();
    Pump();
    EXPECT_EQ(QStringList { QStringLiteral("D010") }, OpenCodes());

    // With both modal states over, the unchanged record is accepted, which shows that the refusals
    // were not due to its content.
    EXPECT_EQ(1, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    Pump();
    EXPECT_EQ((QStringList { QStringLiteral("D010"), QStringLiteral("D040") }), OpenCodes());
}

TEST_F(MessageTest, CopyDataWithABadRecordIsRefused)
{
    TMainForm *main = Main();
    TScriptedResponder responder;
    // A launch request without data, followed by a message without any structure: both are
    // answered 0.
    COPYDATASTRUCT empty;
    empty.dwData = COPYDATA_LAUNCH;
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)));
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_COPYDATA, 0, 0));
    // The replacement is as long as the part it overwrites, so the record keeps its 20 bytes: the
    // five characters of the code, then zeros.
    QByteArray bad(20, '\0');
    bad.replace(0, 5, "D0;4-");
    COPYDATASTRUCT cds;
    cds.dwData = COPYDATA_LAUNCH;
    cds.cbData = quint32(bad.size());
    cds.lpData = bad.constData();
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    Pump();
    // One message for three refusals: only the record with a readable but malformed code is
    // reported to the user.
    ASSERT_EQ(1, responder.Shown().size());
    EXPECT_EQ(QStringLiteral("処理コード「D0;4-」が正しくないため、起動できません。"),
        responder.Shown().first().text);
    EXPECT_TRUE(OpenCodes().isEmpty());
    // Requests the shell does not know are answered 1 and do nothing.
    COPYDATASTRUCT other;
    other.dwData = 77;
    EXPECT_EQ(1, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)));
}

TEST_F(MessageTest, CopyDataStorageTexts)
{
    TMainForm *main = Main();
    // In CP932 the text takes 2 + 2 + 1 = 5 bytes, and the zero makes 6. The zero is counted in
    // cbData but must not end up in the stored text.
    const QByteArray bytes = cp932::encode(QStringLiteral("設定A")) + QByteArray(1, '\0');
    COPYDATASTRUCT cds;
    cds.dwData = COPYDATA_STORAGE_SETTINGS;
    cds.cbData = quint32(bytes.size());
    cds.lpData = bytes.constData();
    EXPECT_EQ(1, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    EXPECT_EQ(QStringLiteral("設定A"), TCVLMforFdk::Inst()->QvltSettings());
    // Sent without a closing zero, 4 bytes in all, so the receiver has to go by cbData and not
    // search for an end.
    const QByteArray code("RC=0");
    cds.dwData = COPYDATA_STORAGE_RETCODE;
    cds.cbData = quint32(code.size());
    cds.lpData = code.constData();
    EXPECT_EQ(1, SendMessage(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    EXPECT_EQ(QStringLiteral("RC=0"), TCVLMforFdk::Inst()->RetCode());
    // Releases the shared instance, which would otherwise carry these texts beyond the test.
    TCVLMforFdk::Release();
}

TEST_F(MessageTest, CopyDataThroughTheSocketOfTheSameUser)
{
    TShellDeps deps = Deps();
    deps.listenCopyData = true;
    deps.copyDataSocket = path("run/cd.sock");
    TMainForm *main = Main(std::move(deps));
    LRESULT result = -1;
    bool sent = false;
    // Polled by the loop below while the sender thread sets it, hence atomic; sent and result are
    // read only after the join.
    std::atomic<bool> done { false };
    const QString socket = path("run/cd.sock");
    const QByteArray data = win::MakeLaunchData(QStringLiteral("D020"), QStringLiteral("7"), QString());
    // The request needs a thread of its own because the form answers it on this one, which has to
    // keep processing events meanwhile.
    std::thread sender([&] {
        sent = win::SendCopyData(socket, COPYDATA_LAUNCH, data, &result);
        done = true;
    });
    QDeadlineTimer deadline(fdktest::kPatienceMs);
    // Serves the socket until the sender has its answer; the deadline keeps a lost answer from
    // looping here forever.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    Pump();
    EXPECT_TRUE(sent);
    EXPECT_EQ(1, result);
    EXPECT_EQ(QStringList { QStringLiteral("D020") }, OpenCodes());
    Q_UNUSED(main);
}

TEST_F(MessageTest, FunctionUnlockOnlyForTheWindowThatHoldsTheEntry)
{
    TMainForm *main = Main();
    Start(QStringLiteral("D040"));
    Start(QStringLiteral("D010"));
    // The sender's handle travels in WPARAM and a pointer to the code in LPARAM. The entry is
    // released only if that window was opened for that code.
    const HWND d040 = win::HandleOf(WindowOf(QStringLiteral("D040")));
    const HWND d010 = win::HandleOf(WindowOf(QStringLiteral("D010")));
    const QString code = QStringLiteral("D040");
    // No sender, another window, an unknown code: refused.
    EXPECT_EQ(-1, SendMessage(main->Handle(), WM_FUNCTION_UNLOCK, 0, reinterpret_cast<LPARAM>(&code)));
    EXPECT_EQ(-1, SendMessage(main->Handle(), WM_FUNCTION_UNLOCK, d010, reinterpret_cast<LPARAM>(&code)));
    const QString other = QStringLiteral("D090");
    EXPECT_EQ(-1, SendMessage(main->Handle(), WM_FUNCTION_UNLOCK, d040, reinterpret_cast<LPARAM>(&other)));
    // Checked before the valid request, so that a refusal which removed the entry all the same
    // would be noticed.
    EXPECT_TRUE(exc->removed.isEmpty());
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_FUNCTION_UNLOCK, d040, reinterpret_cast<LPARAM>(&code)));
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, exc->removed);
}

TEST_F(MessageTest, FunctionExecuteTakesOnlyKnownActions)
{
    TMainForm *main = Main();
    // Bears the object name of a real function, so a form that went by the name alone would open
    // D040.
    QAction stranger(QStringLiteral("x"));
    stranger.setObjectName(QStringLiteral("D040"));
    SendMessage(main->Handle(), WM_FUNCTION_EXECUTE, 0, reinterpret_cast<LPARAM>(&stranger));
    Pump();
    EXPECT_TRUE(OpenCodes().isEmpty());
    // Posted this time, so the action is looked at during Pump() and must still exist then; the
    // form's own action does.
    PostMessage(
        main->Handle(), WM_FUNCTION_EXECUTE, 0, reinterpret_cast<LPARAM>(Action(QStringLiteral("D040"))));
    Pump();
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
}

TEST_F(MessageTest, ActivateAppNoticesOfTheDirectMenu)
{
    TMainForm *main = Main();
    TScriptedResponder responder;
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE UserUseSyori SET iAuthority = 0 WHERE cSyoriCd = 'D090'")));
    // WPARAM selects the notice: 10 reports the missing right for the function of the given
    // action, 11 the lost host connection and needs no action.
    SendMessage(main->Handle(), WM_ACTIVATEAPP, 10, reinterpret_cast<LPARAM>(Action(QStringLiteral("D090"))));
    SendMessage(main->Handle(), WM_ACTIVATEAPP, 11, 0);
    ASSERT_EQ(2, responder.Shown().size());
    EXPECT_EQ(QStringLiteral("利用者：管理者は、入金伝票入力を使用する権限がありません。"),
        responder.Shown().at(0).text);
    EXPECT_TRUE(responder.Shown().at(1).text.startsWith(
        QStringLiteral("サーバー(ホスト)との接続が切断されました。")));
}

TEST_F(MessageTest, ReloginToAnotherCompanyAndBack)
{
    QString error;
    ASSERT_TRUE(dbschema::createCompanyDatabase(QStringLiteral("FDK_OTHER"), &error)) << error.toStdString();
    TShellDeps deps = Deps();
    QStringList logins;
    // Stands in for the login: it notes each attempt and fails for "NOPE" or an empty database. On
    // success it sets the login in the registry, from which the form then takes its company.
    deps.login
        = [&logins](const QString &server, const QString &db, const QString &user, const QString &) -> long {
        logins << server + u'|' + db + u'|' + user;
        if (db == QLatin1String("NOPE") || db.isEmpty())
            return 0;
        DbLogin login;
        login.database = db;
        login.userCode = qint16(user.toInt());
        TDbRegistry::instance().setLogin(login);
        return 1;
    };
    // The login to go back to when a new one fails: the sample company with user 1.
    deps.previousLogin = [] {
        return QStringList { QString(), QStringLiteral("FDK_SAMPLE01"), QStringLiteral("1"), QString() };
    };
    TMainForm *main = Main(std::move(deps));
    Start(QStringLiteral("D040"));

    // An open function window keeps its company: the relogin is refused.
    StRELOGININFO info;
    info.Database = QStringLiteral("FDK_OTHER");
    info.User = QStringLiteral("1");
    {
        // Limited to this block, so that only the refusal is answered by it.
        TScriptedResponder responder;
        EXPECT_EQ(-1, SendMessage(main->Handle(), WM_RELOGIN, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(QStringList { QStringLiteral("0000E_RELOGIN_WINDOWS_OPEN") }, responder.Codes());
    }
    EXPECT_EQ(0, info.Result);
    // The refusal comes before any login attempt, so the current connection is not touched.
    EXPECT_TRUE(logins.isEmpty());
    EXPECT_EQ(QStringList { QStringLiteral("D040") }, OpenCodes());
    EXPECT_EQ(QStringLiteral("FDK_SAMPLE01"), TDbRegistry::instance().login().database);
    WindowOf(QStringLiteral("D040"))->close();
    Pump();
    ASSERT_TRUE(main->WindowList().isEmpty());

    // The answer 0 only says that the request was carried out; whether the login succeeded is in
    // info.Result.
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_RELOGIN, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(1, info.Result);
    EXPECT_TRUE(main->isEnabled());
    // Not in the company list: maintenance mode.
    EXPECT_EQ(QStringLiteral("販売管理 - [保守モード]"), main->windowTitle());
    EXPECT_TRUE(main->WindowList().isEmpty());
    // The actions are built anew for the other company: still 20, neither lost nor doubled.
    EXPECT_EQ(20, main->FunctionActions().size());

    // A failed login also answers 0 but leaves Result at 0, and the form returns to the previous
    // company.
    info.Database = QStringLiteral("NOPE");
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_RELOGIN, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(0, info.Result);
    EXPECT_EQ(QStringLiteral("販売管理 - 株式会社サンプル商事"), main->windowTitle());
    // Three attempts in order: the successful change, the failed one and the automatic return. The
    // refused request at the start left no trace. The server part before the first bar is empty in
    // each.
    EXPECT_EQ((QStringList { QStringLiteral("|FDK_OTHER|1"), QStringLiteral("|NOPE|1"),
                  QStringLiteral("|FDK_SAMPLE01|1") }),
        logins);
}

} // namespace
