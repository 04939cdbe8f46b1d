/*
 * Builds the launcher window in its constructor and turns button presses into messages for the
 * main window. The stages run in a fixed order: menu rows become actions, actions and DirectMenu
 * rows become button tables, and the tables become widgets. What ties them together is the command
 * number, the position of an action in m_actions plus one, which a button carries and Command()
 * turns back into the action. Size, position and window state pass through one TWndInfMgr record,
 * written by SavePlacement() and read by RestorePlacement() and, at the first showing, by
 * FormShow().
 */
#include "shell/Dmenu.h"

#include "platform/db/TQcomConn.h"
#include "platform/managers/TWndInfMgr.h"
#include "platform/win/WinMessages.h"
#include "shell/HelpWnd.h"
#include "shell/InstallEnv.h"
#include "shell/MenuData.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString kPlacementCode = QStringLiteral("DLTM");

// Takes the first of the two paths that is an existing file and loads as a picture. With neither,
// the null icon leaves a button with its caption alone.
QIcon buttonIcon(const TDMenuButton &b)
{
    for (const QString &path : { b.image1, b.image2 }) {
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            const QPixmap p(path);
            if (!p.isNull())
                return QIcon(p);
        }
    }
    return QIcon();
}

} // namespace

TDMenuFrm::TDMenuFrm(QWidget *owner, TMenuData *menuData, const dmenu::TabFlags &tabs)
    : TZelForm(owner)
    , m_menuData(menuData)
    , m_tabs(tabs)
{
    setObjectName(QStringLiteral("DMenuFrm"));
    setWindowTitle(QStringLiteral("ダイレクトメニュー"));
    resize(kClientWidth, kClientHeight);

    QString folder;
    // The table code puts image names straight behind this folder, so it needs forward slashes and
    // a closing one: "C:\App" becomes "C:/App/".
    if (ReadSetting(QStringLiteral("InstallFolder"), &folder)) {
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        m_installFolder = folder;
    }
    // Must come before Described() and the tables, because command numbers are positions in the
    // list filled here.
    BuildActions(menuData);

    QList<StDIRECTMENUINFO> rows;
    if (menuData) {
        StDIRECTMENUINFO row;
        int rc = menuData->ReadFirstDirectMenu(&row);
        while (rc == 0) {
            rows << row;
            // A fresh record for the next read keeps fields of the previous row from carrying
            // over.
            row = StDIRECTMENUINFO();
            rc = menuData->ReadNextDirectMenu(&row);
        }
    }
    const QList<TDMenuAction> described = Described();
    m_tables = dmenu::Build(described, rows, m_tabs, m_installFolder);
    const QString userFolder = NameOf(nameidx::UserFolder);
    if (!userFolder.isEmpty()) {
        // The file name is joined without a separator, so the user folder has to end in one.
        // Reading also resets the count in the file, so the entries show in this menu and not in
        // one built later.
        const QStringList entries = dmenu::TakeConversionEntries(userFolder + QStringLiteral("fvconv.ini"));
        // Has to follow dmenu::Build, whose tab-9 buttons it overwrites from the front.
        dmenu::ApplyConversionEntries(m_tables, described, entries, m_installFolder);
    }
    BuildPages();
}

TDMenuFrm::~TDMenuFrm() = default;

// Keeps the order of m_actions, so an index found in this list is valid there too.
QList<TDMenuAction> TDMenuFrm::Described() const
{
    QList<TDMenuAction> out;
    for (QAction *a : m_actions)
        out << TDMenuAction { a->objectName(), a->text(), a->isVisible(), a->isEnabled() };
    return out;
}

// Makes one action per function row, in reading order. The user code is fetched before the early
// return because SavePlacement() stores it even when the menu data could not be loaded. Reordering
// or removing entries of m_actions later would make existing buttons start the wrong function.
void TDMenuFrm::BuildActions(TMenuData *menuData)
{
    TQcomConn conn;
    m_userCode = conn.GetUserCd();
    if (!menuData || !menuData->LoadError().isEmpty())
        return;
    StSYORIINFO info;
    int rc = menuData->ReadFirstSyori(&info);
    while (rc == 0) {
        auto *a = new QAction(info.cSyoriName, this);
        a->setObjectName(info.cSyoriCd);
        a->setVisible(info.iUseFlg == 1);
        // An action without the right stays in the list, disabled and unconnected, so that its
        // button can still be shown and Command() can have the reason reported.
        a->setEnabled(info.iAuthority >= 1);
        if (info.iAuthority >= 1)
            connect(a, &QAction::triggered, this, [this, a] { actFunction_Execute(a); });
        m_actions << a;
        info = StSYORIINFO();
        rc = menuData->ReadNextSyori(&info);
    }
}

