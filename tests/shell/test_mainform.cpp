/*
 * Checks what the main form builds from the database and how it follows later changes. Menu and
 * tool bar rows supply the entries, function rows and user rights decide which are visible and
 * enabled, and the settings show or hide the bars. Most tests change rows first and call Main()
 * afterwards; a change made later reaches the form through WM_ENV_CHANGED or WM_USER_CHANGED.
 * Small helpers find entries by object name, which is derived from the row they come from. The
 * last tests compare the help pages with the functions and screen definitions, and check which
 * window a help window belongs to.
 */
#include "ShellTestEnv.h"
#include "shell/HelpWnd.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace
{

using MainFormTest = ShellTestEnv;

// Accepts the name on either the action or its menu, as an entry may carry it on one of them only.
// Returns null if nothing matches, and also if the matching action has no menu.
QMenu *topMenu(TMainForm *main, const QString &name)
{
    for (QAction *a : main->MainMenu()->actions()) {
        if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
            return a->menu();
    }
    return nullptr;
}

// Captions come back as set on the actions, with the access key still in them, as in 日次(&D).
QStringList topCaptions(TMainForm *main)
{
    QStringList out;
    for (QAction *a : main->MainMenu()->actions())
        out << a->text();
    return out;
}

// Searches the direct entries of one menu only. For an entry of a submenu, pass the submenu
// itself; null means there is no such entry.
QAction *child(QMenu *menu, const QString &name)
{
    for (QAction *a : menu->actions()) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

// The tool bar as it stands: object names of the placed entries in order.
QStringList toolBarNames(TMainForm *main)
{
    QStringList out;
    // The direct-menu button is recognised by its place at the front and reported under a fixed
    // name, whatever its object name is.
    for (QAction *a : main->ToolBar()->actions())
        out << (a == main->ToolBar()->actions().first() ? QStringLiteral("tbDMenu") : a->objectName());
    return out;
}

TEST_F(MainFormTest, SampleCompanyMenusToolBarAndStatusBar)
{
    MakeDatabases();
    TMainForm *main = Main();

    EXPECT_EQ(QStringLiteral("販売管理 - 株式会社サンプル商事"), main->windowTitle());
    EXPECT_EQ(20, main->FunctionActions().size());
    EXPECT_EQ((QStringList { QStringLiteral("日次(&D)"), QStringLiteral("ツール(&T)"),
                  QStringLiteral("ウィンドウ(&W)"), QStringLiteral("ヘルプ(&H)") }),
        topCaptions(main));

    QMenu *daily = topMenu(main, QStringLiteral("mi001000000"));
    ASSERT_TRUE(daily);
    QAction *d040 = child(daily, QStringLiteral("mi001003000"));
    ASSERT_TRUE(d040);
    EXPECT_EQ(QStringLiteral("売上伝票入力(&U)"), d040->text());
    EXPECT_TRUE(d040->isEnabled());
    EXPECT_TRUE(child(daily, QStringLiteral("mi001005000"))->isSeparator());
    // The sample rows word every command as its function is named everywhere else.
    for (QMenu *menu : { daily, topMenu(main, QStringLiteral("mi002000000")) }) {
        ASSERT_TRUE(menu);
        for (QAction *item : menu->actions()) {
            // Entries made from menu rows have names beginning with mi0. Others, such as miExit,
            // are the form's own and have no function to be compared with.
            if (item->isSeparator() || !item->objectName().startsWith(QLatin1String("mi0")))
                continue;
            SCOPED_TRACE(item->objectName().toStdString());
            // Cuts off the access key: 売上伝票入力(&U) becomes 売上伝票入力, which is the plain text of the
            // function's action.
            const QString caption = item->text().section(QStringLiteral("(&"), 0, 0);
            bool named = false;
            for (QAction *a : main->FunctionActions())
                named = named || a->text() == caption;
            EXPECT_TRUE(named) << caption.toStdString();
        }
    }
    // The exit items stand under the first menu.
    ASSERT_TRUE(child(daily, QStringLiteral("miExitBar")));
    EXPECT_TRUE(child(daily, QStringLiteral("miExitBar"))->isSeparator());
    // Qt shows the part after the tab in the menu's shortcut column.
    EXPECT_EQ(QStringLiteral("終了(&X)\tAlt+F4"), child(daily, QStringLiteral("miExit"))->text());
    QMenu *window = topMenu(main, QStringLiteral("mnuWindow"));
    ASSERT_TRUE(window);
    EXPECT_EQ(QStringLiteral("重ねて表示(&C)"), child(window, QStringLiteral("miWindowCascade"))->text());
    EXPECT_EQ(QStringLiteral("すべて閉じる(&S)"), child(window, QStringLiteral("miWindowCloseAll"))->text());

    // Direct-menu button, separator, the ten rows of the sample tool bar.
    const QStringList tools = toolBarNames(main);
    EXPECT_EQ(
        (QStringList { QStringLiteral("tbDMenu"), QStringLiteral("tbSeparator"), QStringLiteral("tb001"),
            QStringLiteral("tb002"), QStringLiteral("tb003"), QStringLiteral("tb004"),
            QStringLiteral("tb005"), QStringLiteral("tb006"), QStringLiteral("tb007"),
            QStringLiteral("tb008"), QStringLiteral("tb009"), QStringLiteral("tb010") }),
        tools);
    EXPECT_TRUE(main->ToolBar()->actions().first()->isCheckable());
    // Each function's button has its own picture.
    QList<QImage> pictures { main->ToolBar()->actions().first()->icon().pixmap(24).toImage() };
    for (QAction *a : main->ToolBar()->actions()) {
        if (a->isSeparator() || a == main->ToolBar()->actions().first())
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        const QImage picture = a->icon().pixmap(24).toImage();
        EXPECT_FALSE(picture.isNull());
        // QImage compares contents, so two buttons that load the same picture from different
        // places would still be caught.
        EXPECT_FALSE(pictures.contains(picture));
        pictures << picture;
    }
    // Ten rows less the separators tb005 and tb009 leave eight buttons, and the direct-menu button
    // makes nine.
    EXPECT_EQ(9, pictures.size());
    EXPECT_FALSE(main->ToolBar()->isHidden());

    EXPECT_EQ(QStringLiteral("利用者：管理者"), main->StatusText(0));
    EXPECT_EQ(QString(), main->StatusText(1));
    // The engine the company runs on, with its version.
    EXPECT_TRUE(main->StatusText(2).startsWith(
        fdktest::OnServer() ? QLatin1String("PostgreSQL ") : QLatin1String("SQLite ")))
        << main->StatusText(2).toStdString();
}

// Shows two ways to lose a function. Without the right, D040 stays in the menu but is disabled;
// with use flag 2, D090 has no menu row and its action is hidden.
TEST_F(MainFormTest, RightsAndUseFlagsShapeTheMenu)
{
    MakeDatabases();
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE UserUseSyori SET iAuthority = 0 WHERE cSyoriCd = 'D040'")));
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE SyoriMst SET iUseFlg = 2 WHERE cSyoriCd = 'D090'")));
    TMainForm *main = Main();
    QMenu *daily = topMenu(main, QStringLiteral("mi001000000"));
    ASSERT_TRUE(daily);
    QAction *d040 = child(daily, QStringLiteral("mi001003000"));
    ASSERT_TRUE(d040);
    EXPECT_TRUE(d040->isVisible());
    EXPECT_FALSE(d040->isEnabled());
    // The function's own action is disabled as well, not just the menu entry that stands for it.
    EXPECT_FALSE(Action(QStringLiteral("D040"))->isEnabled());
    // In use only with the flag 1: the row is not delivered at all.
    EXPECT_EQ(nullptr, child(daily, QStringLiteral("mi001004000")));
    EXPECT_FALSE(Action(QStringLiteral("D090"))->isVisible());
    // The tool button follows its function.
    QAction *tb003 = nullptr;
    for (QAction *a : main->ToolBar()->actions()) {
        if (a->objectName() == QLatin1String("tb003"))
            tb003 = a;
    }
    ASSERT_TRUE(tb003);
    EXPECT_FALSE(tb003->isEnabled());
}

TEST_F(MainFormTest, SubmenusHelpPlacementAndAccessKeys)
{
    MakeDatabases();
    ASSERT_TRUE(Exec(QStringLiteral("DELETE FROM MenuBar")));
    // The first three values make the object name, so (1, 3, 1) becomes mi001003001. The fourth
    // tells a command (1), a submenu (2) and a separator (3) apart, and the last is the access
    // key, added to the caption as in 業務(&G).
    ASSERT_TRUE(
        Exec(QStringLiteral("INSERT INTO MenuBar VALUES "
                            "(1, 0, 0, 2, NULL, '業務', 'G'),"
                            "(1, 1, 0, 1, 'D010', '見積', ''),"
                            "(1, 2, 0, 3, NULL, '', ''),"
                            "(1, 3, 0, 2, NULL, '入力', '')," // a submenu with a visible function
                            "(1, 3, 1, 1, 'D040', '', ''),"
                            "(1, 4, 0, 2, NULL, '照会', '')," // a submenu whose function is not offered
                            "(1, 4, 1, 1, 'D050', '売上照会', 'S'),"
                            "(9, 0, 0, 2, NULL, 'ヘルプ', 'H'),"
                            "(9, 1, 0, 1, 'L100', '', '')")));
    // In use, so its rows are delivered, but not offered in the function menu: no action.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE SyoriMst SET iDMenuID = -1 WHERE cSyoriCd = 'D050'")));
    TMainForm *main = Main();

    // The form's own window menu is placed before the help menu, even though the help menu comes
    // from the rows here.
    EXPECT_EQ((QStringList { QStringLiteral("業務(&G)"), QStringLiteral("ウィンドウ(&W)"),
                  QStringLiteral("ヘルプ(&H)") }),
        topCaptions(main));
    QMenu *work = topMenu(main, QStringLiteral("mi001000000"));
    ASSERT_TRUE(work);
    QAction *input = child(work, QStringLiteral("mi001003000"));
    // The submenu is tested before its entries, since the lookups below go through its menu
    // pointer.
    ASSERT_TRUE(input && input->menu());
    EXPECT_TRUE(input->isVisible());
    ASSERT_TRUE(child(input->menu(), QStringLiteral("mi001003001")));
    EXPECT_EQ(QStringLiteral("売上伝票入力"), child(input->menu(), QStringLiteral("mi001003001"))->text());
    QAction *query = child(work, QStringLiteral("mi001004000"));
    ASSERT_TRUE(query && query->menu());
    // The submenu's only command has no function action behind it. The command still exists,
    // disabled, but the submenu as a whole is hidden so that nobody opens a list with nothing to
    // choose.
    EXPECT_FALSE(query->isVisible());
    QAction *d050 = child(query->menu(), QStringLiteral("mi001004001"));
    ASSERT_TRUE(d050);
    EXPECT_EQ(QStringLiteral("売上照会(&S)"), d050->text());
    EXPECT_FALSE(d050->isEnabled());
    // A command shows its row's own caption; without one, its function's name.
    ASSERT_TRUE(child(work, QStringLiteral("mi001001000")));
    EXPECT_EQ(QStringLiteral("見積"), child(work, QStringLiteral("mi001001000"))->text());
    EXPECT_TRUE(child(work, QStringLiteral("mi001002000"))->isSeparator());
    // The rows' own ヘルプ menu takes the help entries; no second one is made.
    QMenu *help = topMenu(main, QStringLiteral("mi009000000"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(child(help, QStringLiteral("miHelpContents")));
    EXPECT_TRUE(child(help, QStringLiteral("miHelpWindow")));
}

TEST_F(MainFormTest, ToolBarSeparatorsStandOnlyBetweenVisibleButtons)
{
    MakeDatabases();
    // Hide the second group: its separators on both sides lose a visible neighbour.
    ASSERT_TRUE(
        Exec(QStringLiteral("UPDATE SyoriMst SET iUseFlg = 0 WHERE cSyoriCd IN ('D060', 'D080', 'D070')")));
    // Adds a separator as the last row, where no visible button can follow it.
    ASSERT_TRUE(Exec(QStringLiteral("INSERT INTO ToolBar VALUES (11, 3, NULL, '')")));
    TMainForm *main = Main();
    QStringList placed;
    for (QAction *a : main->ToolBar()->actions()) {
        // The prefix leaves out the direct-menu button and the separator after it, which do not
        // come from rows. The bar added to a name marks a separator in the expected list.
        if (a->objectName().startsWith(QLatin1String("tb0")))
            placed << a->objectName() + (a->isSeparator() ? QStringLiteral("|") : QString());
    }
    // tb005 stands between D090 and (hidden) D060 but L110 follows later: placed; tb009 has only
    // hidden buttons back to tb005: not placed; tb011 at the end: never.
    EXPECT_EQ((QStringList { QStringLiteral("tb001"), QStringLiteral("tb002"), QStringLiteral("tb003"),
                  QStringLiteral("tb004"), QStringLiteral("tb005|"), QStringLiteral("tb006"),
                  QStringLiteral("tb007"), QStringLiteral("tb008"), QStringLiteral("tb010") }),
        placed);
}

TEST_F(MainFormTest, DisplaySettingsHideToolBarAndStatusBar)
{
    MakeDatabases();
    StENV env;
    env.iToolBar = 0;
    env.iStatusBar = 0;
    // Saved before the form exists, so both bars must be hidden from the start and not merely
    // after a change.
    ASSERT_TRUE(TEnvMgr::Instance()->SaveEnvData(1, env));
    TMainForm *main = Main();
    EXPECT_TRUE(main->ToolBar()->isHidden());
    EXPECT_TRUE(main->StatusBar()->isHidden());
    // With the status bar switched off, its text is empty rather than kept up to date out of
    // sight.
    EXPECT_EQ(QString(), main->StatusText(0));

    env.iToolBar = 1;
    env.iStatusBar = 1;
    ASSERT_TRUE(TEnvMgr::Instance()->SaveEnvData(1, env));
    // The running form has to read the saved settings again and show both bars without being
    // rebuilt.
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_ENV_CHANGED, 0, 0));
    EXPECT_FALSE(main->ToolBar()->isHidden());
    EXPECT_FALSE(main->StatusBar()->isHidden());
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(MainFormTest, FailedFunctionQueryShowsTheErrorAndOffersNothing)
{
    MakeDatabases();
    // Takes away a table the function query needs, while the table with the menu rows stays
    // readable.
    ASSERT_TRUE(Exec(QStringLiteral("DROP TABLE UserUseSyori")));
    // Must exist before Main(), because the error is reported while the form is being built.
    TScriptedResponder responder;
    TMainForm *main = Main();
    EXPECT_TRUE(main->FunctionActions().isEmpty());
    ASSERT_EQ(1, responder.Shown().size());
    EXPECT_TRUE(responder.Shown().first().text.startsWith(
        QStringLiteral("メニューを読み込めませんでした。使用できる処理はありません。")));
    // The menu rows stand, but none of them starts anything.
    QMenu *daily = topMenu(main, QStringLiteral("mi001000000"));
    ASSERT_TRUE(daily);
    EXPECT_FALSE(child(daily, QStringLiteral("mi001003000"))->isEnabled());
}

TEST_F(MainFormTest, UserChangedRebuildsTheMenusAndStaysEnabled)
{
    MakeDatabases();
    TMainForm *main = Main();
    ASSERT_TRUE(Action(QStringLiteral("D040"))->isEnabled());
    // Withdrawn after the menus were built, so the action can only change if the form asks the
    // database again.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE UserUseSyori SET iAuthority = 0 WHERE cSyoriCd = 'D040'")));
    EXPECT_EQ(0, SendMessage(main->Handle(), WM_USER_CHANGED, 0, 0));
    // The rights come from the database afresh.
    EXPECT_FALSE(Action(QStringLiteral("D040"))->isEnabled());
    EXPECT_TRUE(main->isEnabled());
}

// The page of the main window names every function of the sample menu and
// links its page; every page it links exists.
TEST_F(MainFormTest, MainHelpPageListsEveryFunction)
{
    MakeDatabases();
    TMainForm *main = Main();
    QFile page(QStringLiteral(":/help/main/index.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // With no functions the loop below would check nothing and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(main->FunctionActions().isEmpty());
    for (QAction *a : main->FunctionActions()) {
        SCOPED_TRACE(a->objectName().toStdString());
        // The folder is the first letter of the code: D040 gives D/D040.htm, which the main page
        // reaches as ../D/D040.htm from its own folder.
        const QString link = QStringLiteral("%1/%2.htm").arg(a->objectName().left(1), a->objectName());
        EXPECT_TRUE(
            html.contains(QStringLiteral("<a href=\"../") + link + QStringLiteral("\">") + a->text()));
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + link));
    }
}

// Help opened from a modal dialog (F1 in the conversion dialog) is a dialog
// of that dialog: kept above it and not blocked by it. Opened with no modal
// dialog up, it is a window of its own again.
TEST(HelpWindow, OpenedFromAModalDialogStaysWithTheDialog)
{
    // These tests do without the fixture, so the application object has to be set up here before
    // any widget is made.
    ShellTestApp();
    const QUrl page(QStringLiteral("qrc:/help/L/L010.htm"));
    auto helpWindow = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Hidden windows are skipped, so a help window that was closed but not yet destroyed
            // is not taken for the current one.
            if (w->objectName() == QLatin1String("HelpWindow") && !w->testAttribute(Qt::WA_WState_Hidden))
                return w;
        }
        // The cast gives both returns the same type, without which the lambda's return type could
        // not be deduced.
        return static_cast<QWidget *>(nullptr);
    };
    // Declared outside the block so that it outlives the dialog and can show that the help window
    // was destroyed with it.
    QPointer<QWidget> inDialog;
    {
        QDialog dlg;
        // The timer fires once exec() runs the event loop, so the help is opened while the dialog
        // is up and modal. Calling Show before exec() would test the other case.
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_TRUE(helpwnd::Show(page));
            inDialog = helpWindow();
            if (inDialog) {
                EXPECT_EQ(inDialog->window()->windowType(), Qt::Dialog);
                ASSERT_NE(inDialog->windowHandle(), nullptr);
                EXPECT_EQ(inDialog->windowHandle()->transientParent(), dlg.windowHandle());
            }
            dlg.reject();
        });
        dlg.exec();
        // Closing the dialog does not destroy the help window. That happens when the dialog object
        // itself goes at the end of this block.
        ASSERT_FALSE(inDialog.isNull());
    }
    EXPECT_TRUE(inDialog.isNull()) << "the help of a dialog goes with it";

    EXPECT_TRUE(helpwnd::Show(page));
    QWidget *own = helpWindow();
    ASSERT_NE(own, nullptr);
    // No parent and an ordinary window type: the help no longer depends on any dialog.
    EXPECT_EQ(own->parentWidget(), nullptr);
    EXPECT_EQ(own->windowType(), Qt::Window);
    // Leaves no help window open for the tests that follow.
    helpwnd::Close();
}

