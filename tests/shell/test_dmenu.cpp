// The direct menu: tables from the DirectMenu rows, user entries, conversion
// entries, and what its buttons ask of the main window.

#include "ShellTestEnv.h"

#include "shell/Dmenu.h"
#include "shell/DmenuTables.h"

#include "platform/managers/TExcMgr.h"
#include "platform/managers/THHMgr.h"
#include "shell/PackageChain.h"

#include <functional>

#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QToolButton>

namespace
{

// Builds one DirectMenu row. In these tests kind 2 is a heading and kind 1 a button: positions 0,0
// name the page, 1,0 its first group, and 1,1 is the first button of that group. Just the buttons
// get image names, so D010 carries bmp/D010N.bmp and bmp/D010I.bmp.
StDIRECTMENUINFO row(
    int tab, int pos1, int pos2, int kind, const QString &code, const QString &name = QString())
{
    StDIRECTMENUINFO r;
    r.iVTabPos = qint16(tab);
    r.iMenuPos1 = qint16(pos1);
    r.iMenuPos2 = qint16(pos2);
    r.iMenuKb = qint16(kind);
    r.cSyoriCd = code;
    r.cMenuNm = name;
    if (kind == 1) {
        r.cImage1 = QStringLiteral("bmp/") + code + QStringLiteral("N.bmp");
        r.cImage5 = QStringLiteral("bmp/") + code + QStringLiteral("I.bmp");
    }
    return r;
}

// The caption is the name with 名 added, while button rows have no caption of their own. An
// expected D010名 therefore shows that the text was taken from the action and not from the row.
TDMenuAction action(const QString &name, bool enabled = true, bool visible = true)
{
    return TDMenuAction { name, name + QStringLiteral("名"), visible, enabled };
}

// Expected in front of the relative image names of the rows: bmp/D010N.bmp becomes
// /opt/fdk/bmp/D010N.bmp.
const QString kInstall = QStringLiteral("/opt/fdk/");

TEST(DirectMenuTables, PagesGroupsAndButtonsFromTheRows)
{
    // The order matters, because a command number is the place in this list counted from 1: D010
    // is 2, D040 is 3, D090 is 4, L010 is 5, L080 is 6 and D060 is 8. Inserting an action here
    // shifts the numbers expected below.
    const QList<TDMenuAction> actions { action(QStringLiteral("M010")), action(QStringLiteral("D010")),
        action(QStringLiteral("D040"), false), action(QStringLiteral("D090")), action(QStringLiteral("L010")),
        action(QStringLiteral("L080")), action(QStringLiteral("L090"), true, false),
        action(QStringLiteral("D060")) };
    // Two rows are there to be dropped: XXXX has no action at all, and L090 has one that is
    // invisible. D040 has a disabled action and must stay.
    const QList<StDIRECTMENUINFO> rows { row(1, 0, 0, 2, QString(), QStringLiteral("日常業務")),
        row(1, 1, 0, 2, QString(), QStringLiteral("販売")), row(1, 1, 1, 1, QStringLiteral("D010")),
        row(1, 1, 2, 1, QStringLiteral("D040")), row(1, 2, 0, 2, QString(), QStringLiteral("入金")),
        row(1, 2, 1, 1, QStringLiteral("D090")), row(1, 2, 2, 1, QStringLiteral("XXXX")),
        row(2, 0, 0, 2, QString(), QStringLiteral("ツール")),
        row(2, 1, 0, 2, QString(), QStringLiteral("データ")), row(2, 1, 1, 1, QStringLiteral("L010")),
        row(2, 1, 2, 1, QStringLiteral("L090")), row(2, 2, 0, 2, QString(), QStringLiteral("管理")),
        row(2, 2, 1, 1, QStringLiteral("L080")), row(4, 0, 0, 2, QString(), QStringLiteral("よく使う")),
        row(4, 1, 1, 1, QStringLiteral("D060")) };

    // With the flags left at their defaults, tabs 1 and 2 are both placed, as pages 0 and 1.
    const TDMenuTables t = dmenu::Build(actions, rows, {}, kInstall);
    // Page 0: two groups; the second tab's heading closed it.
    EXPECT_EQ(t.pageHeads[0].caption, QStringLiteral("日常業務"));
    EXPECT_EQ(t.groupHeads[0][0].caption, QStringLiteral("販売"));
    EXPECT_EQ(t.groupHeads[0][1].caption, QStringLiteral("入金"));
    // Command 2 is the second action, D010. The group heading row at position 1,0 takes no button
    // slot, so the first button of the group lands in slot 0.
    EXPECT_EQ(t.items[0][0][0].command, 2);
    EXPECT_EQ(t.items[0][0][0].caption, QStringLiteral("D010名"));
    EXPECT_EQ(t.items[0][0][0].image1, QStringLiteral("/opt/fdk/bmp/D010N.bmp"));
    EXPECT_EQ(t.items[0][0][0].image2, QStringLiteral("/opt/fdk/bmp/D010I.bmp"));
    EXPECT_EQ(t.items[0][0][0].state, 1);
    EXPECT_EQ(t.items[0][0][1].command, 3);
    EXPECT_EQ(t.items[0][0][1].state, 2) << "a function without the right is shown disabled";
    EXPECT_EQ(t.items[0][1][0].command, 4);
    EXPECT_TRUE(t.items[0][1][1].isEmpty()) << "a code without an action gets no button";
    // Page 1: the hidden L090 gets no button, so L080 is the first of its group.
    EXPECT_EQ(t.pageHeads[1].caption, QStringLiteral("ツール"));
    EXPECT_EQ(t.items[1][0][0].command, 5);
    EXPECT_TRUE(t.items[1][0][1].isEmpty());
    EXPECT_EQ(t.groupHeads[1][1].caption, QStringLiteral("管理"));
    // The group heading 管理 moved on to group 1, and the buttons start again at slot 0 there.
    EXPECT_EQ(t.items[1][1][0].command, 6);
    // Tab 4 with a single heading: its buttons, no page heading.
    EXPECT_EQ(t.tab4[0].command, 8);
    EXPECT_TRUE(t.pageHeads[2].caption.isEmpty());
    // D010 is the first placed code beginning with D, and it sits in page 0, group 0, so the menu
    // starts there.
    EXPECT_EQ(t.startPage, 0);
    EXPECT_EQ(t.startGroup, 0);
}

TEST(DirectMenuTables, TabsOfTheCompanyAndTheStartPosition)
{
    const QList<TDMenuAction> actions { action(QStringLiteral("L010")), action(QStringLiteral("D010")) };
    // D010 stands in the second group of tab 1 and again in tab 2, while L010 alone fills the
    // first group. This lets the same rows show both the start position and the effect of the tab
    // flags.
    const QList<StDIRECTMENUINFO> rows { row(1, 0, 0, 2, QString(), QStringLiteral("A")),
        row(1, 1, 0, 2, QString(), QStringLiteral("A1")), row(1, 1, 1, 1, QStringLiteral("L010")),
        row(1, 2, 0, 2, QString(), QStringLiteral("A2")), row(1, 2, 1, 1, QStringLiteral("D010")),
        row(2, 0, 0, 2, QString(), QStringLiteral("B")), row(2, 1, 0, 2, QString(), QStringLiteral("B1")),
        row(2, 1, 1, 1, QStringLiteral("D010")), row(3, 0, 0, 2, QString(), QStringLiteral("C")) };
    // The three flags are cleared one by one, and tab 1 must still be built, as the fallback when
    // no tab is chosen.
    dmenu::TabFlags none;
    none.tab1 = none.tab2 = none.tab3 = false;
    const TDMenuTables t = dmenu::Build(actions, rows, none, kInstall);
    EXPECT_EQ(t.items[0][0][0].command, 1);
    EXPECT_EQ(t.items[0][1][0].command, 2);
    EXPECT_TRUE(t.items[1][0][0].isEmpty()) << "with no flag set only tab 1 is available";
    // The first placed daily function (D…) decides the start: page 0, group 1.
    EXPECT_EQ(t.startPage, 0);
    // L010 in group 0 is passed over because its code does not begin with D; D010 in group 1 is
    // the first that does.
    EXPECT_EQ(t.startGroup, 1);

    // Clears the flags of tabs 1 and 3 and leaves tab 2 at its default, so just the rows of B are
    // placed. Their D010 is action 2, which is the command expected in page 0.
    dmenu::TabFlags second;
    second.tab1 = second.tab3 = false;
    // Tab 1 placed nothing, so its page never closed: tab 2's buttons take page 0.
    const TDMenuTables u = dmenu::Build(actions, rows, second, kInstall);
    EXPECT_EQ(u.items[0][0][0].command, 2);
    EXPECT_TRUE(u.items[1][0][0].isEmpty());
}

// Covers two sources of buttons besides plain codes: N070 entries, whose names carry their
// position, and codes handed over once in an ini file.
TEST(DirectMenuTables, UserEntriesAndConversionEntries)
{
    const QList<TDMenuAction> actions { action(QStringLiteral("N070_1_2_3")),
        action(QStringLiteral("N070_0_0_0")), action(QStringLiteral("D040")) };
    // An N070 row is told apart by its place: tab 1 and positions 2 and 3 are appended to the
    // code, giving N070_1_2_3. Without that suffix all N070 rows would lead to the same action.
    EXPECT_EQ(dmenu::RowName(row(1, 2, 3, 1, QStringLiteral("N070"))), QStringLiteral("N070_1_2_3"));
    EXPECT_EQ(dmenu::FindActionIndex(actions, QStringLiteral("N070_1_2_3")), 0);
    // The full name has to win over its prefix here, since the entry at index 0 begins with N070_
    // as well.
    EXPECT_EQ(dmenu::FindActionIndex(actions, QStringLiteral("N070_0_0_0")), 1);
    // A bare N070 matches no name in full and settles for the first entry that carries a suffix,
    // index 0.
    EXPECT_EQ(dmenu::FindActionIndex(actions, QStringLiteral("N070")), 0);
    EXPECT_EQ(dmenu::FindActionIndex(actions, QStringLiteral("d040")), -1) << "plain codes compare exactly";
    // Blanks around a code are ignored, though its letter case is not.
    EXPECT_EQ(dmenu::FindActionIndex(actions, QStringLiteral(" D040 ")), 2);
    // A suffix that matches no entry is not found, and must not fall back to the first N070 entry
    // as the bare code does.
    EXPECT_EQ(dmenu::FindActionIndex(actions, QStringLiteral("N070_9_9_9")), -1);

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("fvconv.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Both sections have a count key, so a reader or writer that ignores section names would take
    // 5 entries or reset the wrong count. ID02 is empty but is included in the count of 2.
    f.write("[Other]\r\ncount=5\r\n[ConvInfo]\r\ncount=2\r\nID01=D040\r\nID02=\r\n");
    f.close();
    const QStringList codes = dmenu::TakeConversionEntries(ini);
    // The empty ID02 keeps its place in the list, so that entry n still belongs to slot n of tab
    // 9.
    EXPECT_EQ(codes, (QStringList { QStringLiteral("D040"), QString() }));
    TDMenuTables t;
    dmenu::ApplyConversionEntries(t, actions, codes, kInstall);
    // D040 is the third action, hence command 3. The empty second code leaves its slot empty.
    EXPECT_EQ(t.tab9[0].command, 3);
    EXPECT_EQ(t.tab9[0].image1, QStringLiteral("/opt/fdk/bmp/D040N.bmp"));
    EXPECT_TRUE(t.tab9[1].isEmpty());
    // count is 0 afterwards; other sections stay.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_TRUE(after.contains("[ConvInfo]\r\ncount=0"));
    EXPECT_TRUE(after.contains("[Other]\r\ncount=5"));
    // Taking the entries uses them up: with count now 0, a second call returns nothing even though
    // the ID lines were there.
    EXPECT_TRUE(dmenu::TakeConversionEntries(ini).isEmpty());
}

// Adds the databases to the shell environment. They have to exist before a test calls Main, since
// the windows are built from their rows.
class DirectMenuWindowTest : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        MakeDatabases();
    }
};

