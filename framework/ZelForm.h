#pragma once
// TZelForm: the base of every window (main window, direct menu, splash,
// function windows, dialogs), and TZelFocusNav, the keyboard handling they
// share.
//
// Keyboard conventions: Enter and the Up and Down keys move the focus like Tab
// and Shift+Tab in the program's own focus order (the tab order of each
// container, walked container by container, crossing into and out of panels,
// group boxes and the pages of page controls); radio groups are walked by the
// arrow keys without changing the checked button; Ctrl+Page Up/Down reach the
// tab control of an enclosing scroll box; the context-menu key opens the
// form's pop-up menu under the focused control. Which rule applies is decided
// by the exact class name of the focused control (ClassNameIs).
//
// Why a separate navigator: the form sees every key before the focused
// control. TZelFocusNav does that for one root widget (through one
// application-wide event filter that hands each key to the navigator of the
// nearest root above the focused widget), so any widget can carry it. TZelForm
// is a QWidget that installs one on itself; as a top-level window it is an
// ordinary window (also when created with an owner), inside a QMdiArea an MDI
// child, and ShowModal makes it a modal dialog. A main window derives from
// TZelForm and puts its menu bar, tool bars, status bar and MDI area into
// MainWindowPart(), a QMainWindow embedded to fill the form. A window that must
// be a QMainWindow itself can instead create `new TZelFocusNav(this)` and gets
// the same handling (Tab in controls that do not claim it then follows the
// form's order too, because the navigator handles it).
//
// Model of the control tree. A container's controls are its child widgets,
// except: the pages of a QTabWidget (TPageControl) are its controls; the
// controls on the content widget of a QScrollArea (TScrollBox) are the scroll
// area's; the inner widgets of leaf controls (buttons, combo boxes, line
// edits, spin boxes, item views, text edits, tab bars, and any widget with the
// property "zelLeaf" set) are not controls; other windows, QMdiArea and nested
// forms are not part of a form. A control's tab order is the property
// "TabOrder" when set (SetTabOrder), else its position among its siblings; -1
// keeps it out of every focus order. TabStop is the Tab bit of the focus policy
// (the property "TabStop" overrides it; a QScrollArea has none by default).
//
// Coming to the front: a form remembers the control that last held the focus;
// when its window or MDI sub-window is activated and the focus lands on the
// frame, the form itself or nowhere in it (a click on the frame or its
// maximise box, the window menu, the tool bar, Esc to the direct menu and
// back), that control gets the focus again, else the form's first control.

#include "framework/ZelCommon.h"
#include "platform/win/WinMessages.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QEventLoop;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QTabWidget;

// A dialog's frame: title and close box, never minimise or maximise boxes
// (window managers give them to a dialog that does not say otherwise); keeps
// the stays-on-top hint of the flags.
Qt::WindowFlags DialogFrame(Qt::WindowFlags flags = {});

class TZelFocusNav : public QObject
{
    Q_OBJECT

public:
    // Installs the navigation on root (which owns the navigator).
    explicit TZelFocusNav(QWidget *root);
    ~TZelFocusNav() override;

    QWidget *Root() const { return m_root; }
    // The navigator installed on exactly this widget, or null.
    static TZelFocusNav *Of(const QWidget *widget);
    // The navigator of the form a widget belongs to (nearest root within its window), or null.
    static TZelFocusNav *NearestOf(const QWidget *widget);

    // Tab order of a control (see the header comment) and setting it.
    int TabOrder(const QWidget *control) const;
    static void SetTabOrder(QWidget *control, int order);
    static bool TabStop(const QWidget *control);

    // 1 unless the control is null, a label or image, or not part of this form.
    int CanCheckFocusOrder(const QWidget *control) const;
    // The focus-order list of the container: its enabled controls that take the
    // Tab key, hold controls of their own or are radio buttons, by tab order.
    int CtrlListMaker(QWidget *container, QList<QWidget *> *list, int *count) const;
    // 1 and the first / last focusable control at or below control, else 0.
    [[nodiscard]] int GetCanFocusTopCtrl(QWidget *control, QWidget **found) const;
    [[nodiscard]] int GetCanFocusLastCtrl(QWidget *control, QWidget **found) const;
    // Moves the focus from control to the next (direction 1) or previous
    // control; leaveContainer 1 continues outside the container, any other
    // value goes round the container.
    void SetNextFocus(QWidget *control, int direction, int leaveContainer);
    // Shows the next (1) or previous (-1) page that has a focusable control and focuses its first one.
    void ChangeActivePage(QTabWidget *pages, int step);
    // Focuses the checked radio button of the group, else the group's first entry.
    void SetFocusNowSelect(QWidget *group);
    // Focuses the next or previous control of the whole form, wrapping round.
    void SelectNext(QWidget *current, bool forward);

    // The control that holds the focus in this form (mapped from inner widgets), or null.
    QWidget *ActiveControl() const;
    // The control an inner widget belongs to.
    QWidget *ControlOf(QWidget *widget) const;
    // The container a control belongs to in the control tree (null for the root).
    QWidget *LogicalParent(QWidget *control) const;
    // The controls of a container in the control tree, in list order.
    QList<QWidget *> ControlChildren(QWidget *container) const;

    // The cursor-key messages: acted on only while the active control is a
    // TDTPickerEx or TTabCtrlEx. vk is a Windows virtual-key code.
    void CursorKeyDown(int vk);
    void CursorKeyUp(int vk);

    void SetPopupMenu(QMenu *menu);
    QMenu *PopupMenu() const;

    // The form's own key events (OnKeyDown, OnKeyPress, OnKeyUp); a handler
    // that sets the key to 0 clears it, which suppresses all further handling.
    std::function<void(int &key, Qt::KeyboardModifiers shift)> onKeyDown;
    std::function<void(QChar &key)> onKeyPress;
    std::function<void(int &key, Qt::KeyboardModifiers shift)> onKeyUp;

