// What a new user met on the main window: placements, focus, keys, help,
// names and the small visual points.

#include "ShellTestEnv.h"

#include "platform/managers/THHMgr.h"
#include "shell/Dmenu.h"
#include "tools/L070wnd.h"
#include "tests/support/Patience.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QDeadlineTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace
{

// The databases are made in SetUp(), but the main window is not, so a test can change menu rows or
// the dependencies first and then call Shown(). A frame belongs to one opening of its window:
// after a close or a Restart() it has to be looked up again.
class NewUserTest : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        MakeDatabases();
    }

    TMainForm *Shown(TShellDeps deps)
    {
        TMainForm *m = Main(std::move(deps));
        // A first start comes up maximised, so the state is cleared before the geometry is set;
        // the fixed 1200 by 900 gives the frames the same room whatever the screen.
        m->setWindowState(Qt::WindowNoState);
        m->setGeometry(0, 0, 1200, 900);
        m->show();
        QApplication::setActiveWindow(m);
        Pump();
        return m;
    }
    TMainForm *Shown() { return Shown(Deps()); }

    void Start(const QString &code)
    {
        QAction *a = Action(code);
        ASSERT_TRUE(a);
        a->trigger();
        Pump();
    }

    // Position, size, minimised and shaded state belong to the MDI frame around the function
    // window, not to the window itself. Null comes back when the function is not open or its
    // parent is no such frame.
    QMdiSubWindow *FrameOf(const QString &code)
    {
        TestWindow *w = WindowOf(code);
        return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    }

    // SendMessage returns after the window has handled the close; Pump() then runs what the close
    // left queued, so a following Start() of the same code opens a new window.
    void Close(const QString &code)
    {
        TestWindow *w = WindowOf(code);
        ASSERT_TRUE(w);
        SendMessage(win::HandleOf(w), WM_CLOSE, 0, 0);
        Pump();
    }

    // Ends the main window as an exit does (placements written) and makes a new one.
    TMainForm *Restart()
    {
        // The exit closes the open windows one by one, recording their order, then the main window.
        m_main->close();
        // The first close() only sets the closing in motion, and the count falls as events are
        // handled. The deadline ends the wait when a window does not go.
        QDeadlineTimer deadline(fdktest::kPatienceMs);
        while (m_main->FunctionWindowCount() > 0 && !deadline.hasExpired()) {
            Pump();
            QTest::qWait(20);
        }
        m_main->close();
        Pump();
        // The window goes before the data managers are released. The new main window then has to
        // read the placements from storage instead of finding them in memory.
        m_main.reset();
        Pump();
        fdktest::ReleaseDataManagers();
        return Shown();
    }
};

TEST_F(NewUserTest, PlacementSurvivesCloseMinimiseCascadeAndRestart)
{
    Shown();
    Start(QStringLiteral("D010"));
    QMdiSubWindow *sub = FrameOf(QStringLiteral("D010"));
    ASSERT_TRUE(sub);
    sub->setGeometry(30, 40, 500, 320);
    Pump();

    // Minimised when it is closed: the normal geometry is what comes back.
    sub->showMinimized();
    Pump();
    Close(QStringLiteral("D010"));
    Start(QStringLiteral("D010"));
    ASSERT_TRUE(FrameOf(QStringLiteral("D010")));
    EXPECT_EQ(QRect(30, 40, 500, 320), FrameOf(QStringLiteral("D010"))->geometry());
    EXPECT_FALSE(FrameOf(QStringLiteral("D010"))->isMinimized());

    // Cascade keeps the size of every window.
    Start(QStringLiteral("D020"));
    FrameOf(QStringLiteral("D020"))->setGeometry(100, 100, 420, 260);
    Pump();
    m_main->actWindowCascade_Execute();
    Pump();
    EXPECT_EQ(QSize(500, 320), FrameOf(QStringLiteral("D010"))->size());
    EXPECT_EQ(QSize(420, 260), FrameOf(QStringLiteral("D020"))->size());
    EXPECT_NE(FrameOf(QStringLiteral("D010"))->pos(), FrameOf(QStringLiteral("D020"))->pos());
    // The cascade chooses the position, so the rectangle to expect after the restart is read here
    // and not written down as numbers.
    const QRect cascaded = FrameOf(QStringLiteral("D020"))->geometry();

    // Open at exit: reopened at the next start where and as large as it was.
    Restart();
    // Nothing calls Start() after the restart: showing the new main window has to bring both
    // functions back by itself.
    ASSERT_TRUE(FrameOf(QStringLiteral("D020"))) << "reopened at start";
    EXPECT_EQ(cascaded, FrameOf(QStringLiteral("D020"))->geometry());
    ASSERT_TRUE(FrameOf(QStringLiteral("D010")));
    EXPECT_EQ(QSize(500, 320), FrameOf(QStringLiteral("D010"))->size());
}