// Creates a button and appends it to m_buttons, whose order decides which one gets the first
// focus. The "command" property set here is what ButtonOf() and HelpTopic() read back.
QToolButton *TDMenuFrm::MakeButton(const TDMenuButton &b, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(b.caption);
    button->setToolTip(b.caption);
    button->setIcon(buttonIcon(b));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    // Never narrower than its caption: a narrow menu scrolls its page instead.
    button->setMinimumSize(qMax(120, button->sizeHint().width()), 56);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setProperty("command", b.command);
    // A function the user may not use stays pressable: the press says why it does not start.
    if (b.state == 2)
        button->setStyleSheet(QStringLiteral("color: gray;"));
    // Copied because the lambda outlives b, which for the buttons below the tabs is a local of
    // BuildPages().
    const int command = b.command;
    connect(button, &QToolButton::clicked, this, [this, command] { Command(command); });
    m_buttons << button;
    return button;
}

// Turns the tables into tabs, leaving out groups and pages that have no button.
void TDMenuFrm::BuildPages()
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("DMenuPages"));
    box->addWidget(m_pages, 1);

    auto groupBox = [this](const QString &title, const auto &buttons, QWidget *parent) {
        auto *group = new QGroupBox(title, parent);
        auto *grid = new QGridLayout(group);
        int n = 0;
        for (int k = 0; k < int(buttons.size()); ++k) {
            const TDMenuButton &b = buttons[k];
            // An empty slot is skipped but keeps its cell, since the position comes from k: slot 7
            // lands in row 1, column 2, whether or not slot 6 is filled.
            if (b.isEmpty())
                continue;
            grid->addWidget(MakeButton(b, group), k / 5, k % 5);
            ++n;
        }
        // Fifteen slots fill rows 0 to 2 at most; the stretch in row 3 takes the spare height and
        // keeps the buttons at the top.
        grid->setRowStretch(3, 1);
        // Deleting the group is possible because n is 0: no button was made in it, so m_buttons
        // holds no pointer into it.
        return n > 0 ? group : (delete group, nullptr);
    };

    for (int p = 0; p < TDMenuTables::kPages; ++p) {
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        int shown = 0;
        for (int g = 0; g < TDMenuTables::kGroups; ++g) {
            if (QGroupBox *group = groupBox(m_tables.groupHeads[p][g].caption, m_tables.items[p][g], page)) {
                // Groups are packed two to a row by the number shown, not by g, so a skipped group
                // leaves no hole. The third one shown goes to row 1, column 0.
                grid->addWidget(group, shown / 2, shown % 2);
                ++shown;
            }
        }
        if (shown == 0) {
            delete page;
            continue;
        }
        // The first row below the groups takes the spare height: five groups use rows 0 to 2, and
        // (5 + 1) / 2 gives row 3.
        grid->setRowStretch((shown + 1) / 2, 1);
        QString title = m_tables.pageHeads[p].caption;
        if (title.isEmpty())
            title = QStringLiteral("ページ%1").arg(p + 1);
        // A main window narrower than the two groups side by side scrolls
        // the page, not the whole menu out of its area.
        auto *view = new QScrollArea;
        view->setFrameShape(QFrame::NoFrame);
        view->setWidgetResizable(true);
        view->setWidget(page);
        view->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget() switches this property on for its widget, so it has to be
        // cleared after that call.
        page->setAutoFillBackground(false);
        // Skipped pages make the tab index differ from the table's page number, so the number is
        // kept for finding the start page.
        view->setProperty("page", p);
        m_pages->addTab(view, title);
    }
    // These tabs get no "page" property, which keeps them out of the search for the start page.
    auto extraTab = [&](const auto &buttons, const QString &title, const char *name) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto *v = new QVBoxLayout(page);
        if (QGroupBox *group = groupBox(QString(), buttons, page)) {
            v->addWidget(group);
            v->addStretch(1);
            m_pages->addTab(page, title);
        } else {
            delete page;
        }
    };
    extraTab(m_tables.tab4, QStringLiteral("よく使う処理"), "DMenuTab4");
    extraTab(m_tables.tab9, QStringLiteral("コンバート"), "DMenuTab9");

    // Logo ("M070"), "M010" and 終了 below the tabs.
    auto *bottom = new QHBoxLayout;
    box->addLayout(bottom);
    bottom->addStretch(1);
    for (const QString &code : { QStringLiteral("M070"), QStringLiteral("M010") }) {
        // Looked up by code rather than taken from the tables, so these buttons do not depend on a
        // DirectMenu row; a missing or hidden action gives no button.
        const int index = dmenu::FindActionIndex(Described(), code);
        if (index < 0 || !m_actions.at(index)->isVisible())
            continue;
        TDMenuButton b;
        b.command = index + 1;
        b.caption = m_actions.at(index)->text();
        b.state = m_actions.at(index)->isEnabled() ? 1 : 2;
        bottom->addWidget(MakeButton(b, this));
    }
    TDMenuButton exitButton;
    exitButton.command = TDMenuTables::kExitCommand;
    exitButton.caption = QStringLiteral("終了");
    exitButton.state = 1;
    QToolButton *exit = MakeButton(exitButton, this);
    exit->setObjectName(QStringLiteral("DMenuExit"));
    exit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottom->addWidget(exit);

    // Open at the page of the daily functions.
    for (int i = 0; i < m_pages->count(); ++i) {
        // The validity test matters for page 0: a tab without the property also converts to 0 and
        // would otherwise match.
        if (m_pages->widget(i)->property("page").toInt() == m_tables.startPage
            && m_pages->widget(i)->property("page").isValid()) {
            m_pages->setCurrentIndex(i);
            break;
        }
    }
}

