#pragma once
// TZelFormCore: the base form of the function windows and their dialogs.
//
// Their screens are built by TSurfaceGenerator, which routes the events of
// every generated control to the virtual slots below; a window overrides the
// ones it handles, the others do nothing. The sender is the generated control
// (the grid for grid events, the function bar for its events; a grid cell
// editor for the keys typed into it). Key codes are Qt key codes with the
// modifier state, as in TZelForm's own key handling; a handler that sets the
// key to 0 clears it. Function-bar keys are F1 to F12 (Qt::Key_F1 ...) and
// the Shift key, with the shift flag 0 or 1.
//
// Closing: a close request first asks Form_CloseQuery (false keeps the form
// open), then Form_Close chooses the action: caHide (the default) hides the
// form, caFree hides it and deletes it once control is back in the event
// loop, caMinimize minimizes it, caNone keeps it open.
//
// Modal dialogs of a window are shown between BeginModal and EndModal
// (ShowModalDialog does all three); while one is open IsInModal is true.

#include "framework/ZelForm.h"

#include <QPointer>

class QDialog;
struct _STGINFO;

// What happens to a form that is asked to close (Form_Close decides).
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TZelFormCore : public TZelForm
{
    Q_OBJECT

public:
    explicit TZelFormCore(QWidget *owner = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~TZelFormCore() override;

    // Controls (header fields, buttons, lists, check boxes, grids, the bar).
    void Ctrl_Enter(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    virtual void Ctrl_Change(QObject *Sender);
    virtual void Ctrl_Click(QObject *Sender);
    virtual void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void Ctrl_MouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);

    // Grid: a cell entered or left (the new cell, -1 -1 when the focus left
    // the grid), a line entered or left, mouse buttons, picture cells, scrolling.
    virtual void TGrid_CellEnter(QObject *Sender, long Row, long Col);
    virtual void TGrid_CellEscape(QObject *Sender, long Row, long Col, long NewRow, long NewCol);
    virtual void TGrid_LineIn(QObject *Sender, const _STGINFO &Info);
    virtual void TGrid_LineOut(QObject *Sender, const _STGINFO &Info);
    virtual void TGrid_RButtonDown(QObject *Sender, long X, long Y);
    virtual void TGridLButtonDown(QObject *Sender, long Row, long Col);
    virtual void TGrid_BmpDown(QObject *Sender, long Row, long N, long Col);
    virtual void TGrid_VScroll(QObject *Sender, long OldTop, long NewTop);

    // Function-key bar: a key pressed or released on it, a drop-down entry chosen.
    virtual void FunctionBar_KeyDown(QObject *Sender, long Key, long Shift);
    virtual void FunctionBar_KeyUp(QObject *Sender, long Key, long Shift);
    virtual void FunctionBar_FuncBarMenuCommand(QObject *Sender, long Command);

    // Tab control: another page was turned to. Reference window: it closed.
    virtual void TabCtrl_Change(QObject *Sender, long Page);
    virtual void RefWnd_Close(QObject *Sender);

    // A combo box closed its list.
    virtual void ZelComboBox_CloseUp(QObject *Sender);

    // The form's close events (OnCloseQuery, OnClose).
    virtual void Form_CloseQuery(QObject *Sender, bool &CanClose);
    virtual void Form_Close(QObject *Sender, TCloseAction &Action);

    // Around every modal dialog of the window.
    virtual void BeginModal();
    virtual void EndModal();
    bool IsInModal() const { return m_modalDepth > 0; }
    // BeginModal, the dialog run modally as a child of this window, EndModal;
    // the dialog's result. The focus goes back to the control that had it.
    int ShowModalDialog(QDialog *dialog);
    int ShowModalForm(TZelForm *form);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int m_modalDepth = 0;
    QList<QPointer<QWidget>> m_modalFocus;
};
