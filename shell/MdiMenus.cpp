// Function actions, main menu, tool bar and the display of the direct menu,
// built from the menu data after the login.

#include "shell/Mdifrm.h"

#include "framework/PlacementKeeper.h"
#include "platform/managers/TBridgeDocument.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/managers/TWndInfMgr.h"
#include "shell/HelpWnd.h"
#include "shell/InstallEnv.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <climits>

namespace
{

// A menu entry or tool button standing for a function action: it shows the
// action's state under its own caption and starts the action.
QAction *proxyFor(QAction *function, const QString &caption, QObject *owner)
{
    auto *item = new QAction(caption, owner);
    // Without a function the entry has nothing to follow or start; it stays enabled here, and the
    // menu and tool bar builders disable it themselves.
    if (!function)
        return item;
    auto sync = [item, function] {
        item->setVisible(function->isVisible());
        item->setEnabled(function->isEnabled());
        item->setToolTip(function->toolTip());
    };
    sync();
    // The caption is left out of the sync on purpose of the two captions differing: a later change
    // of the function's text does not reach the entry. With the entry as context, the connection
    // ends when the entry is deleted.
    QObject::connect(function, &QAction::changed, item, sync);
    QObject::connect(item, &QAction::triggered, function, [function] { function->trigger(); });
    return item;
}

} // namespace

// Compares the whole code exactly and returns the first match, unlike FindActionIndex, which
// treats names containing "N070" as one function. A null result is normal for rows that name no
// loaded function.
QAction *TMainForm::ActionOf(const QString &code) const
{
    if (code.isEmpty())
        return nullptr;
    for (QAction *a : m_actions) {
        if (a->objectName() == code)
            return a;
    }
    return nullptr;
}

// The function actions have to exist before the tool bar and the menu are built, because both look
// them up with ActionOf. When the menu data failed to load, no actions are made, but both bars are
// still built with their fixed entries.
void TMainForm::BuildFunctionActions()
{
    if (m_menuData && m_menuData->LoadError().isEmpty()) {
        StSYORIINFO info;
        int rc = m_menuData->ReadFirstSyori(&info);
        while (rc == 0) {
            auto *a = new QAction(info.cSyoriName, this);
            a->setObjectName(info.cSyoriCd);
            a->setToolTip(info.cSyoriName);
            // Use and rights are kept apart: a function not in use is hidden, while one in use
            // without authority stays visible but greyed. The menu and tool bar entries copy both
            // states.
            a->setVisible(info.iUseFlg == 1);
            a->setEnabled(info.iAuthority > 0);
            connect(a, &QAction::triggered, this, [this, a] { actFunction_Execute(a); });
            m_actions.append(a);
            // A fresh record for the next read keeps values of the previous row from carrying
            // over.
            info = StSYORIINFO();
            rc = m_menuData->ReadNextSyori(&info);
        }
    }
    BuildToolBar();
    BuildMainMenu();
    UpdateStatusBar();
}