TEST_F(DirectMenuWindowTest, SampleRowsGiveTabsAndButtonsAndButtonsAskTheMainWindow)
{
    // Takes the right to D090 away before the main window is made. The button must still appear,
    // and the refusal must come when it is pressed.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE UserUseSyori SET iAuthority = 0 WHERE cSyoriCd = 'D090'")));
    TShellDeps deps = Deps();
    // Puts the real direct menu in place, so that DirectMenuWindow can be cast to TDMenuFrm below.
    deps.makeDirectMenu
        = [](QWidget *, TMenuData *data) -> QWidget * { return new TDMenuFrm(nullptr, data); };
    TMainForm *m = Main(std::move(deps));
    m->show();
    Pump();
    auto *shown = qobject_cast<TDMenuFrm *>(m->DirectMenuWindow());
    ASSERT_TRUE(shown);
    TDMenuFrm &dmenu = *shown;
    ASSERT_EQ(dmenu.Pages()->count(), 2);
    EXPECT_EQ(dmenu.Pages()->tabText(0), QStringLiteral("日常業務"));
    EXPECT_EQ(dmenu.Pages()->tabText(1), QStringLiteral("ツール"));
    // Looks up the command number by code, as the place in Actions plus 1. It stays 0 when the
    // code is missing, which the check after the loop catches.
    int d090 = 0;
    for (qsizetype i = 0; i < dmenu.Actions().size(); ++i) {
        if (dmenu.Actions().at(i)->objectName() == QLatin1String("D090"))
            d090 = int(i) + 1;
    }
    ASSERT_GT(d090, 0);
    ASSERT_TRUE(dmenu.ButtonOf(d090));
    EXPECT_EQ(dmenu.ButtonOf(d090)->text(), QStringLiteral("入金伝票入力"));

    // Without the right: the main window says so (no window opens).
    TScriptedResponder responder;
    dmenu.Command(d090);
    Pump();
    // The refusal has two halves: no function window is open, and exactly one message was shown,
    // naming the function.
    EXPECT_TRUE(OpenCodes().isEmpty());
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_TRUE(responder.Shown().at(0).text.contains(QStringLiteral("入金伝票入力")));

    // 終了 closes the program through the main window.
    ASSERT_TRUE(dmenu.ButtonOf(TDMenuTables::kExitCommand));
    dmenu.Command(TDMenuTables::kExitCommand);
    Pump();
    EXPECT_TRUE(m->FunctionActions().isEmpty()) << "the main window has closed and freed its menus";
}

