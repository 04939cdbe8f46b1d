/*
 * Composes message boxes and decides who answers them. The DispMsg overloads split a text and pass
 * its entries through Compose, the MsgBox overloads fill a TMsgShown directly, and both end in
 * Show. Show first refuses a message inside a write transaction, then asks the responder, then the
 * presenter, and takes the default answer when neither is set. The catalogue and default caption
 * belong to the instance; the responder, presenter, refusal handler and program caption are
 * process-wide and outlive Release.
 */
#include "platform/msg/TMsgMgr.h"

#include "platform/msg/AskInsideRun.h"

#include "platform/db/TDbRegistry.h"
#include "platform/win/WinMessages.h"

#include <QGuiApplication>
#include <new>

namespace
{

TMsgMgr *msgInstance = nullptr;
TMsgResponder *responder = nullptr;
TMsgMgr::Presenter presenter;
// Set from static initialisers of the test programs: made on first use.
TMsgMgr::RefusalHandler &refusalHandler()
{
    static TMsgMgr::RefusalHandler handler;
    return handler;
}

// Used when the catalogue cannot be read or lacks these entries.
const TMsgDef builtinUnknown { QStringLiteral("UNKNOWN"), TMsgKind::Error, TMsgButtons::Ok, 1,
    QStringLiteral("処理中にエラーが発生しました。") };

QString fallbackCode(TErrEntry::Kind kind)
{
    switch (kind) {
    case TErrEntry::Kind::Warning:
        return QStringLiteral("0000W_UNDEFINED");
    case TErrEntry::Kind::Notice:
        return QStringLiteral("0000N_UNDEFINED");
    case TErrEntry::Kind::Error:
        break;
    }
    return QStringLiteral("0000E_UNDEFINED");
}

bool goesOn(int answer)
{
    return answer == IDOK || answer == IDYES;
}

QString &programCaption()
{
    static QString caption;
    return caption;
}

} // namespace

TMsgMgr *TMsgMgr::Instance()
{
    if (!msgInstance) {
        msgInstance = new TMsgMgr;
        // The result is ignored: without a catalogue the manager still works, and Compose falls
        // back to builtinUnknown.
        msgInstance->Initiate();
    }
    return msgInstance;
}

void TMsgMgr::Release()
{
    // Made afresh in place: a pointer handed out by Instance never dangles.
    if (msgInstance) {
        msgInstance->~TMsgMgr();
        // The new object starts with m_loaded false, so the Initiate that follows reads the
        // resource again, even after SetCatalogue.
        new (msgInstance) TMsgMgr();
        msgInstance->Initiate();
    }
}

bool TMsgMgr::Initiate()
{
    // SetCatalogue sets m_loaded too, so a later Initiate does not replace a catalogue given by
    // hand. After a failed load it stays false and the next call tries again.
    if (m_loaded)
        return true;
    TMsgCatalogue catalogue;
    QString error;
    if (!catalogue.Load(QStringLiteral(":/messages.tsv"), &error)) {
        qWarning("message catalogue: %s", qPrintable(error));
        return false;
    }
    m_catalogue = catalogue;
    m_loaded = true;
    return true;
}

void TMsgMgr::SetCatalogue(const TMsgCatalogue &catalogue)
{
    m_catalogue = catalogue;
    m_loaded = true;
}

TMsgResponder *TMsgMgr::SetResponder(TMsgResponder *r)
{
    TMsgResponder *previous = responder;
    responder = r;
    return previous;
}

QString TMsgMgr::Caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    if (!programCaption().isEmpty())
        return programCaption();
    return QGuiApplication::applicationDisplayName();
}

void TMsgMgr::SetProgramCaption(const QString &caption)
{
    programCaption() = caption;
}

TMsgShown TMsgMgr::FromDef(HWND owner, const QString &code, const TMsgDef &def, const QStringList &fill,
    const QStringList &params) const
{
    TMsgShown m;
    m.code = code;
    m.params = params;
    m.text = TMsgCatalogue::Fill(def.text, fill);
    m.caption = Caption();
    m.kind = def.kind;
    m.buttons = def.buttons;
    m.defaultButton = def.defaultButton;
    m.owner = owner;
    return m;
}

TMsgShown TMsgMgr::Compose(HWND owner, const TErrEntry &entry, const QStringList &params) const
{
    // For the code UNKNOWN this never gives null, which the empty-entry case below relies on when
    // it dereferences the result.
    auto lookup = [this](const QString &code) -> const TMsgDef * {
        const TMsgDef *d = m_catalogue.Find(code);
        return d ? d : (code == builtinUnknown.code ? &builtinUnknown : nullptr);
    };

    if (entry.code == QLatin1String("SQLEXCEPT") || entry.code == QLatin1String("INTERNAL")) {
        const TMsgDef *d = lookup(entry.code);
        return FromDef(owner, entry.code, d ? *d : builtinUnknown, { entry.param }, { entry.param });
    }
    // ERR_PRT_ codes do not have the form of a message code, so isCode is false for them and the
    // prefix is tested instead.
    if (entry.isCode || entry.code.startsWith(QLatin1String("ERR_PRT_"))) {
        if (const TMsgDef *d = lookup(entry.code))
            return FromDef(owner, entry.code, *d, params, params);
        // Not in the catalogue: still shown, naming the code.
        const TMsgDef *f = lookup(fallbackCode(entry.kind));
        return FromDef(owner, entry.code, f ? *f : builtinUnknown, { entry.code }, params);
    }
    if (entry.code.isEmpty()) {
        const TMsgDef *d = lookup(builtinUnknown.code);
        return FromDef(owner, builtinUnknown.code, *d, {}, params);
    }
    // A plain text is shown as it is.
    TMsgDef plain;
    plain.kind = TMsgKind::Warning;
    plain.buttons = TMsgButtons::Ok;
    plain.defaultButton = 1;
    TMsgShown m = FromDef(owner, QString(), plain, {}, params);
    // Set after FromDef so that Fill does not touch it: a plain "50%% off" would lose one percent
    // sign.
    m.text = entry.code;
    return m;
}

