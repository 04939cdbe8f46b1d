// The window keys on the real main window with the daily package's real
// windows: keys typed in a dialog stay in the dialog (a tab dialog turns its
// pages with Ctrl+Tab), a window opened from another gives the focus back to
// it when it closes, and the help window closes with Esc.

#include "ShellTestEnv.h"
#include "daily/D040/D040prnjkn.h"
#include "daily/D040/D040wnd.h"
#include "daily/D040/D044dlg.h"
#include "daily/Dpackmain.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/TabCtrlEx.h"
#include "shell/Dmenu.h"
#include "shell/HelpWnd.h"
#include "tests/support/Patience.h"
#include "tests/support/SlipTyping.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace
{

class WindowKeysTest : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        MakeDatabases();
    }

    void TearDown() override
    {
        // The slips are left unchanged: the windows close without a question.
        if (m_main) {
            for (const StFUNCWND &w : m_main->WindowList())
                delete w.Form.data();
            Pump();
        }
        ShellTestEnv::TearDown();
    }

    // The main window with the daily package and the direct menu, shown, the direct menu in front.
    TMainForm *Shown()
    {
        TShellDeps deps = Deps();
        deps.packages.SetEntry(
            QLatin1Char('D'), QStringLiteral("StartFunctionDailyMenuD"), &StartFunctionDailyMenuD);
        deps.makeDirectMenu
            = [](QWidget *, TMenuData *data) -> QWidget * { return new TDMenuFrm(nullptr, data); };
        TMainForm *m = Main(std::move(deps));
        m->setWindowState(Qt::WindowNoState);
        m->setGeometry(0, 0, 1200, 900);
        m->show();
        QApplication::setActiveWindow(m);
        Pump();
        if (!m->DirectMenuWindow() || !m->DirectMenuWindow()->isVisible())
            m->ShowDirectMenu(true);
        Pump();
        return m;
    }

    QWidget *Window(const QString &code) const
    {
        HWND h = 0;
        if (m_main->FindHandleByCode(code, h) != 0)
            return nullptr;
        return qobject_cast<QWidget *>(win::ObjectOf(h));
    }

    QMdiSubWindow *FrameOf(const QWidget *w) const
    {
        return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    }

    QWidget *ActiveWindow() const
    {
        QMdiSubWindow *sub = m_main->MdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    // Opens a function from its menu action, as the operator does.
    QWidget *Start(const QString &code)
    {
        QAction *a = Action(code);
        EXPECT_TRUE(a) << code.toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        Pump();
        return Window(code);
    }

    // The key as a keyboard sends it, to the control that has the focus.
    static void Type(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *at = QApplication::focusWidget();
        if (!at)
            at = QApplication::activeWindow();
        ASSERT_TRUE(at);
        QTest::keyClick(at, Qt::Key(key), mods);
    }

    static bool FocusIn(const QWidget *w)
    {
        const QWidget *f = QApplication::focusWidget();
        return f && w && w->isAncestorOf(f) && f->isVisible();
    }
};

