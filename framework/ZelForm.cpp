/*
 * Moves the focus of a form by Tab, arrow keys and Enter, and runs the form itself, modal or not.
 * One KeyDispatcher on the application hands key events to the TZelFocusNav of the nearest form
 * above the receiver. HandleKeyPress settles the dialog keys first; KeyDown then calls the form's
 * handler and goes through a table of control classes. Moves inside containers follow FocusList,
 * while SelectNext walks a flat list of the whole form. TZelForm connects its handlers to its
 * navigator and remembers the last focused control, to return the focus when the form or its frame
 * is left holding it.
 */
#include "framework/ZelForm.h"

#include "platform/win/WinMessages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace
{

// Holds the navigator on the root widget of a form; its presence is what marks a widget as a form
// root.
const char kNavProperty[] = "zelNavigator";
// An explicit order outranks the computed one; -1 takes the control out of the navigation lists.
const char kTabOrderProperty[] = "TabOrder";
// When set, it overrides what the focus policy says about Tab.
const char kTabStopProperty[] = "TabStop";
// Set to true on a composite, it makes navigation treat it as one control and ignore its inner
// widgets.
const char kLeafProperty[] = "zelLeaf";

// Windows virtual keys of the cursor-key messages.
constexpr int kVkShift = 0x10;
constexpr int kVkUp = 0x26;
constexpr int kVkDown = 0x28;
constexpr int kVkF1 = 0x70;
constexpr int kVkF12 = 0x7B;

bool isLeafControl(const QWidget *w)
{
    // A leaf is where ControlChildren stops going down and what ControlOf climbs to. Many Qt
    // controls have inner widgets, such as the line edit of a spin box, that must not count as
    // controls.
    if (w->property(kLeafProperty).toBool())
        return true;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QTabBar *>(w) || qobject_cast<const QMdiArea *>(w)
        || qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QMenuBar *>(w);
}

bool isAnyOf(const QWidget *w, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        if (ClassNameIs(w, n))
            return true;
    }
    return false;
}

bool isRadio(const QWidget *w)
{
    return isAnyOf(w, { "TZelRadioButton", "TRadioButton" });
}

bool isChecked(const QWidget *w)
{
    const auto *b = qobject_cast<const QAbstractButton *>(w);
    return b && b->isChecked();
}

void setChecked(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setChecked(true);
}

bool droppedDown(const QWidget *w)
{
    const auto *c = qobject_cast<const QComboBox *>(w);
    // A control that is no QComboBox counts as closed.
    return c && c->view() && c->view()->isVisible();
}

