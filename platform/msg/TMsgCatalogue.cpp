/*
 * Reads the message table into a hash by code and takes error texts apart into the entries that
 * refer to it. Parse checks the table line by line, with unescape for the text column and
 * ButtonCount for the default button, and Find later hands out the stored definitions.
 * ParseErrorText works without the table: it reads position, code and kind from the form of the
 * text alone, so a code that Find does not know still gets a kind. Fill and AnswerOfButton serve
 * the step after that, the filled text and the answer id of a button.
 */
#include "platform/msg/TMsgCatalogue.h"

#include "base/ErrorOut.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace
{

// An escaped backslash is used up in one step, so \\n gives a backslash and the letter n, not a
// line feed. An unknown escape or a lone backslash at the end sets ok to false, and the text
// returned is then incomplete.
QString unescape(const QString &text, bool *ok)
{
    QString out;
    out.reserve(text.size());
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= text.size()) {
            *ok = false;
            break;
        }
        switch (text.at(i).unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            *ok = false;
            return out;
        }
    }
    return out;
}

const QRegularExpression &codePattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Z0-9]{4}([A-Z])_[A-Za-z0-9_]+$"));
    return re;
}

// Captures the row and the item. Nine digits at most keep both within int, so toInt cannot
// overflow.
const QRegularExpression &prefixPattern()
{
    // -1 is "none"; no other negative position exists.
    static const QRegularExpression re(QStringLiteral("(-1|\\d{1,9})-(-1|\\d{1,9})-"));
    return re;
}

const QString sqlExcept = QStringLiteral("[SQLEXCEPT]");
const QString internal = QStringLiteral("[INTERNAL]");

} // namespace

bool TMsgCatalogue::Load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    QString why;
    if (!Parse(QString::fromUtf8(file.readAll()), &why))
        return failWith(error, QStringLiteral("%1: %2").arg(path, why));
    return true;
}

bool TMsgCatalogue::Parse(const QString &tsv, QString *error)
{
    // Collected apart from m_defs and moved there at the end, so a failed Parse or Load leaves the
    // earlier catalogue as it was.
    QHash<QString, TMsgDef> defs;
    const QStringList lines = tsv.split(QLatin1Char('\n'));
    bool headerSeen = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // CR LF line ends leave a CR on the last field, which would make the header comparison
        // fail.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        const QStringList f = line.split(QLatin1Char('\t'));
        if (!headerSeen) {
            if (f
                != QStringList { QStringLiteral("code"), QStringLiteral("kind"), QStringLiteral("buttons"),
                    QStringLiteral("default"), QStringLiteral("text") })
                return failWith(error, where + QStringLiteral("header expected"));
            headerSeen = true;
            continue;
        }
        // The split comes before unescape, so a real tab inside the text makes a sixth field and
        // is refused; it has to be written as \t.
        if (f.size() != 5)
            return failWith(error, where + QStringLiteral("5 fields expected, %1 found").arg(f.size()));
        TMsgDef d;
        d.code = f.at(0);
        if (d.code.isEmpty() || d.code.contains(QLatin1Char(' ')))
            return failWith(error, where + QStringLiteral("bad code"));
        if (defs.contains(d.code))
            return failWith(error, where + QStringLiteral("%1 appears twice").arg(d.code));

        const QString kind = f.at(1);
        if (kind == QLatin1String("E"))
            d.kind = TMsgKind::Error;
        else if (kind == QLatin1String("W"))
            d.kind = TMsgKind::Warning;
        else if (kind == QLatin1String("Q"))
            d.kind = TMsgKind::Question;
        else if (kind == QLatin1String("I"))
            d.kind = TMsgKind::Information;
        else
            return failWith(error, where + QStringLiteral("bad kind %1").arg(kind));

        const QString buttons = f.at(2);
        if (buttons == QLatin1String("OK"))
            d.buttons = TMsgButtons::Ok;
        else if (buttons == QLatin1String("OKCANCEL"))
            d.buttons = TMsgButtons::OkCancel;
        else if (buttons == QLatin1String("YESNO"))
            d.buttons = TMsgButtons::YesNo;
        else if (buttons == QLatin1String("YESNOCANCEL"))
            d.buttons = TMsgButtons::YesNoCancel;
        else
            return failWith(error, where + QStringLiteral("bad buttons %1").arg(buttons));

        bool ok = false;
        d.defaultButton = f.at(3).toInt(&ok);
        // The upper limit depends on the buttons read above: 3 passes for YESNOCANCEL and is
        // refused for YESNO.
        if (!ok || d.defaultButton < 1 || d.defaultButton > ButtonCount(d.buttons))
            return failWith(error, where + QStringLiteral("bad default button %1").arg(f.at(3)));

        d.text = unescape(f.at(4), &ok);
        if (!ok || d.text.isEmpty())
            return failWith(error, where + QStringLiteral("bad text"));
        defs.insert(d.code, d);
    }
    if (!headerSeen)
        return failWith(error, QStringLiteral("no header"));
    m_defs = std::move(defs);
    return true;
}