// A window's help page lists every key of its function bar with the bar's caption.
TEST(HelpPages, ListEveryFunctionBarKeyOfTheirWindow)
{
    ShellTestApp();
    const QStringList screens = QDir(QStringLiteral(":/screens")).entryList({ QStringLiteral("*.json") });
    ASSERT_FALSE(screens.isEmpty());
    for (const QString &name : screens) {
        QFile screen(QStringLiteral(":/screens/") + name);
        ASSERT_TRUE(screen.open(QIODevice::ReadOnly));
        const QJsonArray bar = QJsonDocument::fromJson(screen.readAll())
                                   .object()
                                   .value(QLatin1String("functionBar"))
                                   .toArray();
        // A screen without a function bar has no keys to list and is not required to have a help
        // page here.
        if (bar.isEmpty())
            continue;
        const QString code = QFileInfo(name).completeBaseName();
        SCOPED_TRACE(code.toStdString());
        QFile page(QStringLiteral(":/help/%1/%2.htm").arg(code.left(1), code));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        QTextDocument doc;
        // Taking the plain text of the parsed page lets a caption be found even where tags or
        // entities break it up in the source.
        doc.setHtml(QString::fromUtf8(page.readAll()));
        const QString text = doc.toPlainText();
        // The position in the array is the key, so an empty caption is skipped but still counts in
        // the numbering.
        for (qsizetype i = 0; i < bar.size(); ++i) {
            const QString caption = bar.at(i).toString().trimmed();
            if (caption.isEmpty())
                continue;
            // Index 0 is F1 and 11 is F12; from 12 on the keys start again with Shift, so 12 gives
            // Shift+F1.
            const QString key
                = i < 12 ? QStringLiteral("F%1").arg(i + 1) : QStringLiteral("Shift+F%1").arg(i - 11);
            EXPECT_TRUE(text.contains(key + u'：' + caption)) << (key + u'：' + caption).toStdString();
        }
    }
}

} // namespace