// Works from the "command" property of the focused widget. A widget without it yields 0, which
// fails the range test and leads to the menu's own topic, as does a function with no topic.
QString TDMenuFrm::HelpTopic() const
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) {
        const int command = focus->property("command").toInt();
        if (command >= 1 && command <= m_actions.size()) {
            const QString topic = helpwnd::TopicOf(m_actions.at(command - 1)->objectName());
            if (!topic.isEmpty())
                return topic;
        }
    }
    return QString::fromLatin1(helpwnd::kDirectMenuTopic);
}

void TDMenuFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TZelForm::FormKeyDown(key, shift);
    // The keypad modifier is not in this mask, so Enter on the numeric keypad still gets through
    // to the test below.
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    if (key == Qt::Key_F1) {
        key = 0;
        helpwnd::Open(HelpTopic());
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter presses the focused button, as Space does.
        auto *button = qobject_cast<QToolButton *>(QApplication::focusWidget());
        // The focus may be on a tool button this form did not make, so membership in m_buttons is
        // checked before clicking.
        if (button && m_buttons.contains(button)) {
            key = 0;
            button->click();
        }
    }
}

// A function can have several buttons, for instance on a page and in tab 9; the one created first
// is returned.
QToolButton *TDMenuFrm::ButtonOf(int command) const
{
    for (QToolButton *b : m_buttons) {
        if (b->property("command").toInt() == command)
            return b;
    }
    return nullptr;
}

// Posting instead of sending lets the click or close handler return before the main window acts.
// Without a main window the message is dropped.
void TDMenuFrm::PostToMain(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    if (const HWND main = win::MainForm())
        PostMessage(main, msg, wParam, lParam);
}

// The action pointer travels in a queued message, so the action must outlive this call. It is a
// child of the form, which closing merely hides.
void TDMenuFrm::actFunction_Execute(QAction *action) const
{
    PostToMain(WM_FUNCTION_EXECUTE, 0, reinterpret_cast<LPARAM>(action));
}

void TDMenuFrm::Command(int command)
{
    if (command == TDMenuTables::kExitCommand) {
        PostToMain(WM_CLOSE, 0, 0);
        return;
    }
    if (command < 1 || command > m_actions.size())
        return;
    // Command 1 is the first action, so command 3 reads index 2.
    QAction *action = m_actions.at(command - 1);
    if (action->isEnabled()) {
        actFunction_Execute(action);
        return;
    }
    // Not the user's function: the main window says whether the right or the connection is missing.
    TQcomConn conn;
    if (!conn.connection().isValid())
        return;
    // The count itself is not read. The query is a round trip that tells a dead connection (11)
    // from a missing right (10).
    QSqlQuery probe(conn.connection());
    if (!conn.isConnected() || !probe.exec(QStringLiteral("SELECT count(*) FROM SyoriMst")))
        PostToMain(WM_ACTIVATEAPP, 11, 0);
    else
        PostToMain(WM_ACTIVATEAPP, 10, reinterpret_cast<LPARAM>(action));
}