// The direct menu and the sales window of the daily package, driven by keys
// and clicks as a clerk does, with every help page opened recorded.
class ShellKeysTest : public DirectMenuWindowTest
{
protected:
    // Starts the whole shell with the daily package. The opener is set before any window exists,
    // so no help page can reach a real browser, and the checks for fatal failure keep the set-up
    // from going on with half an environment.
    void SetUp() override
    {
        DirectMenuWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        THHMgr::SetOpener([this](const QUrl &url) {
            // Keeps the last two parts of the address, so a page ending in /D/D040.htm is recorded
            // as D/D040.htm wherever the help folder lies.
            opened << url.toString().section(u'/', -2);
            return true;
        });
        TShellDeps deps = Deps();
        deps.packages = TPackageChain::ForEdition(false);
        deps.makeDirectMenu
            = [](QWidget *, TMenuData *data) -> QWidget * { return new TDMenuFrm(nullptr, data); };
        m = Main(std::move(deps));
        m->show();
        m->activateWindow();
        // Key sends its strokes to the focus widget, and Qt reports one only while a window of the
        // program is active.
        QApplication::setActiveWindow(m);
        Pump();
        dmenu = qobject_cast<TDMenuFrm *>(m->DirectMenuWindow());
        ASSERT_TRUE(dmenu);
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it has to go before the fixture does.
        THHMgr::SetOpener(nullptr);
        DirectMenuWindowTest::TearDown();
    }