// Shading rolls the frame up to its title bar. Had the close stored that strip, the window would
// come back as one; instead the 480 by 300 set before the shading has to return.
TEST_F(NewUserTest, AShadedWindowStoresItsNormalGeometry)
{
    Shown();
    Start(QStringLiteral("D040"));
    QMdiSubWindow *sub = FrameOf(QStringLiteral("D040"));
    sub->setGeometry(10, 10, 480, 300);
    Pump();
    sub->showShaded();
    Pump();
    Close(QStringLiteral("D040"));
    Start(QStringLiteral("D040"));
    EXPECT_EQ(QRect(10, 10, 480, 300), FrameOf(QStringLiteral("D040"))->geometry());
}

// Corrected() takes a stored rectangle, the window's own one and the area. A size that is too
// small gives way to the own size at the stored position. A position outside is moved in: 3000
// becomes 1000 - 500 = 500, 600 becomes 700 - 320 = 380, and negative values become 0. A rectangle
// larger than the area keeps its size and starts at 0, 0.
TEST(PlacementCheck, TooSmallOrOutsideIsCorrected)
{
    const QRect area(0, 0, 1000, 700);
    const QRect own(0, 0, 768, 512);
    struct Case {
        const char *name;
        QRect stored;
        QRect expected;
    };
    // clang-format off
    const Case cases[] = {
        { "kept",            QRect(30, 40, 500, 320),   QRect(30, 40, 500, 320) },
        { "title-bar strip", QRect(30, 40, 120, 28),    QRect(30, 40, 768, 512) },
        { "off to the right", QRect(3000, 40, 500, 320), QRect(500, 40, 500, 320) },
        { "above the area",  QRect(30, -200, 500, 320), QRect(30, 0, 500, 320) },
        { "off to the left", QRect(-900, 40, 500, 320), QRect(0, 40, 500, 320) },
        { "partly below",    QRect(30, 600, 500, 320),  QRect(30, 380, 500, 320) },
        { "larger than it",  QRect(50, 50, 1400, 900),  QRect(0, 0, 1400, 900) },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, placement::Corrected(c.stored, own, area));
    }
}

TEST_F(NewUserTest, AWindowThatOpensTakesTheFocusAndCtrlF4ClosesIt)
{
    Shown();
    Start(QStringLiteral("D040"));
    TestWindow *w = WindowOf(QStringLiteral("D040"));
    ASSERT_TRUE(w);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus == w || w->isAncestorOf(focus)) << "F12, Esc and Ctrl+Tab reach the window at once";

    // The key goes to the focused widget, as from a keyboard, and not straight to the frame, so
    // the way from the control to the close is tested too.
    QTest::keyClick(focus, Qt::Key_F4, Qt::ControlModifier);
    Pump();
    EXPECT_FALSE(WindowOf(QStringLiteral("D040")));
    EXPECT_TRUE(OpenCodes().isEmpty());
}

TEST_F(NewUserTest, FirstStartOpensMaximised)
{
    // Main() is used bare, because Shown() would clear the very state under test.
    TMainForm *m = Main();
    EXPECT_TRUE(m->windowState() & Qt::WindowMaximized);
}

// A company's own menu wording stands; the tool bar and the panels name the
// function as its master does.
TEST_F(NewUserTest, MenuKeepsItsRowsWordingToolBarAndPanelsTheMastersName)
{
    // The master and the menu row get different names for D010, so the text found tells which of
    // the two was read. The changes come before Shown(), which makes the menus.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE SyoriMst SET cSyoriName = '見積書入力' WHERE cSyoriCd = 'D010'")));
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE MenuBar SET cMenuNm = '見積もり' WHERE cSyoriCd = 'D010'")));
    ASSERT_TRUE(Exec(QStringLiteral("INSERT INTO ToolBar (iMenuPos, iMenuKb, cSyoriCd) VALUES (11, 1, 'L080')")));
    TMainForm *m = Shown();
    QStringList texts;
    QList<QAction *> all = m->MainMenu()->actions();
    // The submenus' actions are appended to the list while it is walked, so the size is read again
    // on each pass, and an index is used because appending can invalidate iterators. Only actions
    // without a submenu give a text.
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i)->menu())
            all += all.at(i)->menu()->actions();
        else
            texts << all.at(i)->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("見積もり(&M)")));
    EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("見積書入力")));
    // Separators carry no text of their own.
    for (QAction *a : std::as_const(all)) {
        if (a->isSeparator()) {
            EXPECT_TRUE(a->text().isEmpty()) << a->objectName().toStdString();
        }
    }
    QStringList tools;
    for (QAction *a : m->ToolBar()->actions())
        tools << a->text();
    EXPECT_TRUE(tools.contains(QStringLiteral("見積書入力")));
    EXPECT_TRUE(tools.contains(QStringLiteral("ユーザー処理状況")));

    // The tool menu's buttons.
    auto *panel = new TL070WndFrm(nullptr);
    // The sub-window takes the panel over, so deleting it at the end frees both. The QPointer
    // turns null if the sub-window goes earlier, and deleting null does nothing.
    QPointer<QMdiSubWindow> sub = m->MdiArea()->addSubWindow(panel);
    sub->show();
    Pump();
    QStringList labels;
    for (QAbstractButton *b : panel->findChildren<QAbstractButton *>()) {
        if (b->objectName() == QLatin1String("L080"))
            labels << b->text();
    }
    EXPECT_EQ(labels, QStringList { QStringLiteral("ユーザー処理状況") });
    // The whole panel fits in its frame.
    for (QAbstractButton *b : panel->findChildren<QAbstractButton *>()) {
        if (b->objectName() == QLatin1String("L090")) {
            EXPECT_LE(b->mapTo(panel, QPoint(0, b->height())).y(), panel->height());
        }
    }
    delete sub.data();
}