    // Key handling of one event that reached a widget of this form; true when consumed.
    bool HandleKeyPress(QWidget *receiver, QKeyEvent *event);
    bool HandleKeyRelease(QWidget *receiver, QKeyEvent *event);
    // The context-menu event a window system sends for the menu key: the
    // form's menu key, once, whether it comes before or after the key press.
    bool HandleContextMenuKey(QWidget *receiver);

private:
    bool IsOtherRoot(const QWidget *widget) const;
    bool OwnEnabled(const QWidget *control) const;
    bool CanFocus(const QWidget *control) const;
    bool HasChildren(QWidget *control) const;
    QList<QWidget *> FocusList(QWidget *container) const;
    void FlatTabList(QWidget *container, QList<QWidget *> *out) const;
    QWidget *FindNextControl(
        QWidget *container, QWidget *current, bool forward, bool checkTabStop, bool checkParent) const;
    void FocusTarget(QWidget *target, bool forward);
    bool KeyDown(QWidget *active, int &key, Qt::KeyboardModifiers shift);
    void RadioKey(QWidget *active, int key);
    bool DialogKey(QWidget *active, int key, Qt::KeyboardModifiers shift);
    void NextControl(QWidget *active) { SetNextFocus(active, 1, 1); }
    void PrevControl(QWidget *active) { SetNextFocus(active, 0, 1); }

    QWidget *m_root;
    QPointer<QMenu> m_popup;
    bool m_menuKeyTaken = false; // the last key press was the menu key, taken by the form
};

class TZelForm : public QWidget, public TWinMsgReceiver
{
    Q_OBJECT

public:
    // Modal results of ShowModal.
    enum { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

    // A top-level window (also when it has an owner); a QMdiArea makes it a sub-window.
    explicit TZelForm(QWidget *owner = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~TZelForm() override;

    TZelFocusNav *Navigator() const { return m_nav; }

    int CanCheckFocusOrder(const QWidget *control) const { return m_nav->CanCheckFocusOrder(control); }
    int CtrlListMaker(QWidget *container, QList<QWidget *> *list, int *count) const
    {
        return m_nav->CtrlListMaker(container, list, count);
    }
    [[nodiscard]] int GetCanFocusTopCtrl(QWidget *control, QWidget **found) const
    {
        return m_nav->GetCanFocusTopCtrl(control, found);
    }
    [[nodiscard]] int GetCanFocusLastCtrl(QWidget *control, QWidget **found) const
    {
        return m_nav->GetCanFocusLastCtrl(control, found);
    }
    void SetNextFocus(QWidget *control, int direction, int leaveContainer)
    {
        m_nav->SetNextFocus(control, direction, leaveContainer);
    }
    void ChangeActivePage(QTabWidget *pages, int step) { m_nav->ChangeActivePage(pages, step); }
    void SetFocusNowSelect(QWidget *group) { m_nav->SetFocusNowSelect(group); }
    void CursorKeyDown(int vk) { m_nav->CursorKeyDown(vk); }
    void CursorKeyUp(int vk) { m_nav->CursorKeyUp(vk); }
    QWidget *ActiveControl() const { return m_nav->ActiveControl(); }

    // The form's pop-up menu, opened by the context-menu key.
    void SetPopupMenu(QMenu *menu) { m_nav->SetPopupMenu(menu); }
    QMenu *PopupMenu() const { return m_nav->PopupMenu(); }

    // Routes WM_CURSORKEY_DOWN and WM_CURSORKEY_UP; everything else to DefWindowProc.
    void Dispatch(TMessage &Message) override;

    // Shows the form as a modal window and returns its modal result (mrCancel
    // when it was closed without one).
    int ShowModal();
    // A result other than mrNone closes a modal form.
    void SetModalResult(int result);
    int ModalResult() const { return m_modalResult; }

    // A QMainWindow filling the form, created on first use, for menus, tool
    // bars, a status bar and a central widget (do not give the form another layout).
    QMainWindow *MainWindowPart();

    // Enter and leave events of controls linked to this form (TLEdit reading
    // links); empty here, a window overrides them.
    virtual void Ctrl_Enter(QObject *Sender);
    virtual void Ctrl_Exit(QObject *Sender);

    // The form's key and show events (OnKeyDown, OnKeyPress, OnKeyUp, OnShow).
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QChar &key)> OnKeyPress;
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void()> OnShow;

    // Gives the focus back to the control last used in the form (or its first
    // control): what a window that comes to the front does, so that Enter and
    // the arrows work at once. Nothing while a control of the form has it.
    void RestoreFocus();
    // The control of this form that held the focus last, or null.
    QWidget *LastFocused() const { return m_lastFocus; }

protected:
    // The form's own key handling before the navigation; the defaults call the
    // OnKeyDown / OnKeyPress / OnKeyUp functions. Setting the key to 0 clears it.
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
    virtual void FormKeyPress(QChar &key);
    virtual void FormKeyUp(int &key, Qt::KeyboardModifiers shift);
    // Runs after the form was shown; the default calls OnShow.
    virtual void FormShow();

    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FocusChanged(QWidget *now);
    void RestoreLostFocus();
    void WatchFrame();

    TZelFocusNav *m_nav;
    QPointer<QWidget> m_lastFocus;
    QPointer<QWidget> m_frame; // the MDI sub-window holding the form, watched for the focus
    QMainWindow *m_mainPart = nullptr;
    QEventLoop *m_modalLoop = nullptr;
    // Cut in the destructor: QWidget's own destructor moves the focus.
    QMetaObject::Connection m_focusChanged;
    int m_modalResult = mrNone;
};
