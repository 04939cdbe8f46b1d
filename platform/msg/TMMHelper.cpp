/*
 * Turns an error text into message boxes and tells the window whether its action may stand.
 * DispErrMsg splits the text with ParseErrorText and sends the messages it picks to Show, which
 * lets TMsgMgr compose the box, puts the detail line in front and returns the answer. The accepted
 * and stopped lists outlive the call, so an answer given in one pass can spare a question in the
 * next; InitErr and TermErr empty both. Grid edits renumber the accepted list alone, as stopped
 * codes carry no row.
 */
#include "platform/msg/TMMHelper.h"

#include "platform/msg/TMsgMgr.h"

namespace
{

bool answerGoesOn(int answer)
{
    return answer == IDOK || answer == IDYES;
}

void setPosition(int *errRow, int *errItemIdx, const TErrEntry &e)
{
    if (errRow)
        *errRow = e.row;
    if (errItemIdx)
        *errItemIdx = e.item;
}

} // namespace

void TMMHelper::InitErr(HWND owner, ItemNameFunc itemName, QObject *form)
{
    m_owner = owner;
    m_itemName = std::move(itemName);
    m_form = form;
    m_accepted.clear();
    m_stopped.clear();
    m_ignoreSame = false;
}

void TMMHelper::TermErr()
{
    m_owner = 0;
    m_itemName = nullptr;
    m_form = nullptr;
    m_accepted.clear();
    m_stopped.clear();
    m_ignoreSame = false;
}

int TMMHelper::Show(const TErrEntry &entry, const QStringList &params)
{
    TMsgMgr *mgr = TMsgMgr::Instance();
    TMsgShown shown = mgr->Compose(m_owner, entry, params.mid(0, 5));
    if (entry.row >= 1) {
        QString line = QStringLiteral("明細%1行目").arg(entry.row);
        if (m_itemName) {
            QString code;
            QString name;
            m_itemName(m_form, entry.row, code, name);
            code = code.trimmed();
            name = name.trimmed();
            // With one of the two blank, the outer trim takes the separator off again: code "A1"
            // without a name gives （A1）.
            if (!code.isEmpty() || !name.isEmpty())
                line
                    += QStringLiteral("（%1）").arg(QStringList { code, name }.join(QChar(0x3000)).trimmed());
        }
        shown.text = line + QLatin1Char('\n') + shown.text;
    }
    return mgr->Show(shown);
}

bool TMMHelper::DispErrMsg(const QString &errorText, int *errRow, int *errItemIdx, const QStringList &params)
{
    const QList<TErrEntry> entries = ParseErrorText(errorText);
    if (entries.isEmpty()) {
        // A failure without a text is still a failure: it must not pass as "only warnings".
        TErrEntry unknown;
        Show(unknown, params);
        setPosition(errRow, errItemIdx, unknown);
        return false;
    }

    // Errors are looked for in the whole text first, so with a warning followed by an error the
    // operator sees just the error and is not asked about an action that is undone anyway.
    for (const TErrEntry &e : entries) {
        if (e.kind == TErrEntry::Kind::Error) {
            Show(e, params);
            setPosition(errRow, errItemIdx, e);
            return false;
        }
    }

    for (const TErrEntry &e : entries) {
        if (m_stopped.contains(e.code))
            continue;
        const Accepted place { e.row, e.item, e.code };
        // A known place is asked again while m_ignoreSame is off; the flag then keeps it from
        // entering the list twice.
        const bool known = m_accepted.contains(place);
        if (known && m_ignoreSame)
            continue;
        if (!answerGoesOn(Show(e, params))) {
            setPosition(errRow, errItemIdx, e);
            return false;
        }
        if (!known)
            m_accepted << place;
    }
    return true;
}

int TMMHelper::DispMsg(HWND owner, const QString &codeOrText, const QStringList &params)
{
    return TMsgMgr::Instance()->DispMsg(owner ? owner : m_owner, codeOrText, params);
}

void TMMHelper::StopErr(const QString &code)
{
    if (!code.isEmpty())
        m_stopped.insert(code);
}

void TMMHelper::ClrErr(const QString &code)
{
    if (code.isEmpty()) {
        m_accepted.clear();
        m_stopped.clear();
        return;
    }
    m_stopped.remove(code);
    m_accepted.removeIf([&code](const Accepted &a) { return a.code == code; });
}

void TMMHelper::ClearRow(int row)
{
    const int line = row + 1;
    m_accepted.removeIf([line](const Accepted &a) { return a.row == line; });
}

void TMMHelper::InsertRow(int row)
{
    // Lines from the inserted one on move down by one; the header (0) never moves.
    const int line = row + 1;
    for (Accepted &a : m_accepted) {
        if (a.row >= line && a.row >= 1)
            ++a.row;
    }
}

void TMMHelper::DeleteRow(int row)
{
    const int line = row + 1;
    m_accepted.removeIf([line](const Accepted &a) { return a.row == line; });
    for (Accepted &a : m_accepted) {
        if (a.row > line)
            --a.row;
    }
}
