/*
 * Checks and completes the code edits of a dialog as they are left, holding the last accepted text
 * of each field in `m_accepted`, slot for slot with `m_fields`. KeyDown notes in `m_moved` that a
 * key is moving the focus; Exit then runs the code and range checks, where the flag decides
 * whether a `byKey` code is looked up or put back. A list closed by the user and a single match
 * taken unseen both end in `closed`, which writes the outcome. Without a generator no control is
 * matched to a field, so it must be set before events arrive.
 */
#include "daily/CodeRefFields.h"

#include "platform/dialogs/TRefKen1.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/ZelFormCore.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace
{

// Blanks and control characters (code 32 or less) removed at the front.
QString trimLeft(const QString &t)
{
    qsizetype i = 0;
    while (i < t.size() && t.at(i).unicode() <= 32)
        ++i;
    return t.mid(i);
}

} // namespace

TCodeRefFields::TCodeRefFields(QWidget *dialog, QList<TCodeRefField> fields, Hooks hooks)
    : m_dialog(dialog)
    , m_fields(std::move(fields))
    , m_hooks(std::move(hooks))
{
    // One empty entry per field: until TakeShown runs, a code already on the screen counts as
    // changed when its edit is left.
    m_accepted.resize(m_fields.size());
}

TCodeRefFields::~TCodeRefFields()
{
    // The callback holds `this`, so it is cut before the window goes. A window already deleted
    // elsewhere reads as null through the QPointer.
    if (m_ref) {
        m_ref->OnClose = nullptr;
        delete m_ref.data();
    }
}

TRefKen1 *TCodeRefFields::RefWindow() const
{
    return m_ref;
}

void TCodeRefFields::TakeShown()
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_accepted[i] = text(m_fields.at(i));
}

// The result points into `m_fields`, so a caller can subtract `constData()` from it to get the
// slot in `m_accepted`.
const TCodeRefField *TCodeRefFields::find(long area, long kind, long item, long index) const
{
    for (const TCodeRefField &f : m_fields)
        if (f.area == area && f.kind == kind && f.item == item && f.index == index)
            return &f;
    return nullptr;
}

// The field of a code edit or of its reference button (index: the control's).
const TCodeRefField *TCodeRefFields::fieldOf(const QObject *control, long *index) const
{
    long area = 0, kind = 0, item = 0, at = 0;
    if (!m_gen || !control || m_gen->GetKmkCd(area, kind, item, at, control, -1) != 0)
        return nullptr;
    if (index)
        *index = at;
    // An edit at index 1 answers for controls 1 and 2, one at index 5 for 5 and 6. The caller
    // compares `*index` with `f.index` to tell edit from button.
    for (const TCodeRefField &f : m_fields)
        if (f.area == area && f.kind == kind && f.item == item && (f.index == at || f.index + 1 == at))
            return &f;
    return nullptr;
}

QWidget *TCodeRefFields::edit(const TCodeRefField &f) const
{
    QWidget *w = nullptr;
    long col = 0;
    if (!m_gen || m_gen->GetCtrlObject(f.area, f.kind, f.item, f.index, w, col) != 0)
        return nullptr;
    return w;
}

// Empty also when there is no generator. checkCode calls GetText itself because it must tell a
// failed read from an emptied edit.
QString TCodeRefFields::text(const TCodeRefField &f) const
{
    QString t;
    if (m_gen)
        (void)m_gen->GetText(f.area, f.kind, f.item, f.index, -1, t);
    return t;
}

void TCodeRefFields::setText(long area, long kind, long item, long index, const QString &t)
{
    if (m_gen)
        (void)m_gen->SetText(area, kind, item, index, -1, t);
}

bool TCodeRefFields::Click(QObject *sender)
{
    long index = 0;
    const TCodeRefField *f = fieldOf(sender, &index);
    // With noCheck the list shows even if the text names exactly one record, so that another can
    // be chosen.
    return f && index == f->index + 1 && open(*f, true, true);
}

bool TCodeRefFields::Space(QObject *focus)
{
    long index = 0;
    const TCodeRefField *f = fieldOf(focus, &index);
    return f && index == f->index && open(*f, true, true);
}