// Ctrl+Tab and Ctrl+Shift+Tab in the payment-slip settings turn its pages;
// no window key of the main window acts on the windows behind the dialog,
// and the sales slip is still in front after it closed.
TEST_F(WindowKeysTest, KeysInATabDialogStayInTheDialog)
{
    TScriptedResponder answers;
    TMainForm *m = Shown();
    ASSERT_TRUE(Start(QStringLiteral("D010")));
    auto *sales = qobject_cast<TD040WndFrm *>(Start(QStringLiteral("D040")));
    ASSERT_TRUE(sales);
    ASSERT_EQ(ActiveWindow(), sales);
    ASSERT_GE(m->MdiArea()->subWindowList().size(), 3);

    StD040PrntJkn rec;
    TD044DlgFrm dlg(sales, sales->D040Proc());
    dlg.SetPrntJkn(&rec);
    dlg.SetSlipKind(1); // a collection form: the settings come on pages
    bool ran = false;
    QTimer::singleShot(0, &dlg, [&] {
        ran = true;
        const bool up = QTest::qWaitFor(
            [&] { return dlg.isVisible() && dlg.findChild<TTabCtrlEx *>(); }, fdktest::kPatienceMs);
        EXPECT_TRUE(up);
        TTabCtrlEx *tabs = up ? dlg.findChild<TTabCtrlEx *>() : nullptr;
        // The dialog closes however the steps end.
        auto close = qScopeGuard([&] {
            dlg.Cancel();
            if (dlg.isVisible())
                dlg.close();
        });
        QApplication::setActiveWindow(&dlg);
        if (tabs && !FocusIn(&dlg) && dlg.focusWidget())
            dlg.focusWidget()->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(FocusIn(&dlg));
        if (tabs && FocusIn(&dlg) && tabs->count() >= 2) {
            const int first = tabs->currentIndex();
            struct Step {
                const char *name;
                int key;
                Qt::KeyboardModifiers mods;
                int page; // pages turned from the first, -1 none
            };
            const Step steps[] = {
                { "Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1 },
                { "Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0 },
                { "Ctrl+Shift+Tab again", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1 },
                { "Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, -1 },
                { "Ctrl+Shift+F6", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, -1 },
                { "Ctrl+F4", Qt::Key_F4, Qt::ControlModifier, -1 },
            };
            int expected = first;
            for (const Step &s : steps) {
                SCOPED_TRACE(s.name);
                if (s.page >= 0)
                    expected = (first + s.page) % tabs->count();
                else if (s.key == Qt::Key_Backtab)
                    expected = (expected - 1 + tabs->count()) % tabs->count();
                Type(s.key, s.mods);
                QCoreApplication::processEvents();
                EXPECT_EQ(tabs->currentIndex(), expected);
                EXPECT_EQ(ActiveWindow(), sales);
                EXPECT_TRUE(dlg.isVisible());
                EXPECT_TRUE(Window(QStringLiteral("D040")));
            }
        }
    });
    (void)sales->ShowModalForm(&dlg);
    EXPECT_TRUE(ran);
    EXPECT_EQ(answers.Codes(), QStringList());
    Pump();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ActiveWindow() == sales; }, fdktest::kPatienceMs));
    EXPECT_EQ(OpenCodes(), (QStringList { QStringLiteral("D010"), QStringLiteral("D040") }));
}

// Without a dialog the same keys go through the windows of the main window.
TEST_F(WindowKeysTest, WindowKeysGoThroughTheWindowsWithoutADialog)
{
    Shown();
    QWidget *other = Start(QStringLiteral("D010"));
    QWidget *sales = Start(QStringLiteral("D040"));
    ASSERT_TRUE(other && sales);
    ASSERT_EQ(ActiveWindow(), sales);
    Type(Qt::Key_F6, Qt::ControlModifier);
    Pump();
    EXPECT_NE(ActiveWindow(), sales);
    EXPECT_TRUE(FocusIn(ActiveWindow()));
    Type(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(ActiveWindow(), sales);
    EXPECT_TRUE(FocusIn(sales));
}

// Sales slip, F11 for its deposit, a deposit typed and saved with F2, the
// deposit closed as the clerk does: the sales slip is in front again with the
// focus on one of its controls.
TEST_F(WindowKeysTest, ClosingAWindowGivesTheFocusBackToTheWindowThatOpenedIt)
{
    TScriptedResponder answers;
    TMainForm *m = Shown();
    QWidget *sales = Start(QStringLiteral("D040"));
    ASSERT_TRUE(sales);
    ASSERT_EQ(ActiveWindow(), sales);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FocusIn(sales); }, fdktest::kPatienceMs));
    const qint64 before = Scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy")).toLongLong();

    struct Close {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
    };
    const Close closes[] = {
        { "F12", Qt::Key_F12, Qt::NoModifier },
        { "Ctrl+F4", Qt::Key_F4, Qt::ControlModifier },
    };
    int saved = 0;
    for (const Close &c : closes) {
        SCOPED_TRACE(c.name);
        Type(Qt::Key_F11);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window(QStringLiteral("D090")); }, fdktest::kPatienceMs));
        auto *deposit = qobject_cast<TSlipWnd *>(Window(QStringLiteral("D090")));
        ASSERT_TRUE(deposit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FocusIn(deposit); }, fdktest::kPatienceMs));
        EXPECT_EQ(ActiveWindow(), deposit);

        // Cash 10,000 from customer 000003, saved with the window's own key.
        sliptyping::typeHead(deposit, 1115, QStringLiteral("3"));
        sliptyping::typeCell(deposit, 0, 21003, QStringLiteral("1"));
        sliptyping::typeCell(deposit, 0, 2026, QStringLiteral("10000"));
        Type(Qt::Key_F2);
        ++saved;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy")).toLongLong() == before + saved;
            },
            fdktest::kPatienceMs))
            << answers.Codes().join(QLatin1Char(',')).toStdString();
        Pump();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FocusIn(deposit); }, fdktest::kPatienceMs));

        Type(c.key, c.mods);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Window(QStringLiteral("D090")); }, fdktest::kPatienceMs));
        Pump();
        // The next round types in the sales slip: it must have the keys.
        ASSERT_EQ(ActiveWindow(), sales);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FocusIn(sales); }, fdktest::kPatienceMs));
        EXPECT_TRUE(m->DirectMenuWindow() && m->DirectMenuWindow()->isVisible());
    }

    // A window opened from the menu goes back as before: the one in front before it.
    QWidget *other = Start(QStringLiteral("D010"));
    ASSERT_TRUE(other);
    Type(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window(QStringLiteral("D010")); }, fdktest::kPatienceMs));
    Pump();
    EXPECT_EQ(ActiveWindow(), sales);
}