// Walks the rows once and hangs each one in the menu opened last, so the result depends on their
// order: a head comes before its submenus, and a submenu before its entries. The fixed exit,
// window and help entries follow once the rows are done.
void TMainForm::BuildMainMenu()
{
    QMenuBar *bar = MainMenu();
    QMenu *head = nullptr;
    QMenu *sub = nullptr;
    QMenu *firstHead = nullptr;
    int group = INT_MIN;
    QString lastHeadCaption;
    bool made = false;
    QList<QAction *> secondLevel; // entries directly under a head, with their codes
    QStringList secondLevelCodes;

    StMENUBARINFO row;
    int rc = m_menuData ? m_menuData->ReadFirstMenuBar(&row) : -1;
    while (rc == 0) {
        // A new first position closes the open head and submenu, so entries of one group cannot
        // land in the menu of the group before. Rows of a group therefore have to stand together.
        if (row.iMenuPos1 != group) {
            group = row.iMenuPos1;
            head = nullptr;
            sub = nullptr;
        }
        QAction *function = ActionOf(row.cSyoriCd);
        // An entry takes its function's caption unless the row words it
        // itself: a command's own caption always stands (a company's wording).
        QString caption = function ? function->text() : QString();
        // With a function caption "A" and a row text "B", a row of kind 1 shows "B" and a row of
        // another kind shows "A". A blank row text never replaces a function's caption.
        if (caption.isEmpty() || (row.iMenuKb == 1 && !row.cMenuNm.trimmed().isEmpty()))
            caption = row.cMenuNm;
        const QString key = row.cAccessKey.trimmed();
        if (!key.isEmpty())
            caption += QStringLiteral("(&") + key + u')';
        // Three digits for each position: positions 2, 1 and 10 give "mi002001010".
        const QString name = QStringLiteral("mi%1%2%3")
                                 .arg(row.iMenuPos1, 3, 10, QLatin1Char('0'))
                                 .arg(row.iMenuPos2, 3, 10, QLatin1Char('0'))
                                 .arg(row.iMenuPos3, 3, 10, QLatin1Char('0'));
        made = true;

        if (row.iMenuKb == 2 && row.iMenuPos2 == 0 && row.iMenuPos3 == 0) {
            auto *menu = new QMenu(caption, bar);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            bar->addMenu(menu);
            m_menuItems.append(menu);
            head = menu;
            if (!firstHead)
                firstHead = menu;
            lastHeadCaption = caption;
        } else if (row.iMenuKb == 2 && row.iMenuPos2 != 0 && row.iMenuPos3 == 0) {
            // A submenu without an open head still gets an object and an entry in m_menuItems, but
            // it is attached to no menu, so it is not reachable from the bar.
            auto *menu = new QMenu(caption, head ? static_cast<QWidget *>(head) : bar);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            m_menuItems.append(menu);
            if (head)
                head->addMenu(menu);
            menu->menuAction()->setVisible(false); // until a visible function is added
            sub = menu;
        } else if (row.iMenuKb == 1) {
            // An open submenu takes precedence over its head, so once a group has a submenu, its
            // later entries go there and no longer directly under the head.
            QMenu *target = sub ? sub : head;
            QAction *item = proxyFor(function, caption, this);
            item->setObjectName(name);
            // An entry that names no offered function starts nothing.
            if (!function)
                item->setEnabled(false);
            m_menuItems.append(item);
            if (target) {
                target->addAction(item);
                // One visible function is enough to show the submenu. This is decided while
                // building; a function that becomes visible later does not bring a hidden submenu
                // back.
                if (sub && function && function->isVisible())
                    sub->menuAction()->setVisible(true);
                if (!sub) {
                    secondLevel.append(item);
                    secondLevelCodes.append(row.cSyoriCd);
                }
            }
        } else if (row.iMenuKb == 3) {
            QMenu *target = sub ? sub : head;
            auto *sep = new QAction(this);
            sep->setObjectName(name);
            sep->setSeparator(true);
            m_menuItems.append(sep);
            if (target)
                target->addAction(sep);
        } else {
            // Other rows, also those of kind 2 with a third position other than 0, are kept in
            // m_menuItems but put in no menu.
            auto *item = new QAction(caption, this);
            item->setObjectName(name);
            m_menuItems.append(item);
        }
        row = StMENUBARINFO();
        rc = m_menuData->ReadNextMenuBar(&row);
    }

    // The exit entry below needs a menu to hang in, so one is made when the rows supplied no head.
    if (!made || !firstHead) {
        auto *file = new QMenu(QStringLiteral("ファイル(&F)"), bar);
        file->setObjectName(QStringLiteral("miFile"));
        if (firstHead)
            bar->insertMenu(firstHead->menuAction(), file);
        else
            bar->addMenu(file);
        m_menuItems.append(file);
        firstHead = file;
    }

    auto *exitBar = new QAction(this);
    exitBar->setObjectName(QStringLiteral("miExitBar"));
    exitBar->setSeparator(true);
    m_menuItems.append(exitBar);
    firstHead->addAction(exitBar);
    // The text after the tab is displayed in the shortcut column and registers no key.
    QAction *exitItem = proxyFor(actExit, QStringLiteral("終了(&X)\tAlt+F4"), this);
    exitItem->setObjectName(QStringLiteral("miExit"));
    m_menuItems.append(exitItem);
    firstHead->addAction(exitItem);

    // The rows' own ヘルプ menu, when the last head is one, gets the help entries.
    QMenu *helpHead = nullptr;
    // Looked up before the window menu joins the bar, while the last action is still the last head
    // of the rows.
    if (lastHeadCaption.contains(QStringLiteral("ヘルプ")) && !bar->actions().isEmpty())
        helpHead = bar->actions().last()->menu();

    auto *window = new QMenu(QStringLiteral("ウィンドウ(&W)"), bar);
    window->setObjectName(QStringLiteral("mnuWindow"));
    window->menuAction()->setObjectName(QStringLiteral("mnuWindow"));
    const QList<QAction *> top = bar->actions();
    // The window menu goes in front of a help head of the rows. Otherwise it goes to the end, and
    // BuildHelpMenu then adds its own menu after it, so help comes last either way.
    if (lastHeadCaption.contains(QStringLiteral("ヘルプ")) && !top.isEmpty())
        bar->insertMenu(top.last(), window);
    else
        bar->addMenu(window);
    m_menuItems.append(window);
    const struct {
        const char *name;
        QAction *action;
    } windowItems[] = {
        { "miWindowCascade", actWindowCascade },
        { "miWindowTileHorizontal", actWindowTileHorizontal },
        { "miWindowTileVertical", actWindowTileVertical },
        { "miWindowMinimizeAll", actWindowMinimizeAll },
        { "miWindowArrange", actWindowArrange },
        { "miWindowCloseAll", actWindowCloseAll },
    };
    for (const auto &w : windowItems) {
        QAction *item = proxyFor(w.action, w.action->text(), this);
        item->setObjectName(QLatin1String(w.name));
        m_menuItems.append(item);
        window->addAction(item);
    }
    // The window menu lists the open windows after its own entries.
    QAction *listStart = window->addSeparator();
    listStart->setObjectName(QStringLiteral("miWindowList"));
    m_menuItems.append(listStart);
    // The window list is made anew at each opening, so titles and the check mark are current.
    // Deleting an action also takes it out of the menu; the loop runs over a copy of the list,
    // which this does not disturb.
    connect(window, &QMenu::aboutToShow, this, [this, window, listStart] {
        const QList<QAction *> entries = window->actions();
        bool after = false;
        for (QAction *a : entries) {
            // Tested before the flag is set, so the separator itself survives and just the entries
            // behind it go.
            if (after)
                delete a;
            if (a == listStart)
                after = true;
        }
        const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
        listStart->setVisible(!subs.isEmpty());
        int n = 0;
        for (QMdiSubWindow *sub : subs) {
            if (!sub->isVisible())
                continue;
            // Hidden frames use up no number: with three frames and the second one hidden, the
            // entries are numbered 1 and 2.
            QAction *a = window->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
            a->setCheckable(true);
            a->setChecked(sub == m_mdi->activeSubWindow());
            // The frame may be gone by the time the entry is chosen, hence the guarded pointer.
            connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
                if (sub && sub->widget())
                    FocusWindow(sub->widget());
            });
        }
    });

    BuildHelpMenu(helpHead);

    // Save slot 5, first byte: the check mark of "A090".
    QByteArray slot5(22, '\0');
    // A failed load may leave the array in another state; refilling it to 22 zero bytes keeps
    // at(0) valid below and the mark off.
    if (!LoadSlot(5, 22, &slot5))
        slot5.fill('\0', 22);
    // Looks at entries directly under a head; an "A090" placed in a submenu gets no check mark.
    for (qsizetype i = 0; i < secondLevel.size(); ++i) {
        if (secondLevelCodes.at(i) == QLatin1String("A090")) {
            secondLevel.at(i)->setCheckable(true);
            secondLevel.at(i)->setChecked(slot5.at(0) != 0);
        }
    }
}