void TCodeRefFields::Exit(QObject *sender)
{
    if (checkDates(sender))
        return; // the move flag stays for the next control
    long index = 0;
    const TCodeRefField *f = fieldOf(sender, &index);
    if (f && index == f->index) {
        // False covers an unchanged code, one put back and one handed to the list; in the last
        // case `closed` checks the range itself.
        if (!checkCode(*f))
            return; // the flag stays as the check left it
        checkRange(*f);
    }
    m_moved = false;
}

bool TCodeRefFields::KeyDown(int &key, Qt::KeyboardModifiers shift, QObject *focus)
{
    // Only Shift changes a key's meaning here; Ctrl and Alt are not looked at.
    const bool plain = !(shift & Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Backtab:
        m_moved = true;
        return false;
    case Qt::Key_Tab:
        // Shift together with Ctrl or Alt does not count as a move here. An earlier note is kept,
        // since the flag stays set until a check or a closed list clears it.
        m_moved = m_moved || plain || shift == Qt::ShiftModifier;
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_moved = m_moved || plain;
        return false;
    case Qt::Key_Space:
        if (plain && Space(focus)) {
            key = 0;
            return true;
        }
        return false;
    case Qt::Key_F12:
        if (plain) {
            long index = 0;
            const TCodeRefField *f = fieldOf(focus, &index);
            if (f && index == f->index && checkCode(*f))
                checkRange(*f);
            m_moved = false;
        }
        return false;
    default:
        return false;
    }
}

// A date picker left: a from after the to empties the other end.
bool TCodeRefFields::checkDates(const QObject *control)
{
    long area = 0, kind = 0, item = 0, index = 0;
    if (!m_gen || !control || m_gen->GetKmkCd(area, kind, item, index, control, -1) != 0)
        return false;
    for (const DateRange &d : m_dates) {
        if (d.area != area || d.kind != kind || d.item != item || (index != 1 && index != 4))
            continue;
        QString from, to;
        (void)m_gen->GetText(area, kind, item, 1, -1, from);
        (void)m_gen->GetText(area, kind, item, 4, -1, to);
        // toLong gives 0 for an empty or non-numeric text, so a range with one open end is left
        // alone. With from 20 and to 10, leaving index 1 empties index 4, and leaving index 4
        // empties index 1.
        const long a = from.trimmed().toLong(), b = to.trimmed().toLong();
        if (a > 0 && b > 0 && a > b)
            setText(area, kind, item, index == 1 ? 4 : 1, QString());
        return true;
    }
    return false;
}

// The list of a field on its typed text. Without noCheck a text that names
// exactly one record is taken at once (true); else the list shows when asked.
bool TCodeRefFields::open(const TCodeRefField &f, bool show, bool noCheck)
{
    // One list at a time: the old window loses its callback first, so its end cannot be taken for
    // the close of the new one.
    if (m_ref) {
        m_ref->OnClose = nullptr;
        delete m_ref.data();
    }
    m_ref = new TRefKen1(m_dialog);
    // `f` must be an element of `m_fields`, not a copy, or this subtraction gives no valid slot.
    m_refField = int(&f - m_fields.constData());
    m_ref->OnClose = [this](TRefKen1 *sender, int &) { closed(sender); };
    m_ref->iRefKind = f.refKind;
    m_ref->iOption = f.refKind == 4 ? int(f.item) : 0;
    m_ref->cStartText = text(f).trimmed();
    // A single match goes through `closed` like a choice made by hand, without the window being
    // shown.
    if (!noCheck && m_ref->IsRecordExist() == 1) {
        closed(m_ref);
        return true;
    }
    if (!show)
        return false;
    m_ref->Show();
    return true;
}