    // Gives the command number of a code, counted from 1 in the order of Actions; 0 means there is
    // no such action.
    int CommandOf(const QString &code) const
    {
        for (qsizetype i = 0; i < dmenu->Actions().size(); ++i) {
            if (dmenu->Actions().at(i)->objectName() == code)
                return int(i) + 1;
        }
        return 0;
    }

    // Sends the stroke to whatever has the focus at that moment, not to a fixed widget, so a wrong
    // focus shows up as a wrong result. A failed ASSERT here leaves this helper alone; the calling
    // test runs on.
    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_TRUE(w) << "no focus";
        QTest::keyClick(w, Qt::Key(key), mods);
        Pump();
    }

    TMainForm *m = nullptr;
    TDMenuFrm *dmenu = nullptr;
    // Help pages in the order they were opened, with repeats kept.
    QStringList opened;
};

TEST_F(ShellKeysTest, F1AndTheHelpMenuOpenThePageOfWhatHasTheFocus)
{
    // After start-up a button of the direct menu has the focus, so Tab and F1 work at once.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && dmenu->isAncestorOf(focus));
    EXPECT_TRUE(qobject_cast<QToolButton *>(focus));
    EXPECT_TRUE(focus->window()->testAttribute(Qt::WA_KeyboardFocusChange)) << "its focus frame is drawn";

    QToolButton *d040 = dmenu->ButtonOf(CommandOf(QStringLiteral("D040")));
    ASSERT_TRUE(d040);
    // The focus goes from a menu button to the tab bar and then to the tool bar, with F1 at each
    // stop. The answers go from the particular to the general: the page of the function, of the
    // direct menu, and of the program.
    d040->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_F1);
    dmenu->Pages()->tabBar()->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_F1);
    m->ToolBar()->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_F1);
    EXPECT_EQ((QStringList { QStringLiteral("D/D040.htm"), QStringLiteral("main/dmenu.htm"),
                  QStringLiteral("main/index.htm") }),
        opened);

    // The ヘルプ menu: its contents, and the page of the window in front.
    QMenu *help = nullptr;
    for (QAction *a : m->MainMenu()->actions()) {
        if (a->objectName() == QLatin1String("mnuHelp"))
            help = a->menu();
    }
    ASSERT_TRUE(help);
    EXPECT_EQ(QStringLiteral("ヘルプ(&H)"), help->title());
    EXPECT_EQ(help->menuAction(), m->MainMenu()->actions().last());
    // Drops the three pages recorded for F1, so the next comparison holds just what the menu
    // entries open.
    opened.clear();
    for (QAction *a : help->actions()) {
        if (a->objectName() == QLatin1String("miHelpContents"))
            a->trigger();
    }
    // The entry for the window in front depends on the focus, so it is put back on the D040 button
    // first; the page expected is then D/D040.htm.
    d040->setFocus();
    for (QAction *a : help->actions()) {
        if (a->objectName() == QLatin1String("miHelpWindow"))
            a->trigger();
    }
    EXPECT_EQ((QStringList { QStringLiteral("main/index.htm"), QStringLiteral("D/D040.htm") }), opened);
}

