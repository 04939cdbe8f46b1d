#pragma once
// Messages shown by code.
//
// TMsgMgr is the process-wide message manager: it looks a message code up in
// the catalogue (TMsgCatalogue.h), fills its "%s" places and shows it through
// the presenter the window layer installs (platform/dialogs/TMsgBox: a
// QMessageBox with the catalogue's icon, buttons and default button). The
// answer is the Windows id of the pressed button: 1 OK, 2 Cancel, 6 Yes, 7 No.
//
// What DispMsg accepts is what the logic objects return as error texts: a
// message code, a code with a "row-item-" position, several codes separated
// by ';' (shown in order until an answer other than OK or Yes), an
// "[SQLEXCEPT]" or "[INTERNAL]" text, or a plain text (shown as it is). A
// code missing from the catalogue is still shown, with a text that names it.
//
// Boxes are titled with the default caption; without one, with the
// application's display name (the shell sets it to the package name).
// A responder (TMsgResponder.h) may answer instead of the operator.
//
// Nothing is shown while the calling thread holds an open write transaction
// (a box waits for the operator with the transaction's locks held, and its
// event loop runs the rest of the program into that transaction): such a
// message is refused, logged and answered with Cancel, and the refusal
// handler is told (the test programs make it a test failure).

#include "platform/msg/TMsgCatalogue.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

// The code a read answers when there is nothing (more) to read.
inline const QString kReadEofCode = QStringLiteral("0-0-Z000N_READ_EOF");

class TMsgMgr
{
public:
    static TMsgMgr *Instance();
    // Makes the instance afresh in place (catalogue reloaded, caption reset);
    // a pointer taken from Instance stays valid.
    static void Release();

    // Loads the catalogue from ":/messages.tsv" once; false when it cannot be read.
    // Instance calls it, so a failure shows only as codes shown with the fallback texts.
    bool Initiate();

    // Null or empty resets to "no default caption".
    void SetDefaultCaption(const QString &caption = QString()) { m_caption = caption; }
    QString DefaultCaption() const { return m_caption; }
    // The caption when no default is set: the package's name, which the shell
    // gives at start (without it, the application's display name).
    static void SetProgramCaption(const QString &caption);

    int DispMsg(const QString &codeOrText, const QStringList &params = {});
    int DispMsg(HWND owner, const QString &codeOrText, const QStringList &params = {});

    // A plain text with Windows message-box flags (MB_ buttons, icon, default button).
    // A null caption takes the default one; an empty caption stays empty.
    int MsgBox(HWND owner, const QString &text, const QString &caption, UINT flags);
    // A plain text with a catalogue kind and buttons as numbers (as GetMsgData gives them).
    int MsgBox(HWND owner, const QString &text, int kind, int buttons);

    // The kind, buttons (as the numbers of TMsgKind / TMsgButtons) and raw text of a code; 1 found, 0 not.
    int GetMsgData(const QString &code, int *kind, int *buttons, QString *text) const;
    // Chip-help texts are catalogue entries "CHIP<number>".
    bool GetChipHelpText(int number, QString &text) const;

    const TMsgCatalogue &Catalogue() const { return m_catalogue; }
    // Test seam: use this catalogue instead of the resource.
    void SetCatalogue(const TMsgCatalogue &catalogue);

    // The box for one message of an error text, as it would be shown.
    TMsgShown Compose(HWND owner, const TErrEntry &entry, const QStringList &params) const;
    // Shows a composed box (or asks the responder) and returns the answer.
    int Show(const TMsgShown &message);

    // Installs a responder (null: the operator answers); returns the one it replaces.
    static TMsgResponder *SetResponder(TMsgResponder *responder);

    // Shows a box to the operator; without one a message is logged and takes its default answer.
    using Presenter = std::function<int(const TMsgShown &message)>;
    static Presenter SetPresenter(Presenter presenter);

    // Told of every message refused because a write transaction was open; returns the one it replaces.
    using RefusalHandler = std::function<void(const TMsgShown &message)>;
    static RefusalHandler SetRefusalHandler(RefusalHandler handler);

private:
    TMsgMgr() = default;
    TMsgShown FromDef(HWND owner, const QString &code, const TMsgDef &def, const QStringList &fill,
        const QStringList &params) const;
    QString Caption() const;

    TMsgCatalogue m_catalogue;
    bool m_loaded = false;
    QString m_caption;
};