void TCodeRefFields::closed(TRefKen1 *sender)
{
    if (m_refField < 0 || m_refField >= m_fields.size())
        return;
    const TCodeRefField &f = m_fields.at(m_refField);
    QString &accepted = m_accepted[m_refField];
    if (!sender || !sender->iRecordSelected) {
        m_moved = false;
        // `accepted` still holds the code from before the typing, as checkCode does not store a
        // text it sends to the list.
        setText(f.area, f.kind, f.item, f.index, accepted);
        if (QWidget *w = edit(f))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    accepted = sender->cSelectedCode.trimmed();
    setText(f.area, f.kind, f.item, f.index, accepted);
    if (f.nameItem)
        setText(f.area, f.kind, f.nameItem, 1, sender->cSelectedName.trimmed());
    // Runs after the new code is written, because checkRange reads both ends from the screen.
    checkRange(f);
    if (m_hooks.chosen)
        m_hooks.chosen();
    // Chosen by a click or Space: the focus moves on from the edit.
    if (!m_moved) {
        // The edit may be gone by the time the posted call runs, hence the QPointer. The Tab is
        // sent as a key press and release so that it takes the ordinary key path from the edit.
        QPointer<QWidget> at = edit(f);
        win::PostCall(m_dialog, [at] {
            if (!at)
                return;
            at->setFocus(Qt::OtherFocusReason);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(at, &press);
            QApplication::sendEvent(at, &release);
        });
    }
    m_moved = false;
}

// A code edit left: true when a changed code was accepted (its name looked up).
bool TCodeRefFields::checkCode(const TCodeRefField &f)
{
    // Same rule as in `open`: `f` has to be a reference into `m_fields`.
    const int slot = int(&f - m_fields.constData());
    QString current;
    if (!m_gen || m_gen->GetText(f.area, f.kind, f.item, f.index, -1, current) != 0) {
        m_moved = false;
        return false;
    }
    const QString code = current.trimmed();
    const QString last = m_accepted.at(slot);
    if (code == last.trimmed()) {
        m_moved = false;
        return false;
    }
    // An emptied field needs no master and is accepted further down. For a typed code with the
    // flag set, the flag stays set while the list is open, so that `closed` sends no second Tab.
    if (f.byKey && !code.isEmpty()) {
        if (m_moved)
            (void)open(f, true, false);
        else
            setText(f.area, f.kind, f.item, f.index, last);
        return false;
    }
    // Nothing is shown here: `open` answers true only for exactly one match, and `closed` has then
    // stored code and name.
    if (f.star && code.contains(QLatin1Char('*'))) {
        if (!open(f, false, false))
            return false;
        return true; // taken with its name by the choice
    }
    if (f.nameItem)
        setText(f.area, f.kind, f.nameItem, 1,
            code.isEmpty() || !m_hooks.name ? QString() : m_hooks.name(f.item, code));
    // Stored untrimmed, which does no harm because the comparison above trims both sides.
    m_accepted[slot] = current;
    return true;
}

// The two ends of the field's range in order: the one not just left empties.
void TCodeRefFields::checkRange(const TCodeRefField &f)
{
    if (f.codeKind == 0 || (f.index != 1 && f.index != 5))
        return;
    const TCodeRefField *from = find(f.area, f.kind, f.item, 1), *to = find(f.area, f.kind, f.item, 5);
    if (!from || !to)
        return;
    // trimmed() drops white space only; a leading control character such as code 1 would survive
    // it and upset the empty test and the byte order.
    const QString a = trimLeft(text(*from)).trimmed(), b = trimLeft(text(*to)).trimmed();
    if (a.isEmpty() || b.isEmpty())
        return;
    const auto formatted = [this, &f](const QString &code) {
        return m_hooks.format ? m_hooks.format(code, f.codeKind) : code;
    };
    // Bytes are compared, not numbers: without a format hook, from "9" and to "10" count as
    // reversed because "9" sorts after "1". Equal ends are in order.
    if (formatted(a).toUtf8() <= formatted(b).toUtf8())
        return;
    const TCodeRefField &other = f.index == 1 ? *to : *from;
    // The accepted code is cleared with the text; otherwise closing the list without a choice
    // would bring the removed code back.
    m_accepted[int(&other - m_fields.constData())].clear();
    setText(other.area, other.kind, other.item, other.index, QString());
    if (other.nameItem)
        setText(other.area, other.kind, other.nameItem, 1, QString());
}
