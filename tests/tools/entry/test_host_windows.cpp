/*
 * Tests the screen host windows D030, D050 and L070 inside a main window stub that records the
 * messages it gets. HostWindowTest makes the window unshown, Open puts it into the MDI area, which
 * builds the screen, and the tests then click, press keys or close and compare the recorded codes.
 * A function request has two halves, the code and keys stored through TArgMgr and a
 * WM_FUNCTION_CALLED message, so tests reset the store before they check it. The single tests
 * after the fixture cover a screen that cannot be built, a window outside an MDI area, the codes
 * CallFunction accepts and the fitting of a frame.
 */
#include "daily/D030wnd.h"
#include "daily/D050wnd.h"
#include "tools/L070wnd.h"

#include "platform/managers/TArgMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TitleBarEx.h"
#include "tests/tools/entry/MainStub.h"
#include "framework/FuncWnd.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{

using fdktest::Drain;
using fdktest::TMainStub;

struct HostCase {
    const char *code;
    TScreenHostWnd *(*make)();
    QStringList panel; // the functions the panel's buttons open, in screen order
};

void PrintTo(const HostCase &c, std::ostream *os)
{
    *os << c.code;
}

// Gives every host class a factory of the same signature, so the table can hold them side by side
// as function pointers.
template <class W> TScreenHostWnd *make()
{
    return new W(nullptr);
}

const HostCase kHosts[] = {
    { "D030", make<TD030WndFrm>, { "D010", "D020", "D040", "D090" } },
    { "D050", make<TD050WndFrm>, { "D060", "D070", "D080" } },
    { "L070", make<TL070WndFrm>,
        { "L010", "L030", "L050", "L060", "L080", "L020", "L040", "L110", "L100", "L090" } },
};

class HostWindowTest : public ::testing::TestWithParam<HostCase>
{
protected:
    // The window is made and watched but not shown, so a test can look at its state before the
    // screen is built. Tests that need the screen call Open first.
    void SetUp() override
    {
        TArgMgr::Reset();
        main = std::make_unique<TMainStub>();
        window = GetParam().make();
        main->Watch(window);
    }

    // A test that closed its window leaves the QPointer null, and deleting null does nothing. Any
    // other window is deleted here, before the main window that holds its frame.
    void TearDown() override
    {
        delete window.data();
        main.reset();
        Drain();
    }

    // Returns the frame after the pending work has run, so the screen is ready. The frame dies
    // with the window; a test that closes the window must hold the frame in a QPointer.
    QMdiSubWindow *Open()
    {
        QMdiSubWindow *sub = main->Open(window);
        Drain();
        return sub;
    }

    // The panel buttons of the built screen, with the code each one stands for.
    QList<QPair<QAbstractButton *, QString>> PanelButtons() const
    {
        QList<QPair<QAbstractButton *, QString>> out;
        // Needs a built screen, as Generator() is null before the show. The buttons come in the
        // order of the first layout's definition, which is the order the panel lists of kHosts
        // follow.
        for (const TScreenCtrlDef &c : window->Generator()->Definition().layouts.at(0).controls) {
            if (c.cls != QLatin1String("TZelButton"))
                continue;
            QWidget *w = nullptr;
            long column = -1;
            // Fills w and column by reference. The cast below gives null for a widget that is no
            // button, which the click test checks before it uses the pointer.
            window->Generator()->GetCtrlObject(c.area, c.kind, c.item, c.index, w, column);
            out << qMakePair(qobject_cast<QAbstractButton *>(w), window->FunctionOf(w));
        }
        return out;
    }

    std::unique_ptr<TMainStub> main;
    // A QPointer because the window frees itself on closing; tests read it as a flag for whether
    // the window still exists.
    QPointer<TScreenHostWnd> window;
};