// Size and focus are set at the first showing; later ones keep what the user left.
void TDMenuFrm::FormShow()
{
    TZelForm::FormShow();
    if (m_initialised)
        return;
    m_initialised = true;
    // The stored size, when the window was in its normal state.
    TWndInfMgr *mgr = TWndInfMgr::Instance();
    STCHILDWND_POSINF rec;
    if (mgr->SearchChildWndInf(kPlacementCode, 0) == 1 && mgr->GetChildWndInf(&rec, 1) == 1
        && (rec.iWndState == 0 || rec.iWndState == 1) && rec.iWidth > 0 && rec.iHeight > 0) {
        QWidget *frame = parentWidget() ? parentWidget() : this;
        frame->resize(rec.iWidth, rec.iHeight);
    }
    // The first button takes the keys, with its focus frame shown.
    // (The style draws that frame once the window has seen a key move the
    // focus; a focus given before the window is active does not count as one.)
    if (QWidget *first = m_buttons.value(0)) {
        first->setFocus(Qt::TabFocusReason);
        first->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        first->update();
    }
}

// Measures the MDI frame when there is one, otherwise the form. For a minimised or maximised frame
// the geometry is not the normal one, so the rectangle kept in its "fdkNormalRect" property is
// used if valid.
void TDMenuFrm::SavePlacement()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : this;
    QRect r = frame->geometry();
    const QVariant normal = frame->property("fdkNormalRect");
    if ((frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) && normal.toRect().isValid())
        r = normal.toRect();
    STCHILDWND_POSINF rec;
    rec.iUserCd = m_userCode;
    rec.cSyoriCd = kPlacementCode;
    rec.iActive = sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub ? 1 : 0;
    rec.iLeft = r.left();
    rec.iTop = r.top();
    rec.iWidth = r.width();
    rec.iHeight = r.height();
    rec.iWndState = frame->isMaximized() ? 2 : 0; // a minimised direct menu is stored as normal
    TWndInfMgr::Instance()->SetChildWndInf(rec);
}

// Widens the form to its widest scrolling page, then caps it so that the frame fits the MDI area.
// With an area of 1000 x 700 and a frame 16 x 38 larger than the form, the cap is 984 x 662, and
// 1011 x 584 becomes 984 x 584.
QSize TDMenuFrm::sizeHint() const
{
    QSize size(kClientWidth, kClientHeight);
    for (const QScrollArea *view : findChildren<QScrollArea *>()) {
        if (view->widget())
            size.setWidth(qMax(size.width(), view->widget()->sizeHint().width() + 40));
    }
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        size = size.boundedTo(sub->mdiArea()->viewport()->size() - (sub->size() - this->size()));
    return size;
}

// With no stored record the frame goes to the top left, sized so that the form inside gets its
// standard client size. States 0 and 1 restore the stored rectangle, other values maximise.
void TDMenuFrm::RestorePlacement()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : this;
    TWndInfMgr *mgr = TWndInfMgr::Instance();
    STCHILDWND_POSINF rec;
    if (mgr->SearchChildWndInf(kPlacementCode, 0) != 1 || mgr->GetChildWndInf(&rec, 1) != 1) {
        frame->move(0, 0);
        frame->resize(QSize(kClientWidth, kClientHeight) + (frame->size() - size()));
    } else if (rec.iWndState == 0 || rec.iWndState == 1) {
        // The normal state comes first so that the rectangle applies to a normal window.
        frame->setWindowState(Qt::WindowNoState);
        frame->setGeometry(rec.iLeft, rec.iTop, rec.iWidth, rec.iHeight);
    } else {
        frame->setWindowState(Qt::WindowMaximized);
    }
}

void TDMenuFrm::closeEvent(QCloseEvent *event)
{
    // Closing hides the direct menu; it is kept for the next showing.
    event->ignore();
    // Taken before hiding, while the frame can still be the area's active window.
    SavePlacement();
    PostToMain(WM_FUNCTION_CLOSED, 0, LPARAM(win::HandleOf(this)));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->hide();
    else
        hide();
}