// The pointer leads into m_defs, so it must not be kept past a successful Parse, which replaces
// the hash.
const TMsgDef *TMsgCatalogue::Find(const QString &code) const
{
    const auto it = m_defs.constFind(code);
    return it == m_defs.cend() ? nullptr : &it.value();
}

QStringList TMsgCatalogue::Codes() const
{
    QStringList codes = m_defs.keys();
    codes.sort();
    return codes;
}

// Parameters are copied without being scanned again, so a "%s" inside one stays as it is. "%s:
// %d%%" with "A" and "5" gives "A: 5%".
QString TMsgCatalogue::Fill(const QString &text, const QStringList &params)
{
    QString out;
    out.reserve(text.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar k = text.at(i + 1);
            if (k == QLatin1Char('s') || k == QLatin1Char('d')) {
                if (next < params.size())
                    out += params.at(next);
                ++next;
                ++i;
                continue;
            }
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        // A percent sign at the end or before another character is kept as plain text.
        out += c;
    }
    return out;
}

int TMsgCatalogue::ButtonCount(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::Ok:
        return 1;
    case TMsgButtons::OkCancel:
    case TMsgButtons::YesNo:
        return 2;
    case TMsgButtons::YesNoCancel:
        return 3;
    }
    return 1;
}

// A position outside the box counts as the first button. YesNoCancel gives 6, 7 and 2 for
// positions 1, 2 and 3.
int TMsgCatalogue::AnswerOfButton(TMsgButtons buttons, int position)
{
    switch (buttons) {
    case TMsgButtons::Ok:
        return 1;
    case TMsgButtons::OkCancel:
        return position == 2 ? 2 : 1;
    case TMsgButtons::YesNo:
        return position == 2 ? 7 : 6;
    case TMsgButtons::YesNoCancel:
        return position == 3 ? 2 : position == 2 ? 7 : 6;
    }
    return 1;
}

bool IsMessageCode(const QString &text)
{
    return codePattern().match(text).hasMatch();
}

QList<TErrEntry> ParseErrorText(const QString &errorText)
{
    QList<TErrEntry> entries;
    const QString text = errorText.trimmed();
    qsizetype pos = 0;
    // For "0-24-Z303W_BEFORE_KJNDAY;1000N_CONFIRM_END" the first code is stored as a warning with
    // row 0 and item 24, and pos is left on the ';'. That is skipped, and the second code is
    // stored as a notice with row and item -1.
    while (pos < text.size()) {
        if (text.at(pos) == QLatin1Char(';') || text.at(pos).isSpace()) {
            ++pos;
            continue;
        }
        TErrEntry e;
        // The match has to begin exactly at pos; a free search would find the position of a later
        // message and jump over the code in front.
        const QRegularExpressionMatch prefix = prefixPattern().match(
            text, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (prefix.hasMatch()) {
            e.row = prefix.captured(1).toInt();
            e.item = prefix.captured(2).toInt();
            pos = prefix.capturedEnd();
        }
        const QStringView rest = QStringView(text).mid(pos);
        if (rest.startsWith(sqlExcept) || rest.startsWith(internal)) {
            // Runs to the end: an exception text may contain ';'.
            const bool isSql = rest.startsWith(sqlExcept);
            const QString tail = rest.mid(isSql ? sqlExcept.size() : internal.size()).toString();
            e.kind = TErrEntry::Kind::Error;
            if (isSql) {
                e.code = QStringLiteral("SQLEXCEPT");
                e.param = tail;
            } else if (tail.startsWith(QLatin1String("ERR_PRT_"))) {
                // isCode stays false here, so Compose recognises these codes by their beginning.
                e.code = tail.trimmed();
            } else {
                e.code = QStringLiteral("INTERNAL");
                e.param = tail.trimmed();
            }
            entries << e;
            break;
        }
        qsizetype end = text.indexOf(QLatin1Char(';'), pos);
        if (end < 0)
            end = text.size();
        e.code = text.mid(pos, end - pos).trimmed();
        if (e.code.isEmpty()) {
            // A position with nothing after it is an empty part.
            pos = end;
            continue;
        }
        // The form decides, not the catalogue: a code of the right form that the catalogue lacks
        // stays a code, while text of another form takes everything after it along, later codes
        // included.
        const QRegularExpressionMatch m = codePattern().match(e.code);
        e.isCode = m.hasMatch();
        if (!e.isCode) {
            // A plain text is one message to the end, ';' included.
            e.code = text.mid(pos).trimmed();
            e.kind = TErrEntry::Kind::Error;
            entries << e;
            break;
        }
        pos = end;
        const QChar k = m.captured(1).at(0);
        // Letters other than W and E, such as N or Q, make a notice, which the operator can accept
        // like a warning.
        e.kind = k == QLatin1Char('W') ? TErrEntry::Kind::Warning
            : k == QLatin1Char('E')    ? TErrEntry::Kind::Error
                                       : TErrEntry::Kind::Notice;
        entries << e;
    }
    return entries;
}

bool HasErrorEntry(const QString &errorText)
{
    const QList<TErrEntry> entries = ParseErrorText(errorText);
    return std::any_of(entries.cbegin(), entries.cend(),
        [](const TErrEntry &e) { return e.kind == TErrEntry::Kind::Error; });
}