bool isTab(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// Shift+Tab arrives as Backtab with Shift.
bool tabForward(int key, Qt::KeyboardModifiers shift)
{
    // Backtab goes back even without Shift, and Tab with Shift goes back as well.
    return key == Qt::Key_Tab && !(shift & Qt::ShiftModifier);
}

// Text widgets that would insert an Enter or Tab character.
bool insertsControlChars(const QWidget *w)
{
    // A read-only text widget types nothing, so its keys need not be held back.
    if (const auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return !p->isReadOnly();
    if (const auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

// The tab control Ctrl+Tab turns in a dialog: the control itself, the page
// control it lies on, else the first tab control beside it or beside one of
// its containers; null when there is none.
QWidget *tabControlOf(const TZelFocusNav *nav, QWidget *active)
{
    const auto isTabs = [](const QWidget *w) {
        return ClassNameIs(w, "TTabCtrlEx") || qobject_cast<const QTabWidget *>(w);
    };
    if (isTabs(active))
        return active;
    // Works outwards one container at a time, so a tab control beside the active control is found
    // before a page control farther out. Hidden or disabled neighbours are passed over.
    for (QWidget *c = nav->LogicalParent(active); c; c = nav->LogicalParent(c)) {
        if (qobject_cast<QTabWidget *>(c))
            return c;
        for (QWidget *e : nav->ControlChildren(c)) {
            if (isTabs(e) && e->isVisible() && e->isEnabled())
                return e;
        }
    }
    return nullptr;
}

// Hands every key event to the navigator of the form it belongs to, before
// the focused control sees it.
class KeyDispatcher : public QObject
{
public:
    using QObject::QObject;

    static void ensureInstalled()
    {
        // The filter belongs to the application and goes with it; the QPointer then turns null, so
        // a later application gets a new filter. Without an application nothing is installed, and
        // the next navigator tries again.
        static QPointer<KeyDispatcher> instance;
        if (instance || !QCoreApplication::instance())
            return;
        instance = new KeyDispatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(instance);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        // A context menu asked for by the mouse is left alone; just the keyboard form stands for
        // the menu key.
        const bool menuKey = t == QEvent::ContextMenu
            && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
        // An application filter sees the events of all objects, so the cheap type test comes
        // first.
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && !menuKey)
            return false;
        // Key events also pass through window objects that are no widgets, for which the cast
        // below would be invalid.
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        TZelFocusNav *nav = TZelFocusNav::NearestOf(w);
        if (!nav)
            return false;
        if (menuKey)
            return nav->HandleContextMenuKey(w);
        auto *key = static_cast<QKeyEvent *>(event);
        return t == QEvent::KeyPress ? nav->HandleKeyPress(w, key) : nav->HandleKeyRelease(w, key);
    }
};

} // namespace

QWidget *ZelFormOf(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    // A widget outside any form falls back to its window.
    if (TZelFocusNav *nav = TZelFocusNav::NearestOf(widget))
        return nav->Root();
    return widget->window();
}

// ---------------------------------------------------------------------------
// TZelFocusNav

TZelFocusNav::TZelFocusNav(QWidget *root)
    : QObject(root)
    , m_root(root)
{
    // Stored as a plain QObject pointer, the type that Of() asks the variant for.
    root->setProperty(kNavProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    KeyDispatcher::ensureInstalled();
}

TZelFocusNav::~TZelFocusNav()
{
    // The property is cleared just if it still names this navigator, so one set later on the same
    // root stays.
    if (m_root && Of(m_root) == this)
        m_root->setProperty(kNavProperty, QVariant());
}

TZelFocusNav *TZelFocusNav::Of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    const QVariant v = widget->property(kNavProperty);
    return v.isValid() ? qobject_cast<TZelFocusNav *>(v.value<QObject *>()) : nullptr;
}

TZelFocusNav *TZelFocusNav::NearestOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (TZelFocusNav *nav = Of(w))
            return nav;
        // The window is tested before the climb stops. A dialog without a navigator therefore does
        // not use that of the form that owns it.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool TZelFocusNav::IsOtherRoot(const QWidget *widget) const
{
    return widget != m_root && Of(widget) != nullptr;
}

QWidget *TZelFocusNav::LogicalParent(QWidget *control) const
{
    // Null at the root is what ends the climbs in the other methods.
    if (!control || control == m_root || control->isWindow())
        return nullptr;
    QWidget *p = control->parentWidget();
    if (!p)
        return nullptr;
    // A page of a QTabWidget belongs to the tab widget, not to its stack.
    if (qobject_cast<QStackedWidget *>(p)) {
        // In Qt a page is a child of the inner stack, which is a child of the tab widget; the
        // stack is skipped. LogicalParent and ControlChildren must agree on this, as siblings are
        // found by going up with one and down with the other.
        if (auto *tw = qobject_cast<QTabWidget *>(p->parentWidget())) {
            if (tw->indexOf(control) >= 0)
                return tw;
        }
    }
    // A control on the content widget of a scroll area belongs to the scroll area.
    if (QWidget *viewport = p->parentWidget()) {
        // The chain is scroll area, viewport, content, control; viewport and content are both
        // skipped.
        if (auto *sa = qobject_cast<QScrollArea *>(viewport->parentWidget())) {
            if (sa->widget() == p)
                return sa;
        }
    }
    return p;
}

QList<QWidget *> TZelFocusNav::ControlChildren(QWidget *container) const
{
    QList<QWidget *> out;
    // The root is listed even if it would count as a leaf. The inside of a nested form stays
    // closed, since its own navigator handles it.
    if (!container || (container != m_root && (isLeafControl(container) || IsOtherRoot(container))))
        return out;
    if (auto *tw = qobject_cast<QTabWidget *>(container)) {
        // Pages come in tab order, including those not shown now.
        for (int i = 0; i < tw->count(); ++i)
            out.append(tw->widget(i));
        return out;
    }
    // Called again on the content widget, so its own leaf and root tests apply.
    if (auto *sa = qobject_cast<QScrollArea *>(container))
        return sa->widget() ? ControlChildren(sa->widget()) : out;
    // Qt keeps this list in creation order, and raise() or lower() moves entries in it; controls
    // without an explicit tab order follow it.
    for (QObject *o : container->children()) {
        if (!o->isWidgetType())
            continue;
        auto *w = static_cast<QWidget *>(o);
        if (w->isWindow() || IsOtherRoot(w))
            continue;
        out.append(w);
    }
    return out;
}

QWidget *TZelFocusNav::ControlOf(QWidget *widget) const
{
    QWidget *control = widget;
    // The climb goes on after a hit, so the outermost leaf wins: the line edit in a spin box gives
    // the spin box. Without a leaf the widget stands for itself.
    for (QWidget *w = widget; w && w != m_root; w = w->parentWidget()) {
        // A window on the way up, such as a popup, means the widget is not part of the form's
        // surface.
        if (w->isWindow())
            return nullptr;
        if (isLeafControl(w))
            control = w;
        // The tab bar of a page control stands for the page control.
        if (qobject_cast<QTabBar *>(w)) {
            if (auto *tw = qobject_cast<QTabWidget *>(w->parentWidget()))
                control = tw;
        }
    }
    return control == m_root ? nullptr : control;
}

QWidget *TZelFocusNav::ActiveControl() const
{
    // While the window is inactive the application focus is elsewhere; the root's own focus widget
    // then tells where it will return.
    QWidget *fw = QApplication::focusWidget();
    if (!fw || !m_root->isAncestorOf(fw))
        fw = m_root->focusWidget();
    if (!fw || fw == m_root || !m_root->isAncestorOf(fw) || NearestOf(fw) != this)
        return nullptr; // no focus here, or it is in a nested form (an MDI child)
    return ControlOf(fw);
}

int TZelFocusNav::TabOrder(const QWidget *control) const
{
    if (!control)
        return -1;
    const QVariant v = control->property(kTabOrderProperty);
    if (v.isValid())
        return v.toInt();
    QWidget *parent = LogicalParent(const_cast<QWidget *>(control));
    if (!parent)
        return 0;
    // Without the property, the order is the count of earlier siblings that take part and have
    // none either. For a TLabel and edits A and B, in that sequence, A gets 0 and B gets 1.
    int order = 0;
    for (QWidget *w : ControlChildren(parent)) {
        if (w == control)
            return order;
        if (CanCheckFocusOrder(w) && !w->property(kTabOrderProperty).isValid())
            ++order;
    }
    // Not among the children of its parent; FocusList and FlatTabList leave out -1.
    return -1;
}

void TZelFocusNav::SetTabOrder(QWidget *control, int order)
{
    if (control)
        control->setProperty(kTabOrderProperty, order);
}

bool TZelFocusNav::TabStop(const QWidget *control)
{
    const QVariant v = control->property(kTabStopProperty);
    if (v.isValid())
        return v.toBool();
    // A scroll area can have a focus policy of its own but is just a container here.
    if (qobject_cast<const QScrollArea *>(control))
        return false;
    // StrongFocus contains the Tab bit and passes; ClickFocus does not.
    return (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool TZelFocusNav::OwnEnabled(const QWidget *control) const
{
    // Asks whether the control itself was disabled, leaving out a disabled container. CanFocus
    // tests the real state later.
    const QWidget *p = control->parentWidget();
    return p ? control->isEnabledTo(p) : control->isEnabled();
}

bool TZelFocusNav::CanFocus(const QWidget *control) const
{
    // isVisible() is false on a page that is not shown, so such a page must be turned to before
    // its controls are tested.
    return control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

bool TZelFocusNav::HasChildren(QWidget *control) const
{
    return !ControlChildren(control).isEmpty();
}

int TZelFocusNav::CanCheckFocusOrder(const QWidget *control) const
{
    // These take no part in the order and are not counted in the numbering of TabOrder.
    if (!control || ClassNameIs(control, "TLabel") || ClassNameIs(control, "TImage"))
        return 0;
    if (qobject_cast<const QMdiArea *>(control) || IsOtherRoot(control))
        return 0;
    return 1;
}

QList<QWidget *> TZelFocusNav::FocusList(QWidget *container) const
{
    struct Entry {
        int order;
        QWidget *w;
    };
    QList<Entry> entries;
    for (QWidget *c : ControlChildren(container)) {
        // Visibility is not tested here: hidden controls stay in the list and are turned down when
        // a target is looked for.
        if (!CanCheckFocusOrder(c))
            continue;
        const int order = TabOrder(c);
        if (order == -1 || !OwnEnabled(c))
            continue;
        // A container gets in without a tab stop because its contents may have one.
        // TZelRadioButton gets in regardless, since RadioKey steps through the buttons by their
        // place in this list.
        if (TabStop(c) || HasChildren(c) || ClassNameIs(c, "TZelRadioButton"))
            entries.append({ order, c });
    }
    // By tab order; equal orders and gaps keep the list order (never a hang).
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.order < b.order; });
    QList<QWidget *> list;
    list.reserve(entries.size());
    for (const Entry &e : entries)
        list.append(e.w);
    return list;
}

int TZelFocusNav::CtrlListMaker(QWidget *container, QList<QWidget *> *list, int *count) const
{
    // The result is 1 even with nothing to fill. A given list is replaced, not extended, and count
    // is optional.
    if (!list)
        return 1;
    *list = FocusList(container);
    if (count)
        *count = static_cast<int>(list->size());
    return 1;
}

int TZelFocusNav::GetCanFocusTopCtrl(QWidget *control, QWidget **found) const
{
    if (!control)
        return 0;
    // Searches depth first in tab order. A container with children is not a target itself, so it
    // fails if nothing inside can take the focus; a TTGrid is judged as one control.
    if (HasChildren(control) && !ClassNameIs(control, "TTGrid")) {
        for (QWidget *e : FocusList(control)) {
            if (GetCanFocusTopCtrl(e, found))
                return 1;
        }
        return 0;
    }
    // found is written on success alone, so callers must set it beforehand or test the result.
    if (CanFocus(control) && TabStop(control)) {
        if (found)
            *found = control;
        return 1;
    }
    return 0;
}

int TZelFocusNav::GetCanFocusLastCtrl(QWidget *control, QWidget **found) const
{
    if (!control)
        return 0;
    // The same search from the back, so that moving backwards enters a container at its end.
    if (HasChildren(control)) {
        const QList<QWidget *> list = FocusList(control);
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (GetCanFocusLastCtrl(*it, found))
                return 1;
        }
        return 0;
    }
    if (CanFocus(control) && TabStop(control)) {
        if (found)
            *found = control;
        return 1;
    }
    return 0;
}

void TZelFocusNav::FocusTarget(QWidget *target, bool forward)
{
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (!isRadio(target)) {
        target->setFocus(reason);
        return;
    }
    // Moving into a radio group must not change its choice.
    QWidget *checked = nullptr;
    // The checked button is looked up before the focus moves and checked again afterwards; the
    // other order would read a choice that the move may have changed.
    for (QWidget *w : ControlChildren(LogicalParent(target))) {
        if (ClassNameIs(w, "TZelRadioButton") && TabOrder(w) != -1 && OwnEnabled(w) && isChecked(w)) {
            checked = w;
            break;
        }
    }
    target->setFocus(reason);
    if (checked)
        setChecked(checked);
}

void TZelFocusNav::SetNextFocus(QWidget *control, int direction, int leaveContainer)
{
    if (!control)
        return;
    QWidget *parent = LogicalParent(control);
    // At the root there is nothing to leave to. SelectNext does not find the root in its list and
    // so starts at the first or last control, which makes the focus wrap round the form.
    if (!parent) {
        SelectNext(control, direction != 0);
        return;
    }
    const QList<QWidget *> list = FocusList(parent);
    // A control outside the list, for example a disabled one, has no neighbours, and the focus
    // stays.
    const int start = static_cast<int>(list.indexOf(control));
    if (start < 0)
        return;
    const int n = static_cast<int>(list.size());
    // True when the control lies directly on a page, whose logical parent is the tab widget.
    // Running off the end then turns the page instead of leaving the tab widget.
    auto *pages = qobject_cast<QTabWidget *>(LogicalParent(parent));
    const bool onSheet = pages && pages->indexOf(parent) >= 0;
    const bool forward = direction == 1;

    int i = start;
    for (;;) {
        i += forward ? 1 : -1;
        if (i >= n || i < 0) {
            if (onSheet && leaveContainer == 1) {
                ChangeActivePage(pages, forward ? 1 : -1);
                return;
            }
            if (leaveContainer == 1) {
                // Goes on from the container as if it were the control, one level further out.
                SetNextFocus(parent, direction, leaveContainer);
                return;
            }
            // Staying inside, the walk wraps: with 4 entries, going forward from index 3 gives 4
            // and then 0.
            i = forward ? 0 : n - 1;
        }
        if (i == start)
            return; // came round: the control keeps the focus
        QWidget *target = nullptr;
        // The entry may be a container; it is entered from the side the focus comes from.
        const int ok = forward ? GetCanFocusTopCtrl(list[i], &target) : GetCanFocusLastCtrl(list[i], &target);
        if (ok) {
            FocusTarget(target, forward);
            return;
        }
    }
}

void TZelFocusNav::ChangeActivePage(QTabWidget *pages, int step)
{
    if (!pages || (step != 1 && step != -1) || pages->count() == 0)
        return;
    const int start = pages->currentIndex();
    const int n = pages->count();
    auto nextVisible = [&](int from) {
        // With no current page the start is chosen so that one step lands on the first page going
        // forward or the last going back.
        int i = from < 0 ? (step == 1 ? n - 1 : 0) : from;
        for (int k = 0; k < n; ++k) {
            // Adding n keeps the remainder from being negative: with 3 pages, 0 - 1 + 3 gives 2.
            // The loop over k ends the search when all tabs are hidden.
            i = (i + step + n) % n;
            if (pages->isTabVisible(i))
                return i;
        }
        return -1;
    };
    int idx = start;
    // With pages 0, 1 and 2 visible and 0 current, going forward tries 1, 2 and finally 0 again.
    for (int round = 0; round < n; ++round) {
        idx = nextVisible(idx);
        if (idx < 0)
            break;
        QWidget *page = pages->widget(idx);
        if (!HasChildren(page))
            continue;
        for (QWidget *e : FocusList(page)) {
            // The page is turned before the test, because CanFocus turns down controls on a page
            // that is not shown.
            pages->setCurrentIndex(idx);
            QWidget *target = nullptr;
            if (!GetCanFocusTopCtrl(e, &target))
                continue;
            // A radio group is entered at its checked button, not at the first one.
            if (ClassNameIs(target, "TZelRadioButton"))
                SetFocusNowSelect(LogicalParent(target));
            else
                target->setFocus(step == 1 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
    // No page holds a focusable control: the page and the focus stay.
    pages->setCurrentIndex(start);
}

void TZelFocusNav::SetFocusNowSelect(QWidget *group)
{
    const QList<QWidget *> list = FocusList(group);
    for (QWidget *e : list) {
        if (isRadio(e) && TabOrder(e) != -1 && isChecked(e)) {
            e->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // Without a checked button the first entry gets the focus, whatever its class.
    if (!list.isEmpty())
        list.first()->setFocus(Qt::TabFocusReason);
}

void TZelFocusNav::FlatTabList(QWidget *container, QList<QWidget *> *out) const
{
    struct Entry {
        int order;
        QWidget *w;
    };
    QList<Entry> entries;
    for (QWidget *c : ControlChildren(container)) {
        if (!CanCheckFocusOrder(c))
            continue;
        const int order = TabOrder(c);
        if (order != -1)
            entries.append({ order, c });
    }
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.order < b.order; });
    // A container comes just before its contents. Disabled, hidden and non-stop controls are
    // listed too; FindNextControl sorts them out.
    for (const Entry &e : entries) {
        out->append(e.w);
        FlatTabList(e.w, out);
    }
}

QWidget *TZelFocusNav::FindNextControl(
    QWidget *container, QWidget *current, bool forward, bool checkTabStop, bool checkParent) const
{
    QList<QWidget *> list;
    FlatTabList(container, &list);
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return nullptr;
    // For a control not in the list, the start makes the first step land on an end: with 5
    // entries, forward goes from 4 to 0 and back from 0 to 4.
    int start = static_cast<int>(list.indexOf(current));
    if (start < 0)
        start = forward ? n - 1 : 0;
    int i = start;
    do {
        if (forward) {
            if (++i == n)
                i = 0;
        } else {
            if (i == 0)
                i = n;
            --i;
        }
        QWidget *c = list[i];
        // checkParent limits the search to direct children of the container. The start is tested
        // last, so a control that is the one usable choice is returned itself.
        if (CanFocus(c) && (!checkTabStop || TabStop(c)) && (!checkParent || LogicalParent(c) == container))
            return c;
    } while (i != start);
    return nullptr;
}

void TZelFocusNav::SelectNext(QWidget *current, bool forward)
{
    if (QWidget *next = FindNextControl(m_root, current, forward, true, false))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TZelFocusNav::SetPopupMenu(QMenu *menu)
{
    m_popup = menu;
}

QMenu *TZelFocusNav::PopupMenu() const
{
    return m_popup;
}

// ---------------------------------------------------------------------------
// Keys

bool TZelFocusNav::DialogKey(QWidget *active, int key, Qt::KeyboardModifiers shift)
{
    if (isTab(key)) {
        SelectNext(active, tabForward(key, shift));
        return true;
    }
    if (isEnterKey(key))
        return false; // the control's own default action
    // Arrows: the next or previous sibling, TabStop or not.
    QWidget *parent = LogicalParent(active);
    // The arrow is used up even where no move is possible, so the control does not get a key it
    // did not want.
    if (!parent)
        return true;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    // Tab stops are not asked for here, but the search stays among the siblings.
    if (QWidget *next = FindNextControl(parent, active, forward, false, true))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TZelFocusNav::RadioKey(QWidget *active, int key)
{
    QWidget *group = LogicalParent(active);
    if (!group)
        return;
    // Positions in this list decide the steps: in A, B, C, Up on B goes to A, and Down on C leaves
    // the group.
    const QList<QWidget *> list = FocusList(group);
    const int pos = static_cast<int>(list.indexOf(active));
    QWidget *checked = nullptr;
    for (QWidget *e : list) {
        if (ClassNameIs(e, "TZelRadioButton") && isChecked(e)) {
            checked = e;
            break;
        }
    }
    // Enter accepts the focused button and goes on to what follows the group. It needs no
    // position, so it is handled before that test.
    if (isEnterKey(key)) {
        setChecked(active);
        SetNextFocus(group, 1, 1);
        return;
    }
    if (pos < 0)
        return;
    if (key == Qt::Key_Up) {
        if (pos == 0) {
            SetNextFocus(group, 0, 1);
            return;
        }
        list[pos - 1]->setFocus(Qt::BacktabFocusReason);
    } else {
        if (pos == list.size() - 1) {
            SetNextFocus(group, 1, 1);
            return;
        }
        list[pos + 1]->setFocus(Qt::TabFocusReason);
    }
    // Put back after the focus has moved, so the arrows wander through the group without altering
    // the choice.
    if (checked)
        setChecked(checked);
}

// The form's KeyDown: the form's own handler, then the navigation table.
// True when the key is cleared (the control does not see it).
bool TZelFocusNav::KeyDown(QWidget *active, int &key, Qt::KeyboardModifiers shift)
{
    // The handler gets the key by reference: 0 ends the handling, and another code is what the
    // table below then works with.
    if (onKeyDown) {
        onKeyDown(key, shift);
        if (key == 0)
            return true;
    }
    // The form's handler runs even with no active control; the table needs one.
    if (!active)
        return false;

    const bool sh = shift & Qt::ShiftModifier;
    const bool alt = shift & Qt::AltModifier;
    const bool ctrl = shift & Qt::ControlModifier;

    // Tab gets here for these classes because HandleKeyPress keeps it from DialogKey. The second
    // test covers Backtab as well as Tab with Shift.
    if (isAnyOf(active, { "TLEdit", "TREdit", "TNumEdit" }) && isTab(key)) {
        if (key == Qt::Key_Tab && !sh && !alt && !ctrl) {
            NextControl(active);
            return true;
        }
        if (sh && !alt && !ctrl) {
            PrevControl(active);
            return true;
        }
    }
    if (ClassNameIs(active, "TPageControl")) {
        if (isEnterKey(key)) {
            // The cast is not checked, so a control that goes by this class name must be a
            // QTabWidget.
            auto *pages = static_cast<QTabWidget *>(active);
            QWidget *target = nullptr;
            if (pages->currentWidget() && GetCanFocusTopCtrl(pages->currentWidget(), &target)) {
                if (ClassNameIs(target, "TZelRadioButton"))
                    SetFocusNowSelect(LogicalParent(target));
                else
                    target->setFocus(Qt::TabFocusReason);
            }
        }
        // Ends the table for a page control whatever the key; the rules for every control below
        // are not reached.
        return false;
    }
    if (isAnyOf(active, { "TZelButton", "TZelBitBtn", "TTabCtrlEx" })) {
        if (key == Qt::Key_Up) {
            PrevControl(active);
            return true;
        }
        // Enter moves on from a TZelBitBtn alone; on the other two it passes through, so that a
        // button can act on it.
        if (key == Qt::Key_Down || (isEnterKey(key) && ClassNameIs(active, "TZelBitBtn"))) {
            NextControl(active);
            return true;
        }
    }
    if (isAnyOf(active, { "TEdit", "TLEdit", "TREdit", "TNumEdit", "TDTPickerEx" })) {
        if (key == Qt::Key_Up) {
            PrevControl(active);
            // False after the move: the key still goes to the control that had the focus when it
            // was pressed. The same holds for the check boxes below.
            return false;
        }
        if (key == Qt::Key_Down || isEnterKey(key)) {
            NextControl(active);
            return false;
        }
    }
    if (isAnyOf(active, { "TCheckBox", "TZelCheckBox" })) {
        if (key == Qt::Key_Up) {
            PrevControl(active);
            return false;
        }
        if (key == Qt::Key_Down || isEnterKey(key)) {
            NextControl(active);
            return false;
        }
    }
    if (isAnyOf(active, { "TComboBox", "TZelComboBox", "TZelEditCmbBox" })) {
        // An open list needs the arrows and Enter for itself.
        if (droppedDown(active))
            return false;
        if (key == Qt::Key_Up) {
            PrevControl(active);
            return true;
        }
        if (key == Qt::Key_Down && alt)
            return false; // the list opens
        if (key == Qt::Key_Down || isEnterKey(key)) {
            NextControl(active);
            return true;
        }
    }
    if (ClassNameIs(active, "TListBox")) {
        // Left and Right leave the list box, because Up and Down move its selection.
        if (key == Qt::Key_Left) {
            PrevControl(active);
            return true;
        }
        if (key == Qt::Key_Right || isEnterKey(key)) {
            NextControl(active);
            return true;
        }
    }
    if (ClassNameIs(active, "TZelRadioButton")
        && (key == Qt::Key_Up || key == Qt::Key_Down || isEnterKey(key))) {
        RadioKey(active, key);
        return false;
    }

    // For every control.
    // In a dialog (a form that is a window of its own) Ctrl+Tab and
    // Ctrl+Shift+Tab turn the page of its tab control; in a function window
    // they go on to the main window, which shows the next window.
    if (ctrl && !alt && isTab(key) && m_root->isWindow()) {
        QWidget *tabs = tabControlOf(this, active);
        if (!tabs)
            return false;
        const bool forward = tabForward(key, shift);
        if (auto *pages = qobject_cast<QTabWidget *>(tabs)) {
            ChangeActivePage(pages, forward ? 1 : -1);
        } else {
            // The tab control turns its page on Ctrl+Page Down / Up.
            QKeyEvent turn(
                QEvent::KeyPress, forward ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier);
            // Sent, not posted, so the page has already turned when the focus is looked at below.
            QCoreApplication::sendEvent(tabs, &turn);
            // A control hidden with its page leaves the focus with the tab control.
            const QWidget *now = QApplication::focusWidget();
            if (!now || !now->isVisible() || now->window() != m_root->window())
                tabs->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    if (ctrl && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        // Looks for the nearest scroll box around the control; outside one these keys pass
        // through.
        QWidget *box = LogicalParent(active);
        while (box && !ClassNameIs(box, "TScrollBox"))
            box = LogicalParent(box);
        if (!box)
            return false;
        // The first tab or page control in focus order decides; a page control leaves the key to
        // the active control.
        for (QWidget *e : FocusList(box)) {
            if (ClassNameIs(e, "TPageControl"))
                return false;
            if (ClassNameIs(e, "TTabCtrlEx")) {
                if (e == active)
                    return false; // the tab control turns the page itself
                // The focus must move first, since HandleKeyPress ignores a key whose receiver
                // does not hold it. The posted key then comes back here with the tab control
                // active and passes through to it.
                e->setFocus(Qt::OtherFocusReason);
                QCoreApplication::postEvent(e, new QKeyEvent(QEvent::KeyPress, key, shift));
                QCoreApplication::postEvent(e, new QKeyEvent(QEvent::KeyRelease, key, shift));
                return true;
            }
        }
        return false;
    }
    if (key == Qt::Key_Menu && m_popup && !ClassNameIs(active, "TTGrid")) {
        const QString name = active->objectName();
        // Matches "Detail" at the start or from the sixth character: "DetailList" and
        // "PanelDetail1" are both left out.
        if (name.startsWith(QLatin1String("Detail")) || name.mid(5, 6) == QLatin1String("Detail"))
            return false;
        // Halfway across and three quarters down: a control of 200 by 40 opens the menu at (100,
        // 30) from its corner.
        const QPoint at = active->mapToGlobal(QPoint(active->width() / 2, active->height() * 3 / 4));
        m_popup->popup(at);
        return true;
    }
    return false;
}

bool TZelFocusNav::HandleKeyPress(QWidget *receiver, QKeyEvent *event)
{
    // Noted before the focus test, so it does not depend on the form handling the key. Repeats of
    // a held key are skipped.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(true);
    // Act once, where the key arrives, not again while it travels up the parents.
    QWidget *fw = QApplication::focusWidget();
    // Without an application focus, the focus widget of the receiver's window stands in.
    if (!fw)
        fw = receiver->window()->focusWidget();
    if (receiver != fw)
        return false;

    QWidget *active = ControlOf(receiver);
    int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers() & kShiftMask;

    // Dialog keys that the control does not claim never reach the form's KeyDown.
    if (active) {
        // A control that implements TZelSpecialKeys answers for itself; the others are judged by
        // class name, or as a view that uses Tab to move among its cells.
        const auto *claim = dynamic_cast<const TZelSpecialKeys *>(active);
        if (isTab(key) && !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
            bool wanted;
            if (claim) {
                wanted = claim->WantSpecialKey(key);
            } else {
                const auto *view = qobject_cast<const QAbstractItemView *>(active);
                wanted = isAnyOf(active, { "TLEdit", "TREdit", "TNumEdit" })
                    || (view && view->tabKeyNavigation());
            }
            if (!wanted)
                return DialogKey(active, key, shift);
        } else if (claim) {
            // Arrows and Enter count as dialog keys just for controls that can claim them; for
            // others the table in KeyDown decides. With Alt, arrows are left out, so Alt+Down can
            // still open a list.
            const bool dialogKey
                = ((key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
                      && !(shift & Qt::AltModifier))
                || (isEnterKey(key) && shift == Qt::NoModifier);
            if (dialogKey && !claim->WantSpecialKey(key))
                return DialogKey(active, key, shift);
        }
    }

    // Read before KeyDown, whose handler may change key. Resetting the mark with every press keeps
    // an old one from swallowing a later menu event.
    const bool menuKey = key == Qt::Key_Menu;
    m_menuKeyTaken = false;
    if (KeyDown(active, key, shift)) {
        m_menuKeyTaken = menuKey;
        return true;
    }

    // KeyPress: no Enter or Tab character reaches a control of the form.
    const QString text = event->text();
    // Held back just where the character would be typed in; a button still gets its Enter.
    if (isEnterKey(key) || isTab(key) || text == QLatin1String("\r") || text == QLatin1String("\t"))
        return active && insertsControlChars(active) && !droppedDown(active);
    if (text.isEmpty() || !onKeyPress)
        return false;
    QChar ch = text.at(0);
    // The handler can drop the character by setting it to null; any other value lets the event go
    // on as it was.
    onKeyPress(ch);
    return ch.isNull();
}

bool TZelFocusNav::HandleContextMenuKey(QWidget *receiver)
{
    if (m_menuKeyTaken) {
        // Used once: the mark belongs to the context menu event that follows the key press.
        m_menuKeyTaken = false;
        return true; // the key press opened the form's menu already
    }
    QWidget *fw = QApplication::focusWidget();
    if (!fw)
        fw = receiver->window()->focusWidget();
    if (receiver != fw)
        return false;
    // Before its key press: the form's menu key now (its menu then takes the key).
    int key = Qt::Key_Menu;
    // Goes the same way as the key press, so the form's handler sees the menu key too.
    return KeyDown(ControlOf(receiver), key, Qt::NoModifier);
}

bool TZelFocusNav::HandleKeyRelease(QWidget *receiver, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(false);
    QWidget *fw = QApplication::focusWidget();
    if (!fw)
        fw = receiver->window()->focusWidget();
    if (receiver != fw || !onKeyUp)
        return false;
    int key = event->key();
    onKeyUp(key, event->modifiers() & kShiftMask);
    // As with the press, a handler that sets the key to 0 keeps it from the control.
    return key == 0;
}

void TZelFocusNav::CursorKeyDown(int vk)
{
    QWidget *active = ActiveControl();
    // Acts for these two classes alone; with any other active control the message has no effect.
    if (!active || !isAnyOf(active, { "TDTPickerEx", "TTabCtrlEx" }))
        return;
    if (vk == kVkUp) {
        SetNextFocus(active, 0, 1);
        return;
    }
    if (vk == kVkDown) {
        SetNextFocus(active, 1, 1);
        return;
    }
    if (vk != kVkShift && (vk < kVkF1 || vk > kVkF12))
        return;
    // Both key sets number the function keys without gaps: 0x72 is 2 above F1 and gives
    // Qt::Key_F3.
    int key = vk == kVkShift ? int(Qt::Key_Shift) : int(Qt::Key_F1) + (vk - kVkF1);
    if (onKeyDown)
        onKeyDown(key, QGuiApplication::queryKeyboardModifiers() & kShiftMask);
}

void TZelFocusNav::CursorKeyUp(int vk)
{
    QWidget *active = ActiveControl();
    // Of the releases just Shift is passed on; the moves were already made on the press.
    if (!active || !isAnyOf(active, { "TDTPickerEx", "TTabCtrlEx" }) || vk != kVkShift)
        return;
    int key = Qt::Key_Shift;
    if (onKeyUp)
        onKeyUp(key, QGuiApplication::queryKeyboardModifiers() & kShiftMask);
}

// ---------------------------------------------------------------------------
// TZelForm

Qt::WindowFlags DialogFrame(Qt::WindowFlags flags)
{
    // The frame has no minimise or maximise box. From the given flags just "stays on top"
    // survives.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | (flags & Qt::WindowStaysOnTopHint);
}

namespace
{

Qt::WindowFlags frameOf(Qt::WindowFlags flags)
{
    // The type has to be compared under the mask, since Qt::Dialog shares a bit with Qt::Window. A
    // caller that set CustomizeWindowHint has chosen its own frame and keeps it.
    if ((flags & Qt::WindowType_Mask) == Qt::Dialog && !(flags & Qt::CustomizeWindowHint))
        return DialogFrame(flags);
    return flags;
}

} // namespace

TZelForm::TZelForm(QWidget *owner, Qt::WindowFlags flags)
    : QWidget(owner, frameOf(flags))
    , m_nav(new TZelFocusNav(this))
{
    // The navigator calls back into the form through these, passing the key by reference, so a
    // form handler can clear it.
    m_nav->onKeyDown = [this](int &key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
    m_nav->onKeyPress = [this](QChar &key) { FormKeyPress(key); };
    m_nav->onKeyUp = [this](int &key, Qt::KeyboardModifiers shift) { FormKeyUp(key, shift); };
    m_focusChanged = connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FocusChanged(now); });
}

TZelForm::~TZelForm()
{
    // Without this, focus changes while the base class is torn down could still reach FocusChanged
    // after the form's own members are gone.
    disconnect(m_focusChanged);
    // Lets a ShowModal that is still running return; it sees that the form is gone and touches no
    // member.
    if (m_modalLoop)
        m_modalLoop->quit();
}

void TZelForm::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_CURSORKEY_DOWN:
        CursorKeyDown(static_cast<int>(Message.WParam));
        Message.Result = 0;
        break;
    case WM_CURSORKEY_UP:
        CursorKeyUp(static_cast<int>(Message.WParam));
        Message.Result = 0;
        break;
    default:
        DefWindowProc(win::HandleOf(this), Message);
        break;
    }
}

int TZelForm::ShowModal()
{
    // A second call while the form is modal returns at once and leaves the running loop alone.
    if (m_modalLoop)
        return mrNone;
    m_modalResult = mrNone;
    // Flags and modality are set while hidden: setWindowFlags hides a visible window, and modality
    // takes effect when the window is shown.
    if (!isVisible()) {
        // Shown modally, a window is a dialog and has a dialog's frame.
        if (isWindow() && (windowFlags() & Qt::WindowType_Mask) == Qt::Window)
            setWindowFlags(DialogFrame(windowFlags()));
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    // A handler may delete the form while the loop runs; after that no member may be used.
    QPointer<TZelForm> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return mrCancel;
    // The loop is a local object, so the pointer must not outlive it.
    m_modalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    // A form closed without a result, by its close box for example, counts as cancelled.
    return m_modalResult != mrNone ? m_modalResult : mrCancel;
}

void TZelForm::SetModalResult(int result)
{
    // Stored before close(), because closing hides the form, hideEvent then quits the loop, and
    // ShowModal reads the result.
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        close();
}

QMainWindow *TZelForm::MainWindowPart()
{
    if (!m_mainPart) {
        // QMainWindow makes itself a window; here it is a child filling the form.
        m_mainPart = new QMainWindow(this);
        m_mainPart->setWindowFlags(Qt::Widget);
        // The layout takes over the whole form, so a form that uses this part must not have
        // another layout of its own.
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(m_mainPart);
        m_mainPart->show();
    }
    return m_mainPart;
}

void TZelForm::Ctrl_Enter(QObject *) { }

void TZelForm::Ctrl_Exit(QObject *) { }

void TZelForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(key, shift);
}

void TZelForm::FormKeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(key);
}

void TZelForm::FormKeyUp(int &key, Qt::KeyboardModifiers shift)
{
    if (OnKeyUp)
        OnKeyUp(key, shift);
}

void TZelForm::FormShow()
{
    if (OnShow)
        OnShow();
}

bool TZelForm::focusNextPrevChild(bool next)
{
    // Replaces Qt's own Tab chain with the form's order. With no active control the form itself is
    // passed, which is not in the list, so the search starts at an end.
    QWidget *current = m_nav->ActiveControl();
    m_nav->SelectNext(current ? current : this, next);
    return true;
}

void TZelForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window returns, and are
    // no new showing of the form.
    if (!event->spontaneous())
        FormShow();
}

void TZelForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding by code or by close() ends the modal loop; minimising does not.
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->quit();
}

void TZelForm::FocusChanged(QWidget *now)
{
    // Losing the focus to nothing or to another window leaves m_lastFocus as it was, which is what
    // RestoreFocus relies on. Controls of a nested form are left to that form.
    if (!now || now == this || !isAncestorOf(now) || TZelFocusNav::NearestOf(now) != m_nav)
        return;
    m_lastFocus = now;
}

void TZelForm::RestoreFocus()
{
    if (!isVisible() || !isEnabled())
        return;
    QWidget *focus = QApplication::focusWidget();
    // A control inside that already holds the focus keeps it.
    if (focus && focus != this && isAncestorOf(focus))
        return;
    // Tested again at the time of use, since the remembered control may have been hidden, disabled
    // or moved to another form since.
    auto usable = [this](QWidget *w) {
        return w && w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled()
            && w->focusPolicy() != Qt::NoFocus && TZelFocusNav::NearestOf(w) == m_nav;
    };
    // The control last used; else the one the form gave the focus to while
    // its window was not active; else the first control.
    QWidget *target = m_lastFocus;
    if (!usable(target))
        target = focusWidget();
    // After a failed search target may still hold the unusable candidate, so it is cleared.
    if (!usable(target) && GetCanFocusTopCtrl(this, &target) != 1)
        target = nullptr;
    if (target)
        target->setFocus(Qt::ActiveWindowFocusReason);
}

void TZelForm::RestoreLostFocus()
{
    // Only when the focus went to the frame or the form itself, or nowhere
    // in the active window: never away from a control that holds it.
    QWidget *focus = QApplication::focusWidget();
    // Two cases in one test: with a focus widget, go on just if it is the form or its frame; with
    // none, just if the form's window is the active one.
    if (focus ? focus != this && focus != m_frame : QApplication::activeWindow() != window())
        return;
    RestoreFocus();
}

void TZelForm::WatchFrame()
{
    // Null if the parent is no MDI sub window; the filter then comes off the old frame and none is
    // installed.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (frame == m_frame)
        return;
    if (m_frame)
        m_frame->removeEventFilter(this);
    m_frame = frame;
    if (m_frame)
        m_frame->installEventFilter(this);
}

bool TZelForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The event comes after the new parent is in place, so parentWidget() already gives the
        // new frame.
        WatchFrame();
        break;
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        // Goes through PostCall and not straight away, because the focus change behind this event
        // may still be under way.
        win::PostCall(this, [this] { RestoreLostFocus(); });
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TZelForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame) {
        const QEvent::Type t = event->type();
        // A click on the frame, its title or maximise box, or an activation
        // through the window menu leaves the focus on the frame.
        if (t == QEvent::FocusIn || t == QEvent::WindowStateChange || t == QEvent::WindowActivate)
            win::PostCall(this, [this] { RestoreLostFocus(); });
    }
    return QWidget::eventFilter(watched, event);
}