// With a help head from the rows, the two entries are added to it behind a separator; with null, a
// new help menu is put at the end of the bar.
void TMainForm::BuildHelpMenu(QMenu *helpHead)
{
    QMenu *help = helpHead;
    if (!help) {
        help = new QMenu(QStringLiteral("ヘルプ(&H)"), MainMenu());
        help->setObjectName(QStringLiteral("mnuHelp"));
        help->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
        MainMenu()->addMenu(help);
        m_menuItems.append(help);
    } else {
        auto *bar = new QAction(this);
        bar->setObjectName(QStringLiteral("miHelpBar"));
        bar->setSeparator(true);
        m_menuItems.append(bar);
        help->addAction(bar);
    }
    // No F1 shortcut: F1 belongs to the window that has the focus.
    auto *contents = new QAction(QStringLiteral("目次と操作(&C)"), this);
    contents->setObjectName(QStringLiteral("miHelpContents"));
    connect(
        contents, &QAction::triggered, this, [] { helpwnd::Open(QString::fromLatin1(helpwnd::kMainTopic)); });
    auto *front = new QAction(QStringLiteral("表示中の画面のヘルプ(&W)\tF1"), this);
    front->setObjectName(QStringLiteral("miHelpWindow"));
    connect(front, &QAction::triggered, this, &TMainForm::ShowHelp);
    for (QAction *a : { contents, front }) {
        m_menuItems.append(a);
        help->addAction(a);
    }
}