TEST_P(HostWindowTest, BuildsItsScreenAtLeast768By512AndLargeEnoughWhenShown)
{
    EXPECT_EQ(window->Generator(), nullptr) << "nothing is built before the window is shown";
    Open();
    ASSERT_NE(window->Generator(), nullptr);
    EXPECT_EQ(window->Generator()->Definition().code, QString::fromUtf8(GetParam().code));
    // Two sizes are checked: the frame against the fixed minimum, and the window inside it against
    // the size its screen needs. A screen larger than the minimum must make the window grow.
    const QSize frame = funcwnd::FrameSize(window);
    EXPECT_GE(frame.width(), 768);
    EXPECT_GE(frame.height(), 512);
    // The whole screen fits: its last row is not cut off.
    EXPECT_GE(window->width(), window->Generator()->NeededSize().width());
    EXPECT_GE(window->height(), window->Generator()->NeededSize().height());
    TFunctionBar *bar = window->Generator()->GetFunctionBarObject();
    ASSERT_NE(bar, nullptr);
    // Positions count from 0, so position 0 belongs to F1 and position 11 to F12.
    EXPECT_EQ(bar->Get_Text(0), QStringLiteral("ヘルプ"));
    EXPECT_EQ(bar->Get_Text(11), QStringLiteral("閉じる"));
    ASSERT_NE(window->Generator()->GetTitleBarObject(), nullptr);
}

TEST_P(HostWindowTest, ResizeFitsTheScreenOnlyOnceItIsBuilt)
{
    // The resize reaches the window while it has no generator, so the resize handling must cope
    // with a null one.
    window->resize(500, 300); // before the show: nothing to fit, nothing built
    EXPECT_EQ(window->Generator(), nullptr);

    QMdiSubWindow *sub = Open();
    sub->resize(900, 640);
    Drain();
    auto *view = window->findChild<QScrollArea *>(QStringLiteral("FdkView"));
    ASSERT_NE(view, nullptr);
    // The frame is 900 wide; the limit of 800 leaves room for its borders, whose width depends on
    // the style.
    EXPECT_GT(window->width(), 800) << "the window follows its frame";
    EXPECT_EQ(view->width(), window->width()) << "and the screen follows the window";
}

TEST_P(HostWindowTest, PanelButtonsAskTheMainWindowForTheirFunction)
{
    Open();
    const auto buttons = PanelButtons();
    QStringList codes;
    for (const auto &b : buttons)
        codes << b.second;
    EXPECT_EQ(codes, GetParam().panel);

    for (const auto &b : buttons) {
        SCOPED_TRACE(b.second.toStdString());
        ASSERT_NE(b.first, nullptr);
        // Messages and stored arguments are cleared for each button, so a button that does nothing
        // cannot pass on what the previous one left behind.
        main->messages.clear();
        TArgMgr::Reset();
        b.first->click();
        Drain();
        ASSERT_EQ(main->Codes(), QList<UINT> { WM_FUNCTION_CALLED });
        // The message names the calling window by its handle. The comparison relies on
        // RegisterWindow giving the same handle again for a window already registered.
        EXPECT_EQ(main->messages.at(0).lParam, static_cast<LPARAM>(win::RegisterWindow(window)));
        StARGINFO info;
        TArgMgr().GetArgInfo(info);
        EXPECT_EQ(info.Code(), b.second);
        // A panel button passes a code alone, so all ten keys must read back empty.
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(info.Key(k), QString()) << "key " << k;
    }
    EXPECT_TRUE(window) << "the panel stays open";
}

TEST_P(HostWindowTest, ClosingSavesThePlacementThenReportsOnce)
{
    QPointer<QMdiSubWindow> sub = Open();
    const QSize opened = funcwnd::FrameSize(window);
    // Taken before the close, since the window no longer exists when the messages are compared.
    const HWND handle = win::RegisterWindow(window); // as the shell records it

    // The shell closes function windows by WM_CLOSE; a second one arrives before the window is gone.
    PostMessage(handle, WM_CLOSE, 0, 0);
    // Both messages are queued before Drain runs, so the second is already waiting while the first
    // is handled. The report must still hold one pair, not two.
    PostMessage(handle, WM_CLOSE, 0, 0);
    Drain();

    ASSERT_EQ(main->Codes(), (QList<UINT> { WM_SAVE_PLACEMENT, WM_FUNCTION_CLOSED }));
    const fdktest::TGotMessage &save = main->messages.at(0);
    EXPECT_TRUE(save.windowAlive) << "lParam is the window, still there while the placement is saved";
    // The frame size recorded on arrival of the save message must equal the size before the close,
    // so the frame may not shrink or hide first.
    EXPECT_EQ(save.frameSize, opened);
    EXPECT_EQ(main->messages.at(1).lParam, static_cast<LPARAM>(handle));
    EXPECT_FALSE(window) << "the window frees itself";
    EXPECT_FALSE(sub) << "and its frame goes with it";
    // The handle must lose its window too; otherwise a later message could be sent to freed
    // memory.
    EXPECT_FALSE(IsWindow(handle));
}