// The sales slip in front of the direct menu opens a modal dialog that holds
// the main window (a print run) and from it a window of its own (as the print
// dialog opens the print preview); both close with Esc: the sales slip is
// still the window in front, with the focus.
TEST_F(WindowKeysTest, ClosingADialogAndItsWindowLeavesTheOpenerInFront)
{
    TMainForm *m = Shown();
    QWidget *sales = Start(QStringLiteral("D040"));
    ASSERT_TRUE(sales);
    ASSERT_EQ(ActiveWindow(), sales);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FocusIn(sales); }, fdktest::kPatienceMs));
    QMdiSubWindow *frame = FrameOf(sales);
    ASSERT_TRUE(frame);

    QDialog dlg(sales);
    auto *button = new QPushButton(QStringLiteral("OK"), &dlg);
    bool ran = false;
    QTimer::singleShot(0, &dlg, [&] {
        ran = true;
        auto close = qScopeGuard([&] {
            if (dlg.isVisible())
                dlg.reject();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.isVisible(); }, fdktest::kPatienceMs));
        QApplication::setActiveWindow(&dlg);
        button->setFocus();
        // The print run holds the main window while its dialog is open.
        StMODALINFO info;
        info.hWnd = m->Handle();
        info.Flags = 17;
        SendMessage(m->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_FALSE(m->isEnabled());
        QPointer<QDialog> preview = new QDialog(sales);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        auto *inside = new QPushButton(QStringLiteral("P"), preview);
        preview->show();
        QApplication::setActiveWindow(preview);
        inside->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return preview && preview->isActiveWindow(); }, fdktest::kPatienceMs));
        Type(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preview; }, fdktest::kPatienceMs));
        info.Flags = 2;
        SendMessage(m->Handle(), WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
        Pump();
        QApplication::setActiveWindow(&dlg);
        Pump();
        EXPECT_EQ(m->MdiArea()->currentSubWindow(), frame);
        EXPECT_EQ(m->MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), frame);
        Type(Qt::Key_Escape);
    });
    dlg.exec();
    EXPECT_TRUE(ran);
    QApplication::setActiveWindow(m);
    Pump();
    EXPECT_EQ(ActiveWindow(), sales);
    EXPECT_EQ(m->MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), frame);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FocusIn(sales); }, fdktest::kPatienceMs));
}

TEST_F(WindowKeysTest, EscClosesTheHelpWindow)
{
    Shown();
    const QString page = path("docs/help.htm");
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>売上伝票入力</title></head><body>ヘルプ</body></html>");
    f.close();
    ASSERT_TRUE(helpwnd::Show(QUrl::fromLocalFile(page)));
    QPointer<QTextBrowser> help;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
            help = qobject_cast<QTextBrowser *>(w);
    ASSERT_TRUE(help);
    QApplication::setActiveWindow(help);
    help->setFocus();
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !help || !help->isVisible(); }, fdktest::kPatienceMs));
    helpwnd::Close();
}

} // namespace
