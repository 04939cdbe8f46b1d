/*
 * Gives the form its do-nothing event handlers, its closing sequence and its modal bookkeeping. A
 * close event passes through Form_CloseQuery and then Form_Close, whose chosen action decides
 * whether the event is accepted. Modal calls keep a depth counter and a list of focus widgets that
 * grow and shrink together, so nested dialogs give the focus back in reverse order.
 */
#include "platform/screen/ZelFormCore.h"

#include "platform/screen/TGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>

TZelFormCore::TZelFormCore(QWidget *owner, Qt::WindowFlags flags)
    : TZelForm(owner, flags)
{
}

TZelFormCore::~TZelFormCore() = default;

void TZelFormCore::Ctrl_Enter(QObject *) { }

void TZelFormCore::Ctrl_Exit(QObject *) { }

void TZelFormCore::Ctrl_Change(QObject *) { }

void TZelFormCore::Ctrl_Click(QObject *) { }

void TZelFormCore::Ctrl_KeyDown(QObject *, int &, Qt::KeyboardModifiers) { }

void TZelFormCore::Ctrl_MouseMove(QObject *, Qt::KeyboardModifiers, int, int) { }

void TZelFormCore::TGrid_CellEnter(QObject *, long, long) { }

void TZelFormCore::TGrid_CellEscape(QObject *, long, long, long, long) { }

void TZelFormCore::TGrid_LineIn(QObject *, const _STGINFO &) { }

void TZelFormCore::TGrid_LineOut(QObject *, const _STGINFO &) { }

void TZelFormCore::TGrid_RButtonDown(QObject *, long, long) { }

void TZelFormCore::TGridLButtonDown(QObject *, long, long) { }

void TZelFormCore::TGrid_BmpDown(QObject *, long, long, long) { }

void TZelFormCore::TGrid_VScroll(QObject *, long, long) { }

void TZelFormCore::FunctionBar_KeyDown(QObject *, long, long) { }

void TZelFormCore::FunctionBar_KeyUp(QObject *, long, long) { }

void TZelFormCore::FunctionBar_FuncBarMenuCommand(QObject *, long) { }

void TZelFormCore::TabCtrl_Change(QObject *, long) { }

void TZelFormCore::RefWnd_Close(QObject *) { }

void TZelFormCore::ZelComboBox_CloseUp(QObject *) { }

void TZelFormCore::Form_CloseQuery(QObject *, bool &) { }

void TZelFormCore::Form_Close(QObject *, TCloseAction &) { }

void TZelFormCore::closeEvent(QCloseEvent *event)
{
    // Starts as true, so a form that does not override Form_CloseQuery can close.
    bool canClose = true;
    Form_CloseQuery(this, canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    TCloseAction action = caHide;
    Form_Close(this, action);
    switch (action) {
    case caNone:
        event->ignore();
        break;
    case caMinimize:
        event->ignore();
        showMinimized();
        break;
    case caFree:
        event->accept();
        // Deleting at once would destroy the form while its own event handler is still running.
        deleteLater();
        break;
    case caHide:
    default:
        event->accept();
        break;
    }
}

void TZelFormCore::BeginModal()
{
    QWidget *fw = QApplication::focusWidget();
    // An entry is added even when the focus lies outside this form, as null, so that the list
    // stays as long as the depth count.
    m_modalFocus.append(fw && (fw == this || isAncestorOf(fw)) ? fw : nullptr);
    ++m_modalDepth;
}

void TZelFormCore::EndModal()
{
    // A call without a matching BeginModal must stop here, since takeLast needs a non-empty list.
    if (m_modalDepth == 0)
        return;
    --m_modalDepth;
    const QPointer<QWidget> fw = m_modalFocus.takeLast();
    // The widget may have been deleted, hidden or disabled while the dialog was open.
    if (fw && fw->isVisible() && fw->isEnabled())
        fw->setFocus(Qt::OtherFocusReason);
}

int TZelFormCore::ShowModalDialog(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    // The dialog runs its own event loop, in which this form may be deleted; EndModal touches
    // members, so it runs only while the guard is still set.
    QPointer<TZelFormCore> self(this);
    BeginModal();
    // setParent without flags would clear the window flags and embed the dialog in the form;
    // Qt::Dialog keeps it a window of its own.
    if (dialog->parentWidget() != this)
        dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    const int result = dialog->exec();
    if (self)
        EndModal();
    return result;
}

int TZelFormCore::ShowModalForm(TZelForm *form)
{
    if (!form)
        return mrCancel;
    QPointer<TZelFormCore> self(this);
    BeginModal();
    const int result = form->ShowModal();
    if (self)
        EndModal();
    return result;
}