// Chooses the topic from the window in front. With no window there, or one that has no record in
// the window list, such as an automatic task, the topic stays empty and the main topic opens.
void TMainForm::ShowHelp()
{
    QString topic;
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    QWidget *front = sub ? sub->widget() : nullptr;
    if (front && front == m_dmenu) {
        // Called by name through the meta-object, so renaming HelpTopic or making it non-invokable
        // would still compile; the topic would then stay empty.
        QMetaObject::invokeMethod(m_dmenu.data(), "HelpTopic", Q_RETURN_ARG(QString, topic));
    } else if (front) {
        QString code;
        if (FindCodeByHandle(win::HandleOf(front), code) == 0)
            topic = helpwnd::TopicOf(code);
    }
    helpwnd::Open(topic.isEmpty() ? QString::fromLatin1(helpwnd::kMainTopic) : topic);
}

void TMainForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TZelForm::FormKeyDown(key, shift);
    // The base class runs first and may change the key, in which case this test no longer matches.
    // F1 with Shift, Ctrl or Alt is left alone.
    if (key == Qt::Key_F1 && !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        // Cleared through the reference, so the caller no longer sees F1.
        key = 0;
        helpwnd::Open(QString::fromLatin1(helpwnd::kMainTopic));
    }
}

QIcon TMainForm::ToolIcon(const QString &imageFile) const
{
    if (imageFile.isEmpty())
        return QIcon();
    // Such a name could lead out of the install folder, so it gets no picture.
    if (imageFile.contains(QLatin1String("..")))
        return QIcon();
    // The installed picture, else the one that travels with the program (as
    // PNG, also for a row that names the picture's old .bmp file).
    QString path = ProgramInstallFolder() + imageFile;
    if (!QFileInfo(path).isFile())
        path = QStringLiteral(":/") + imageFile;
    // The last try swaps the extension: "image/print.bmp" becomes ":/image/print.png".
    if (!QFileInfo(path).isFile())
        path = QStringLiteral(":/") + QFileInfo(imageFile).path() + u'/'
            + QFileInfo(imageFile).completeBaseName() + QStringLiteral(".png");
    if (!QFileInfo(path).isFile())
        return QIcon();
    const QPixmap pixmap(path);
    // A file that exists but cannot be decoded also gives an empty icon, which BuildToolBar
    // replaces with its default picture.
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// The rows are read into a list first, because a separator can be judged only by looking at the
// rows on both sides of it.
void TMainForm::BuildToolBar()
{
    QList<StTOOLBARINFO> rows;
    if (m_menuData) {
        StTOOLBARINFO row;
        int rc = m_menuData->ReadFirstToolBar(&row);
        while (rc == 0) {
            rows.append(row);
            row = StTOOLBARINFO();
            rc = m_menuData->ReadNextToolBar(&row);
        }
    }

    actDMenu->setIcon(m_toolImages.value(1));
    m_toolBar->addAction(actDMenu);
    if (QWidget *button = m_toolBar->widgetForAction(actDMenu))
        button->setObjectName(QStringLiteral("tbDMenu"));
    m_dmenuButton = actDMenu;
    if (!rows.isEmpty()) {
        QAction *sep = m_toolBar->addSeparator();
        sep->setObjectName(QStringLiteral("tbSeparator"));
    }

    auto visibleFunction = [this](const StTOOLBARINFO &r) {
        QAction *a = ActionOf(r.cSyoriCd);
        return r.iMenuKb != 3 && a && a->isVisible();
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StTOOLBARINFO &row = rows.at(i);
        const QString name = QStringLiteral("tb%1").arg(row.iMenuPos, 3, 10, QLatin1Char('0'));
        if (row.iMenuKb == 3) {
            // A separator stands only between visible buttons on both sides.
            bool before = false;
            // The backward scan stops at the previous separator, while the forward scan runs to
            // the end. For A, separator, hidden B, separator, C, the first separator has A before
            // and C after and stays; the second finds just the hidden B before it and is dropped.
            // One line remains between A and C.
            for (qsizetype j = i - 1; j >= 0 && rows.at(j).iMenuKb != 3; --j)
                before = before || visibleFunction(rows.at(j));
            bool after = false;
            for (qsizetype j = i + 1; j < rows.size(); ++j)
                after = after || visibleFunction(rows.at(j));
            if (!before || !after)
                continue;
            auto *sep = new QAction(this);
            sep->setObjectName(name);
            sep->setSeparator(true);
            m_toolButtons.append(sep);
            m_toolBar->addAction(sep);
        } else if (row.iMenuKb == 1) {
            QAction *function = ActionOf(row.cSyoriCd);
            QAction *button = proxyFor(function, function ? function->text() : row.cSyoriCd, this);
            button->setObjectName(name);
            if (!function)
                button->setEnabled(false);
            // A picture that loads is appended, which leaves the earlier positions alone; a row
            // without one takes the picture at position 0, or none when the list is empty.
            QIcon icon = ToolIcon(row.cImage);
            if (!icon.isNull())
                m_toolImages.append(icon);
            else
                icon = m_toolImages.value(0);
            button->setIcon(icon);
            m_toolButtons.append(button);
            m_toolBar->addAction(button);
        } else {
            // A row of another kind is kept in m_toolButtons but not put on the bar.
            auto *button = new QAction(this);
            button->setObjectName(name);
            m_toolButtons.append(button);
        }
    }
    ApplyToolBarSetting();
}

void TMainForm::ApplyToolBarSetting()
{
    StENV env;
    TEnvMgr::Instance()->GetEnvData(env);
    m_toolBar->setVisible(env.iToolBar != 0);
}

// 0 hides the direct menu and 1 shows it; another value leaves it as it is.
void TMainForm::ApplyDirectMenuSetting()
{
    StENV env;
    TEnvMgr::Instance()->GetEnvData(env);
    if (env.iDirectMenu == 0)
        ShowDirectMenu(false);
    else if (env.iDirectMenu == 1)
        ShowDirectMenu(true);
}

// Showing passes the current login data to the menu's document before the window appears; hiding
// deals with the placement before the frame is minimised. Both ways end by setting the action's
// check mark, so it also agrees when the call did not come from the button.
void TMainForm::ShowDirectMenu(bool show)
{
    if (!m_dmenu)
        return;
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(m_dmenu->parentWidget());
    if (show) {
        if (m_dmenuDoc) {
            (void)m_dmenuDoc->Invoke(40, { qulonglong(m_handle) });
            (void)m_dmenuDoc->Invoke(39, { 0 });
            TCVLMforFdk *storage = TCVLMforFdk::Inst();
            storage->SetFormHandle(m_handle);
            QString password = storage->GetPassword();
            QByteArray slot50;
            // The password is passed on only when slot 50 can be read and its byte is 0. In the
            // other cases the text ends at the "#" after the account key.
            if (!LoadSlot(50, 1, &slot50) || slot50.at(0) != 0)
                password.clear();
            (void)m_dmenuDoc->Invoke(57, { storage->GetAccountKey() + u'#' + password });
        }
        // Read before the frame is made or shown, as afterwards it could no longer tell a first
        // showing from a repeated one.
        const bool wasVisible = sub ? sub->isVisible() : m_dmenu->isVisible();
        // A frame is made when the menu has none in this area; the event filter is installed along
        // with it, so a reused frame does not get it again here.
        if (!sub || sub->mdiArea() != m_mdi) {
            sub = m_mdi->addSubWindow(m_dmenu);
            sub->installEventFilter(this);
        }
        auto *keeper = dynamic_cast<TPlacementKeeper *>(m_dmenu.data());
        // The stored placement is applied just when the menu was hidden, so a repeated show does
        // not move a window its user has placed.
        if (!wasVisible && keeper)
            keeper->RestorePlacement();
        sub->showNormal();
        m_dmenu->show();
        actDMenu->setChecked(true);
        FocusWindow(m_dmenu);
    } else {
        TWndInfMgr *mgr = TWndInfMgr::Instance();
        STCHILDWND_POSINF rec;
        auto *keeper = dynamic_cast<TPlacementKeeper *>(m_dmenu.data());
        // The placement is saved here when no "DLTM" record can be found and read; an existing
        // record is left untouched. The record is fetched only after the search has returned 1.
        if (keeper
            && (mgr->SearchChildWndInf(QStringLiteral("DLTM"), 0) != 1 || mgr->GetChildWndInf(&rec, 1) != 1))
            keeper->SavePlacement();
        if (sub) {
            sub->showMinimized();
            sub->hide();
        } else {
            m_dmenu->hide();
        }
        actDMenu->setChecked(false);
    }
}

void TMainForm::actDMenu_Execute()
{
    // The button's checked state is taken as the wanted state: checked shows the menu, unchecked
    // hides it.
    if (m_dmenuButton)
        ShowDirectMenu(m_dmenuButton->isChecked());
}