TEST_P(HostWindowTest, KeysCloseAndBringTheMenuForward)
{
    Open();
    const HWND handle = win::RegisterWindow(window);
    // Keys reach the form through the control that has the focus.
    QAbstractButton *button = PanelButtons().at(0).first;
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Escape);
    Drain();
    ASSERT_EQ(main->Codes(), QList<UINT> { WM_RESTORE_FRONT });
    EXPECT_EQ(main->messages.at(0).lParam, static_cast<LPARAM>(handle));
    EXPECT_TRUE(window);

    // Emptied so that the report of F12 is compared without the one from Escape.
    main->messages.clear();
    QTest::keyClick(button, Qt::Key_F12);
    Drain();
    EXPECT_EQ(main->Codes(), (QList<UINT> { WM_SAVE_PLACEMENT, WM_FUNCTION_CLOSED }));
    EXPECT_FALSE(window);
}

TEST_P(HostWindowTest, FunctionBarF12Closes)
{
    Open();
    // Position 11 is the F12 button; pressing it must give the same report as the key.
    window->Generator()->GetFunctionBarObject()->PressPosition(11);
    Drain();
    EXPECT_EQ(main->Codes(), (QList<UINT> { WM_SAVE_PLACEMENT, WM_FUNCTION_CLOSED }));
    EXPECT_FALSE(window);
}

TEST_P(HostWindowTest, F1OpensTheHelpTopicOfTheCode)
{
    QTemporaryDir install;
    const QString code = QString::fromUtf8(GetParam().code);
    // For D030 the path is help/D/D030.htm: the first letter names the folder and the whole code
    // the file.
    const QString topic = install.filePath(QStringLiteral("help/%1/%2.htm").arg(code.left(1), code));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(topic).path()));
    QFile f(topic);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file will do, since the test compares only the URL handed to the opener.
    f.close();
    QList<QUrl> opened;
    // The opener takes the place of the system's viewer and notes the URL. It refers to the local
    // list, so it has to be removed before the test returns.
    THHMgr::SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    THHMgr::Instance()->Initiate();
    THHMgr::Instance()->SetInstallFolder(install.path());

    Open();
    window->Generator()->GetFunctionBarObject()->PressPosition(0);
    Drain();
    // Removed before the checks and before TearDown deletes the window, so nothing can call it
    // once the list is gone.
    THHMgr::SetOpener({});
    THHMgr::Release();
    EXPECT_EQ(opened, QList<QUrl> { QUrl::fromLocalFile(topic) });
    EXPECT_TRUE(window) << "help leaves the window open";
}

INSTANTIATE_TEST_SUITE_P(Screens, HostWindowTest, ::testing::ValuesIn(kHosts),
    [](const ::testing::TestParamInfo<HostCase> &info) { return std::string(info.param.code); });

TEST(HostWindow, AScreenThatCannotBeBuiltIsReportedAndTheWindowCloses)
{
    TMainStub main;
    TScriptedResponder responder;
    // No screen has the code ZZ99, so the build fails after the window is shown. The operator gets
    // one message, and the main window gets the usual closing pair.
    QPointer<TScreenHostWnd> window = new TScreenHostWnd(nullptr, QStringLiteral("ZZ99"));
    main.Watch(window);
    main.Open(window);
    Drain();

    EXPECT_EQ(responder.Codes(), QStringList { QStringLiteral("0000E_OUTOFMEMORY") });
    EXPECT_EQ(main.Codes(), (QList<UINT> { WM_SAVE_PLACEMENT, WM_FUNCTION_CLOSED }));
    EXPECT_FALSE(window);
}