int TMsgMgr::DispMsg(const QString &codeOrText, const QStringList &params)
{
    return DispMsg(0, codeOrText, params);
}

int TMsgMgr::DispMsg(HWND owner, const QString &codeOrText, const QStringList &params)
{
    QList<TErrEntry> entries = ParseErrorText(codeOrText);
    // An empty text becomes one empty entry, which Compose turns into the UNKNOWN message, so the
    // call still leads to a box.
    if (entries.isEmpty())
        entries << TErrEntry {};
    int answer = IDOK;
    for (const TErrEntry &e : std::as_const(entries)) {
        // Strictly in order: a warning before an error is asked first here, unlike in
        // TMMHelper::DispErrMsg. The caller gets the answer of the last message handled.
        answer = Show(Compose(owner, e, params));
        if (!goesOn(answer))
            break;
    }
    return answer;
}

int TMsgMgr::MsgBox(HWND owner, const QString &text, const QString &caption, UINT flags)
{
    TMsgShown m;
    m.text = text;
    m.caption = caption.isNull() ? Caption() : caption;
    m.owner = owner;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        m.buttons = TMsgButtons::OkCancel;
        break;
    case MB_YESNOCANCEL:
        m.buttons = TMsgButtons::YesNoCancel;
        break;
    case MB_YESNO:
        m.buttons = TMsgButtons::YesNo;
        break;
    default:
        m.buttons = TMsgButtons::Ok;
        break;
    }
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        m.kind = TMsgKind::Error;
        break;
    case MB_ICONQUESTION:
        m.kind = TMsgKind::Question;
        break;
    case MB_ICONWARNING:
        m.kind = TMsgKind::Warning;
        break;
    default:
        m.kind = TMsgKind::Information;
        break;
    }
    // The default-button flags count from 0 in steps of 0x100: MB_DEFBUTTON2 is 0x100 and gives
    // position 2, which qBound takes back to 1 for a box with OK alone.
    const int position = int((flags & 0xF00) >> 8) + 1;
    m.defaultButton = qBound(1, position, TMsgCatalogue::ButtonCount(m.buttons));
    return Show(m);
}

int TMsgMgr::MsgBox(HWND owner, const QString &text, int kind, int buttons)
{
    TMsgShown m;
    m.text = text;
    m.caption = Caption();
    m.owner = owner;
    m.kind = (kind >= int(TMsgKind::Information) && kind <= int(TMsgKind::Error)) ? TMsgKind(kind)
                                                                                  : TMsgKind::Error;
    // TMsgButtons has no value 2, so a range check as for the kind would let a number without an
    // enumerator through.
    switch (buttons) {
    case int(TMsgButtons::OkCancel):
    case int(TMsgButtons::YesNo):
    case int(TMsgButtons::YesNoCancel):
        m.buttons = TMsgButtons(buttons);
        break;
    default:
        m.buttons = TMsgButtons::Ok;
        break;
    }
    return Show(m);
}

// The outputs are written only when the code is found, and the text still has its "%s" places.
int TMsgMgr::GetMsgData(const QString &code, int *kind, int *buttons, QString *text) const
{
    const TMsgDef *d = m_catalogue.Find(code);
    if (!d)
        return 0;
    if (kind)
        *kind = int(d->kind);
    if (buttons)
        *buttons = int(d->buttons);
    if (text)
        *text = d->text;
    return 1;
}

bool TMsgMgr::GetChipHelpText(int number, QString &text) const
{
    const TMsgDef *d = m_catalogue.Find(QStringLiteral("CHIP%1").arg(number));
    if (!d)
        return false;
    text = d->text;
    return true;
}

namespace
{
// A count, not a flag, so objects can be nested: the permission ends with the outermost one. It is
// kept per thread, so an object must be destroyed on the thread that made it.
thread_local int askInsideRun = 0;
}

TMsgAskInsideRun::TMsgAskInsideRun()
{
    ++askInsideRun;
}

TMsgAskInsideRun::~TMsgAskInsideRun()
{
    --askInsideRun;
}

int TMsgMgr::Show(const TMsgShown &message)
{
    // Comes before the responder, so an automatic answer cannot hide a message raised inside a
    // transaction. IDCANCEL does not count as going on, which ends the loops in DispMsg and
    // DispErrMsg.
    if (askInsideRun == 0 && TDbRegistry::instance().threadInWriteTransaction()) {
        // The code only: a plain text may hold the customer's data.
        qCritical("message refused inside a write transaction: %s",
            qPrintable(message.code.isEmpty() ? QStringLiteral("(text without a code)") : message.code));
        if (refusalHandler())
            refusalHandler()(message);
        return IDCANCEL;
    }
    if (responder)
        return responder->Answer(message);
    if (!presenter) {
        qWarning("message without a window system: %s", qPrintable(message.text));
        return message.DefaultAnswer();
    }
    return presenter(message);
}

TMsgMgr::RefusalHandler TMsgMgr::SetRefusalHandler(RefusalHandler handler)
{
    RefusalHandler old = std::move(refusalHandler());
    refusalHandler() = std::move(handler);
    return old;
}

TMsgMgr::Presenter TMsgMgr::SetPresenter(Presenter next)
{
    Presenter old = std::move(presenter);
    presenter = std::move(next);
    return old;
}