TEST_F(ShellKeysTest, SalesWindowComingBackTakesTheKeysInTheFieldLastUsed)
{
    QToolButton *button = dmenu->ButtonOf(CommandOf(QStringLiteral("D040")));
    ASSERT_TRUE(button);
    button->setFocus(Qt::TabFocusReason);
    // Enter on the focused button opens the sales window, the way a clerk would do it without a
    // mouse.
    Key(Qt::Key_Return);
    Pump();
    HWND h = 0;
    // A result of 0 means that the window was found and h is filled.
    ASSERT_EQ(0, m->FindHandleByCode(QStringLiteral("D040"), h));
    auto *slip = qobject_cast<TZelForm *>(win::ObjectOf(h));
    ASSERT_TRUE(slip);
    // The slip lies inside an MDI sub-window. The title bar and the maximised state belong to that
    // outer window, so the click and showMaximized below go to it.
    auto *sub = qobject_cast<QMdiSubWindow *>(slip->parentWidget());
    ASSERT_TRUE(sub);
    QWidget *first = QApplication::focusWidget();
    ASSERT_TRUE(first && slip->isAncestorOf(first)) << "the new window takes the keys";
    // Enter moves to a second field. The test needs a field other than the first, or a window that
    // merely focused its first field on return would pass too.
    Key(Qt::Key_Return);
    QWidget *used = QApplication::focusWidget();
    ASSERT_TRUE(used && slip->isAncestorOf(used) && used != first);

    QAction *toolButton = nullptr;
    for (QAction *a : m->ToolBar()->actions()) {
        if (a->objectName() == QLatin1String("tb003"))
            toolButton = a;
    }
    ASSERT_TRUE(toolButton);
    // Each way brings the open slip back to the front by another route. The functions work on the
    // locals of this test by reference and are run in the loop below.
    const struct {
        const char *name;
        std::function<void()> comeBack;
    } ways[] = {
        { "tool bar",
            [&] {
                // Queues the answer that the function is already open, so the button leads to the
                // existing window.
                exc->answers << ExcScript::Answer { TExcMgr::kAlreadyOpen, 1, QString() };
                toolButton->trigger();
            } },
        { "window menu",
            [&] {
                QMenu *window = nullptr;
                for (QAction *a : m->MainMenu()->actions()) {
                    if (a->objectName() == QLatin1String("mnuWindow"))
                        window = a->menu();
                }
                ASSERT_TRUE(window);
                // The menu is not really popped up here, so the signal is sent by hand to let
                // entries made on opening appear before they are searched.
                Q_EMIT window->aboutToShow();
                for (QAction *a : window->actions()) {
                    // Compares the end of the text, so anything put in front of the window title
                    // does not matter.
                    if (a->text().endsWith(slip->windowTitle()))
                        a->trigger();
                }
            } },
        { "click on its title bar",
            [&] { QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 6)); } },
        { "maximised",
            [&] {
                // Moves the focus to the frame first, as a mouse press on it would, so that
                // maximising has to bring it back to the field.
                sub->setFocus(Qt::MouseFocusReason);
                sub->showMaximized();
            } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        sub->showNormal();
        Pump();
        // The round before ended with Enter moving on to the next field, so each round has to set
        // the starting field anew.
        used->setFocus(Qt::TabFocusReason);
        Pump();
        // Esc puts the direct menu in front with the keys.
        Key(Qt::Key_Escape);
        ASSERT_TRUE(dmenu->isAncestorOf(QApplication::focusWidget()));

        way.comeBack();
        Pump();
        // It must be the very field left with Esc, not just some field of the slip.
        EXPECT_EQ(used, QApplication::focusWidget());
        Key(Qt::Key_Return);
        QWidget *next = QApplication::focusWidget();
        EXPECT_TRUE(next && slip->isAncestorOf(next) && next != used) << "Enter moves on at once";
    }
}

} // namespace