TEST(HostWindow, OutsideAnMdiAreaItReportsToNobody)
{
    // The main window exists but never receives the window, so anything sent to it by mistake
    // would be recorded.
    TMainStub main;
    TArgMgr::Reset();
    QPointer<TScreenHostWnd> window = new TD030WndFrm(nullptr);
    window->show();
    Drain();
    ASSERT_NE(window->Generator(), nullptr);
    EXPECT_EQ(window->size(), QSize(768, 512));

    QWidget *button = nullptr;
    long column = -1;
    // The arguments are area, kind, item and index, and they pick one panel button of D030.
    window->Generator()->GetCtrlObject(0, 1, 30001, 1, button, column);
    ASSERT_NE(button, nullptr);
    qobject_cast<QAbstractButton *>(button)->click();
    window->close();
    // Covers the click and the close together: neither the request nor the closing report may
    // arrive, yet the window still frees itself.
    Drain();
    EXPECT_TRUE(main.messages.isEmpty());
    StARGINFO info;
    TArgMgr().GetArgInfo(info);
    EXPECT_EQ(info.Code(), QString()) << "nothing is stored for a request that cannot be sent";
    EXPECT_FALSE(window);
}

TEST(FuncWnd, CallFunctionTakesPlainCodesAndKeys)
{
    TMainStub main;
    TArgMgr::Reset();
    auto *window = new TD050WndFrm(nullptr);
    main.Open(window);
    Drain();
    main.messages.clear();

    // Each entry breaks the form of a code in its own way: empty, small letter, too short, too
    // long, a blank in the last place, and four characters that look like a path.
    for (const char *bad : { "", "d040", "D04", "D0400", "D04 ", "../x" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(funcwnd::CallFunction(window, QString::fromUtf8(bad)));
    }
    Drain();
    // Checked after the loop and Drain, so a message posted for any of the refused codes would
    // show up here.
    EXPECT_TRUE(main.messages.isEmpty());

    EXPECT_TRUE(funcwnd::CallFunction(
        window, QStringLiteral("D040"), { QStringLiteral("12"), QStringLiteral("売上") }));
    Drain();
    EXPECT_EQ(main.Codes(), QList<UINT> { WM_FUNCTION_CALLED });
    StARGINFO info;
    TArgMgr().GetArgInfo(info);
    EXPECT_EQ(info.Code(), QStringLiteral("D040"));
    EXPECT_EQ(info.Key(0), QStringLiteral("12"));
    EXPECT_EQ(info.Key(1), QStringLiteral("売上"));
    // Only two keys were given; the next one reads back empty.
    EXPECT_EQ(info.Key(2), QString());
    // The call leaves the window open, so the test frees it while the main window still exists.
    delete window;
}

} // namespace

// A window fitted to a size larger than the main window's area gets the
// area's size, and a frame standing out of the area moves back into it; a
// frame that fits keeps its size and place.
TEST(FitFrameSize, KeepsTheFrameInsideTheMainWindowsArea)
{
    fdktest::EnsureApplication();
    QMdiArea mdi;
    mdi.resize(800, 500);
    mdi.show();
    auto *window = new QWidget;
    QMdiSubWindow *sub = mdi.addSubWindow(window);
    sub->show();
    Drain();
    // QRect::right() is left + width - 1. In a room 800 wide, right() is 799, so a frame 400 wide
    // starts at 799 - 399 = 400 and ends exactly at the edge; the bottom works the same way with
    // 299.
    const QRect room = mdi.viewport()->rect();
    // clang-format off
    const struct { const char *name; QPoint at; QSize size; QRect expected; } cases[] = {
        { "too large",      { 300, 200 }, { 1180, 640 }, room },
        { "out at the end", { 600, 300 }, { 400, 300 },  { room.right() - 399, room.bottom() - 299, 400, 300 } },
        { "fits",           { 100, 50 },  { 400, 300 },  { 100, 50, 400, 300 } },
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one frame, so each one sets the place before the fit. The size comes
        // from the fit itself, and nothing carries over from the case before.
        sub->move(c.at);
        funcwnd::FitFrameSize(window, c.size);
        EXPECT_EQ(sub->geometry(), c.expected);
    }
}