TEST_F(NewUserTest, TitleToolBarAndContextMenu)
{
    TMainForm *m = Shown();
    EXPECT_EQ(QStringLiteral("販売管理 - 株式会社サンプル商事"), m->windowTitle());
    EXPECT_EQ(1, m->windowTitle().count(QStringLiteral("販売管理")));
    EXPECT_NE(QStringLiteral("tbMain"), m->ToolBar()->windowTitle());
    EXPECT_EQ(Qt::NoContextMenu, m->MainWindowPart()->contextMenuPolicy());
    EXPECT_FALSE(m->ToolBar()->toggleViewAction()->isVisible());
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the program's own icon";
    // QIcon has no equality operator; equal cache keys show that both are the same icon.
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), m->windowIcon().cacheKey());
}

TEST_F(NewUserTest, TheDirectMenuButtonOpensTheDirectMenu)
{
    TShellDeps deps = Deps();
    deps.makeDirectMenu = [](QWidget *, TMenuData *data) -> QWidget * { return new TDMenuFrm(nullptr, data); };
    TMainForm *m = Shown(std::move(deps));
    auto *dmenu = qobject_cast<TDMenuFrm *>(m->DirectMenuWindow());
    ASSERT_TRUE(dmenu);
    QAction *button = m->ToolBar()->actions().first();
    if (dmenu->isVisible())
        button->trigger(); // shown at start: the button hides it first
    Pump();
    EXPECT_FALSE(dmenu->parentWidget()->isVisible());
    button->trigger();
    Pump();
    EXPECT_TRUE(dmenu->isVisible());
    EXPECT_TRUE(dmenu->parentWidget()->isVisible());
    EXPECT_GE(dmenu->Pages()->count(), 2);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && dmenu->isAncestorOf(focus));

    // A button of the direct menu starts its function through the main window.
    QToolButton *d040 = nullptr;
    for (QAction *a : dmenu->Actions()) {
        // indexOf() counts from 0 and ButtonOf() from 1, so the first action belongs to
        // ButtonOf(1).
        if (a->objectName() == QLatin1String("D040"))
            d040 = dmenu->ButtonOf(int(dmenu->Actions().indexOf(a)) + 1);
    }
    ASSERT_TRUE(d040);
    d040->click();
    Pump();
    EXPECT_EQ(OpenCodes(), QStringList { QStringLiteral("D040") });
}

TEST_F(NewUserTest, F1OpensTheBundledHelpOfThePanel)
{
    THHMgr::Instance()->Initiate();
    QList<QUrl> opened;
    THHMgr::SetOpener([&opened](const QUrl &u) {
        opened << u;
        return true;
    });
    TMainForm *m = Shown();
    auto *panel = new TL070WndFrm(nullptr);
    QPointer<QMdiSubWindow> sub = m->MdiArea()->addSubWindow(panel);
    sub->show();
    Pump();
    // Keys reach the form through the control that has the focus.
    QAbstractButton *button = panel->findChildren<QAbstractButton *>().value(0);
    ASSERT_TRUE(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_F1);
    Pump();
    // The opener holds a reference to the local list, so it is taken out before the ASSERT below
    // can leave the test.
    THHMgr::SetOpener(nullptr);
    THHMgr::Release();
    delete sub.data();
    // toLocalFile() is empty for an address that is no file, so the check below also proves the
    // scheme. Only the end of the path is compared, as its start depends on the installation.
    ASSERT_EQ(opened.size(), 1);
    // The program's copy, as a file the help window and a browser can open.
    EXPECT_TRUE(opened.first().toLocalFile().endsWith(QStringLiteral("/help/L/L070.htm")))
        << opened.first().toString().toStdString();
}

} // namespace
