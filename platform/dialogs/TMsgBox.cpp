/*
 * Gives the core's hooks their widgets: a presenter showing messages as a QMessageBox, a prompt
 * running the login dialog, and a close routine for plain widgets. InstallWindowLayer registers
 * all three when the library is loaded, possibly before an application object exists. The event
 * filter that sets the frame of dialogs needs that object, so it is added by a call made once the
 * application is there, and a second filter is avoided by looking for its object name.
 */
#include "platform/dialogs/TMsgBox.h"

#include "framework/ZelForm.h"
#include "platform/bizobj/TQcomConnection.h"
#include "platform/dialogs/TLoginDlg.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

namespace
{

QMessageBox::Icon iconOf(TMsgKind kind)
{
    switch (kind) {
    case TMsgKind::Information:
        return QMessageBox::Information;
    case TMsgKind::Question:
        return QMessageBox::Question;
    case TMsgKind::Warning:
        return QMessageBox::Warning;
    case TMsgKind::Error:
        // Error leaves the switch to share the Critical icon with any value outside the
        // enumeration.
        break;
    }
    return QMessageBox::Critical;
}

bool loginDialog(QWidget *parent, const QString &current, LoginEntry *entry)
{
    TLoginDlg dlg(parent);
    QList<LoginCompany> companies;
    QString error;
    // A failed read drops a partly filled list; the dialog still opens, with OK disabled and the
    // text for no company.
    if (!loginlogic::ReadCompanies(&companies, &error))
        companies.clear();
    dlg.setCompanies(companies, current);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Filled only after acceptance, so a cancelled dialog leaves the caller's entry untouched. The
    // password field is emptied once its text has been copied.
    entry->database = dlg.database();
    entry->user = dlg.userText();
    entry->password = dlg.password();
    entry->checked = dlg.loginResult();
    dlg.clearPassword();
    return true;
}

bool closeWidget(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // False for an object that is no widget, and also when the widget refuses its close event.
    return widget && widget->close();
}

// Every dialog (message boxes, Qt's file and progress dialogs, the program's
// own) is shown with a dialog's frame.
class TDialogFrames : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returns false on every path, so the watched object still receives its event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowFlags flags = w->windowFlags();
        // The type bits must equal Qt::Dialog exactly, which leaves out popups, tool windows and
        // tooltips. A dialog with CustomizeWindowHint has chosen its own frame and keeps it.
        if (!w->isWindow() || (flags & Qt::WindowType_Mask) != Qt::Dialog
            || (flags & Qt::CustomizeWindowHint))
            return false;
        // Not through setWindowFlags, which would hide the window being shown.
        const Qt::WindowFlags frame = DialogFrame(flags);
        // overrideWindowFlags changes only what the widget records, without telling the window
        // system; the native window, if there is one already, gets the same flags through its
        // handle.
        w->overrideWindowFlags(frame);
        if (QWindow *handle = w->windowHandle())
            handle->setFlags(frame);
        return false;
    }
};

} // namespace

int ShowMsgBox(const TMsgShown &message)
{
    // Without a QApplication no widget may be created, so the text goes to the log and the
    // message's default answer is returned.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("message without a window system: %s", qPrintable(message.text));
        return message.DefaultAnswer();
    }

    QWidget *parent = qobject_cast<QWidget *>(win::ObjectOf(message.owner));
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(iconOf(message.kind), message.caption, message.text, QMessageBox::NoButton, parent);
    // Keeps Qt from taking text that looks like HTML for markup.
    box.setTextFormat(Qt::PlainText);

    struct Button {
        QMessageBox::StandardButton standard;
        const char16_t *label;
        int answer;
    };
    QList<Button> buttons;
    switch (message.buttons) {
    case TMsgButtons::Ok:
        buttons = { { QMessageBox::Ok, u"OK", IDOK } };
        break;
    case TMsgButtons::OkCancel:
        buttons = { { QMessageBox::Ok, u"OK", IDOK }, { QMessageBox::Cancel, u"キャンセル", IDCANCEL } };
        break;
    case TMsgButtons::YesNo:
        buttons = { { QMessageBox::Yes, u"はい(&Y)", IDYES }, { QMessageBox::No, u"いいえ(&N)", IDNO } };
        break;
    case TMsgButtons::YesNoCancel:
        buttons = { { QMessageBox::Yes, u"はい(&Y)", IDYES }, { QMessageBox::No, u"いいえ(&N)", IDNO },
            { QMessageBox::Cancel, u"キャンセル", IDCANCEL } };
        break;
    }
    QList<QPushButton *> pushButtons;
    for (const Button &b : std::as_const(buttons)) {
        QPushButton *p = box.addButton(b.standard);
        p->setText(QString::fromUtf16(b.label));
        pushButtons << p;
    }
    // defaultButton counts from 1: in a yes/no box 2 picks index 1, No; 0 is raised to 1 and 3 is
    // lowered to 2.
    const int position = qBound(1, message.defaultButton, int(pushButtons.size()));
    box.setDefaultButton(pushButtons.at(position - 1));
    // Esc and the close button answer Cancel, or No in a yes/no box, or OK in an OK box.
    box.setEscapeButton(pushButtons.last());

    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    for (qsizetype i = 0; i < pushButtons.size(); ++i) {
        if (pushButtons.at(i) == clicked)
            return buttons.at(i).answer;
    }
    // Reached when no button of the list was clicked; the answer is then the one Esc gives.
    return buttons.last().answer;
}

void InstallWindowLayer()
{
    TMsgMgr::SetPresenter(ShowMsgBox);
    TQcomConnection::setDialogPrompt(loginDialog);
    win::SetDefaultClose(closeWidget);
    // Once the application exists (the program calls this again after making it).
    QCoreApplication *app = QCoreApplication::instance();
    // The application is the filter's parent, so searching its direct children finds a filter from
    // an earlier call, and the filter is deleted together with the application.
    if (app && !app->findChild<QObject *>(QStringLiteral("fdkDialogFrames"), Qt::FindDirectChildrenOnly)) {
        auto *frames = new TDialogFrames(app);
        frames->setObjectName(QStringLiteral("fdkDialogFrames"));
        app->installEventFilter(frames);
    }
}

// Loading the window layer is enough: every program and test with widgets gets boxes and the dialog.
Q_CONSTRUCTOR_FUNCTION(InstallWindowLayer)
