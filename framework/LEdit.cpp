/*
 * A line edit whose text is limited in CP932 bytes and which fills linked fields with the reading
 * of what is typed through an input method. inputMethodEvent turns the events of the platform into
 * ImeStartComp, ImeComp and ImeEndComp, which collect the reading in pairs of buffers: the Conf
 * ones hold what is committed, the Disp ones what is committed plus the running composition.
 * Entering the field loads these buffers from the targets, and leaving it derives the kana and
 * Latin texts and writes them out. The conversions work on half-width kana, so a reading passes
 * through ToHalfWidthKana before it reaches them. The validator repairs edits by comparing them
 * with the text before the edit.
 */
#include "framework/LEdit.h"

#include "framework/ZelForm.h"
#include "base/Cp932.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/WinMessages.h"

#include <QFocusEvent>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStringList>
#include <QValidator>

#include <algorithm>

namespace
{

// Upper bound in bytes of each reading buffer, applied even where a target field would take more.
constexpr int kBufferBytes = 1023;
// Byte limit for the collected reading while no enabled m_knp field sets one.
constexpr int kDefaultKnpLimit = 40;

// ---------------------------------------------------------------------------
// Reading conversions. Both work on CP932 bytes, where the half-width
// katakana are the single bytes 0xA1 to 0xDF.

QByteArray bytes(const char *utf8)
{
    return cp932::encode(QString::fromUtf8(utf8));
}

const QList<QByteArray> &companyPrefixes()
{
    static const QList<QByteArray> prefixes { bytes("(ｶﾌﾞ)"), bytes("ｶﾌﾞｼｷｶﾞｲｼｬ"), bytes("ｶﾌﾞｼｷｶｲｼｬ"),
        bytes("(ﾕｳ)"), bytes("ﾕｳｹﾞﾝｶﾞｲｼｬ"), bytes("ﾕｳｹﾞﾝｶｲｼｬ") };
    return prefixes;
}

// Gives the number of bytes to skip at the front, 0 without a prefix. One prefix is skipped at
// most: "(ｶﾌﾞ)ﾔﾏﾀﾞ" gives 5, the bytes of "(ｶﾌﾞ)".
qsizetype skipCompanyPrefix(const QByteArray &s)
{
    for (const QByteArray &p : companyPrefixes()) {
        if (s.startsWith(p))
            return p.size();
    }
    return 0;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// True when a two-byte character starts at i. A lead byte at the very end does not count, so a
// caller that steps two bytes on stays within the string.
bool isDoubleByte(const QByteArray &s, qsizetype i)
{
    return cp932::isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()
        && cp932::isTrailByte(static_cast<unsigned char>(s[i + 1]));
}

// clang-format off
struct KanaRow { const char *kana; const char *out; };
// Single kana, space-separated, with their spellings.
const KanaRow kSingles[] = {
    {"ｱ ｲ ｳ ｴ ｵ",      "A I U E O"},
    {"ｶ ｷ ｸ ｹ ｺ",      "KA KI KU KE KO"},
    {"ｻ ｼ ｽ ｾ ｿ",      "SA SI SU SE SO"},
    {"ﾀ ﾁ ﾂ ﾃ ﾄ",      "TA TI TU TE TO"},
    {"ﾅ ﾆ ﾇ ﾈ ﾉ",      "NA NI NU NE NO"},
    {"ﾊ ﾋ ﾌ ﾍ ﾎ",      "HA HI HU HE HO"},
    {"ﾏ ﾐ ﾑ ﾒ ﾓ",      "MA MI MU ME MO"},
    {"ﾔ ﾕ ﾖ",          "YA YU YO"},
    {"ﾗ ﾘ ﾙ ﾚ ﾛ",      "RA RI RU RE RO"},
    {"ﾜ ｦ ﾝ",          "WA WO N"},
    {"ｶﾞ ｷﾞ ｸﾞ ｹﾞ ｺﾞ", "GA GI GU GE GO"},
    {"ｻﾞ ｼﾞ ｽﾞ ｾﾞ ｿﾞ", "ZA ZI ZU ZE ZO"},
    {"ﾀﾞ ﾁﾞ ﾂﾞ ﾃﾞ ﾄﾞ", "DA DI DU DE DO"},
    {"ﾊﾞ ﾋﾞ ﾌﾞ ﾍﾞ ﾎﾞ", "BA BI BU BE BO"},
    {"ﾊﾟ ﾋﾟ ﾌﾟ ﾍﾟ ﾎﾟ", "PA PI PU PE PO"},
    {"ｳﾞ",             "VU"},
};

// The small kana that follow a kana, in the order of the endings below.
const char kSmallKana[] = "ｬ ｭ ｮ ｧ ｨ ｩ ｪ ｫ";

// Kana followed by a small kana: consonant prefix plus ending.
struct SmallGroup { const char *kana; const char *prefixes; const char *endings; };
// kana and prefixes are parallel lists: the n-th prefix belongs to the n-th kana, so an entry must
// be added to or removed from both. The endings follow the order of kSmallKana. ｷ with ｬ gives K +
// YA = KYA, ｼ with ｮ gives S + YO = SYO.
const SmallGroup kSmallGroups[] = {
    {"ｷ ｼ ﾁ ﾆ ﾋ ﾐ ﾘ ｷﾞ ｼﾞ ﾁﾞ ﾆﾞ ﾋﾞ ﾋﾟ ﾐﾞ ﾘﾞ",
     "K S T N H M R G Z D N B P M R",
     "YA YU YO YA YI YU YE YO"},
    {"ｶ ｹ ｺ ｻ ｽ ｾ ｿ ﾀ ﾄ ﾅ ﾇ ﾈ ﾉ ﾊ ﾍ ﾎ ﾏ ﾑ ﾒ ﾓ ﾔ ﾕ ﾖ ﾗ ﾙ ﾚ ﾛ ﾜ ｦ ﾝ "
     "ｶﾞ ｸﾞ ｹﾞ ｺﾞ ｻﾞ ｽﾞ ｾﾞ ｿﾞ ﾀﾞ ﾂﾞ ﾄﾞ ﾊﾞ ﾌﾞ ﾍﾞ ﾎﾞ ﾊﾟ ﾌﾟ ﾍﾟ ﾎﾟ ｱ ｴ ｵ",
     "K K K S S S S T T N N N N H H H M M M M Y Y Y R R R R W W N "
     "G G G G Z Z Z Z D D D B B B B P P P P A E O",
     "YA YU YO WA WI WU WE WO"},
};

// Rows spelled apart: the spellings with ｬ ｭ ｮ ｧ ｨ ｩ ｪ ｫ.
const KanaRow kSmallSpecial[] = {
    {"ﾃ",  "THA THU THO TWA THI TWU THE TWO"},
    {"ﾃﾞ", "DHA DHU DHO DWA DHI DWU DHE DWO"},
    {"ﾂ",  "TYA TYU TYO TSA TSI TSU TSE TSO"},
    {"ｳ",  "UYA UYU UYO WHA WHI WHU WHE WHO"},
    {"ﾌ",  "FYA HYU HYO FWA FWI FWU FWE FWO"},
    {"ｸ",  "QYA QYU QYO QWA QWI QWU QWE QWO"},
    {"ｲ",  "IYA IYU IYO IWA IWI IWU YE IWO"},
    {"ｳﾞ", "VYA VYU VYO VA VI VU VE VO"},
};
// clang-format on

QStringList words(const char *list)
{
    return QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Key (CP932 bytes) to spelling; built once, on first use.
const QHash<QByteArray, QByteArray> &kanaTable()
{
    // Keys are one to three bytes long: a kana, perhaps a sound mark, perhaps a small kana, as in
    // ｷﾞｬ. Kana2AnkBytes relies on that maximum when it looks for the longest match. A small kana
    // or a long-vowel mark standing alone has no key.
    static const QHash<QByteArray, QByteArray> table = [] {
        QHash<QByteArray, QByteArray> t;
        auto add = [&t](const QString &kana, const QString &out) {
            t.insert(cp932::encode(kana), out.toLatin1());
        };
        for (const KanaRow &r : kSingles) {
            const QStringList k = words(r.kana), o = words(r.out);
            for (qsizetype i = 0; i < k.size(); ++i)
                add(k[i], o[i]);
        }
        const QStringList small = words(kSmallKana);
        for (const SmallGroup &g : kSmallGroups) {
            const QStringList k = words(g.kana), p = words(g.prefixes), e = words(g.endings);
            for (qsizetype i = 0; i < k.size(); ++i) {
                // Each kana of the group is combined with all eight small kana.
                for (qsizetype j = 0; j < small.size(); ++j)
                    add(k[i] + small[j], p[i] + e[j]);
            }
        }
        for (const KanaRow &r : kSmallSpecial) {
            const QStringList o = words(r.out);
            for (qsizetype j = 0; j < small.size(); ++j)
                add(QString::fromUtf8(r.kana) + small[j], o[j]);
        }
        t.insert("-", "-");
        for (char c = '0'; c <= '9'; ++c)
            t.insert(QByteArray(1, c), QByteArray(1, c));
        // Both cases of a letter lead to the upper-case one, so the Latin result has no lower-case
        // letters.
        for (char c = 'a'; c <= 'z'; ++c) {
            t.insert(QByteArray(1, c), QByteArray(1, char(c - 'a' + 'A')));
            t.insert(QByteArray(1, char(c - 'a' + 'A')), QByteArray(1, char(c - 'a' + 'A')));
        }
        return t;
    }();
    return table;
}

constexpr unsigned char kSmallTsu = 0xAF; // ｯ

// Full-width katakana U+30A1..U+30F6 in half-width katakana.
// clang-format off
const char *const kHalfKatakana[] = {
    "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ",
    "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ", "ｺﾞ",
    "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ",
    "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ", "ﾃ", "ﾃﾞ", "ﾄ", "ﾄﾞ",
    "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ",
    "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ", "ﾍ", "ﾍﾞ", "ﾍﾟ", "ﾎ", "ﾎﾞ", "ﾎﾟ",
    "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ",
    "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ",
    "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ",
    "ﾜ", "ﾜ", "ｲ", "ｴ", "ｦ", "ﾝ", "ｳﾞ", "ｶ", "ｹ",
};
// clang-format on
static_assert(sizeof(kHalfKatakana) / sizeof(kHalfKatakana[0]) == 0x30F6 - 0x30A1 + 1);

// A character that can stand in a reading: kana, sound marks, the long-vowel
// mark, Latin letters, digits and hyphens, full or half width.
bool isReadingChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x309B && u <= 0x309C) || (u >= 0x30A1 && u <= 0x30FC)
        || (u >= 0xFF66 && u <= 0xFF9F) || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z')
        || (u >= u'a' && u <= u'z') || u == u'-' || (u >= 0xFF10 && u <= 0xFF19)
        || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A) || u == 0xFF0D || u == 0x2212;
}

bool isReading(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isReadingChar);
}

// Sound marks alone do not count as kana. inputMethodEvent uses this so that a composition of
// Latin letters only does not replace the kana remembered before it.
bool hasKana(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA) || (u >= 0xFF66 && u <= 0xFF9D);
    });
}

// A negative limit counts as 0; FitBytes can arrive at one when the kept text alone is over the
// maximum.
QString cutBytes(const QString &s, int bytes)
{
    return cp932::cut(s, std::max(0, bytes));
}

// Appending with a limit: all of `add` when it fits, else as much as fits.
void appendLimited(QString &buffer, const QString &add, int limit)
{
    // With a limit of 10 and 8 bytes in the buffer, an addition of 4 bytes is cut to 2. A full
    // buffer stays as it is; nothing already in it is removed.
    limit = std::min(limit, kBufferBytes);
    const int have = static_cast<int>(cp932::byteLength(buffer));
    if (have + cp932::byteLength(add) <= limit)
        buffer += add;
    else if (limit - have > 0)
        buffer += cutBytes(add, limit - have);
}

// Keeps the user's edits within the byte limit.
class ByteLimitValidator : public QValidator
{
public:
    // before points at the edit's own m_prevText and is read anew at each validation, so it has to
    // live as long as the validator.
    ByteLimitValidator(TLEdit *edit, const QString *before)
        : QValidator(edit)
        , m_edit(edit)
        , m_before(before)
    {
    }

    // Corrects the input in place and accepts it, so an edit is shortened instead of refused.
    // Unstorable characters go first, so that the bytes are counted on text that CP932 can hold. A
    // maximum of 0 means no limit.
    State validate(QString &input, int &pos) const override
    {
        if (!cp932::isStorable(input)) {
            input = TLEdit::DropUnstorable(*m_before, input, &pos);
            m_edit->NoteCharactersRemoved();
        }
        const int max = m_edit->MaxLength();
        if (max > 0 && cp932::byteLength(input) > max)
            input = TLEdit::FitBytes(*m_before, input, max, &pos);
        return Acceptable;
    }

private:
    TLEdit *m_edit;
    const QString *m_before;
};

} // namespace

// ---------------------------------------------------------------------------
// Conversions

QByteArray TLEdit::Kana2AnkBytes(const QByteArray &s)
{
    const QHash<QByteArray, QByteArray> &table = kanaTable();
    QByteArray out;
    bool doubleNext = false;
    qsizetype i = skipCompanyPrefix(s);
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isDoubleByte(s, i)) {
            i += 2;
            continue;
        }
        if (c == kSmallTsu) {
            doubleNext = true;
            ++i;
            continue;
        }
        bool taken = false;
        // Three bytes are tried first: starting with one would read ｷﾞｬ as KI and lose the rest of
        // the syllable.
        for (qsizetype len = std::min<qsizetype>(3, s.size() - i); len >= 1 && !taken; --len) {
            const auto it = table.constFind(s.mid(i, len));
            if (it == table.constEnd())
                continue;
            const QByteArray &spelling = it.value();
            // Digits and hyphens are dropped until the first letter has been written, so the
            // result does not begin with one.
            if (out.isEmpty()
                && (spelling.startsWith('-') || isDigit(static_cast<unsigned char>(spelling[0]))))
                continue;
            // The small ｯ is written by repeating the first letter of the next spelling, whichever
            // kana that is.
            if (doubleNext)
                out += spelling[0];
            doubleNext = false;
            out += spelling;
            i += len;
            taken = true;
        }
        if (!taken)
            ++i;
    }
    return out;
}

QString TLEdit::Kana2Ank(const QString &source)
{
    return QString::fromLatin1(Kana2AnkBytes(cp932::encode(source)));
}

// Reduces a text to half-width katakana, digits and hyphens. Other single bytes, such as Latin
// letters and spaces, are dropped, while the first two-byte character ends the result, unlike in
// Kana2AnkBytes, which steps over it. Digits and hyphens before the first kana are left out:
// "12ｱｲ-3" becomes "ｱｲ-3".
QByteArray TLEdit::ModAnkKanaBytes(const QByteArray &s)
{
    QByteArray out;
    qsizetype i = skipCompanyPrefix(s);
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isDoubleByte(s, i))
            break;
        const bool digitOrHyphen = isDigit(c) || c == '-';
        if (out.isEmpty() && digitOrHyphen)
            continue;
        if ((c >= 0xA1 && c <= 0xDF) || digitOrHyphen)
            out += char(c);
    }
    return out;
}

QString TLEdit::ModAnkKana(const QString &source)
{
    return cp932::decode(ModAnkKanaBytes(cp932::encode(source)));
}

int TLEdit::Kana2AnkKeyCount()
{
    return static_cast<int>(kanaTable().size());
}

// Hiragana is first shifted to katakana and then looked up by its distance from U+30A1: か U+304B
// becomes U+30AB, entry 10, ｶ. Voiced kana turn into two characters, so the result can be longer
// than the source. Characters without a half-width form here, such as kanji, pass unchanged.
QString TLEdit::ToHalfWidthKana(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u >= 0x3041 && u <= 0x3096)
            u += 0x60; // hiragana to katakana
        if (u >= 0x30A1 && u <= 0x30F6) {
            out += QString::fromUtf8(kHalfKatakana[u - 0x30A1]);
        } else if (u == 0x30FC) {
            out += QChar(0xFF70); // ｰ
        } else if (u == 0x309B || u == 0x3099) {
            out += QChar(0xFF9E);
        } else if (u == 0x309C || u == 0x309A) {
            out += QChar(0xFF9F);
        } else if (u == 0x30FB) {
            out += QChar(0xFF65);
        } else if (u == 0x3002) {
            out += QChar(0xFF61);
        } else if (u == 0x300C) {
            out += QChar(0xFF62);
        } else if (u == 0x300D) {
            out += QChar(0xFF63);
        } else if (u == 0x3001) {
            out += QChar(0xFF64);
        } else if (u == 0x3000) {
            out += QLatin1Char(' ');
        } else if (u == 0x2212) {
            out += QLatin1Char('-');
        } else if (u >= 0xFF01 && u <= 0xFF5E) {
            // Full-width ASCII keeps its order, so a fixed distance is enough: Ａ U+FF21 becomes
            // 0x41, A.
            out += QChar(char16_t(u - 0xFF01 + 0x21));
        } else {
            out += QChar(u);
        }
    }
    return out;
}

namespace
{

// The parts of `after` that an edit of `before` kept in front and behind, and what it inserted between.
struct EditParts {
    QString head, inserted, tail;
};

// Finds the edit by the longest common front, then the longest common end. The end may use only
// what the front left over; otherwise the two would overlap in repeated text: "aa" to "aaa" gives
// head "aa", inserted "a" and an empty tail.
EditParts splitEdit(const QString &before, const QString &after)
{
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (
        suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return { after.left(prefix), after.mid(prefix, after.size() - prefix - suffix), after.right(suffix) };
}

} // namespace

QString TLEdit::DropUnstorable(const QString &before, const QString &after, int *cursor)
{
    // The whole text is cleaned: what stood before may have been set by a program.
    const EditParts p = splitEdit(before, after);
    const QString head = cp932::storableOnly(p.head);
    const QString kept = cp932::storableOnly(p.inserted);
    // The cursor lands behind what was kept of the insertion, counted in characters of the cleaned
    // text and not of the input. A null cursor is allowed.
    if (cursor)
        *cursor = static_cast<int>(head.size() + kept.size());
    return head + kept + cp932::storableOnly(p.tail);
}

void TLEdit::NoteCharactersRemoved()
{
    // Told after the edit is done, never from inside the validator.
    if (m_removedNotePending)
        return;
    // The flag merges several removals before the posted call into one note. It is cleared before
    // the signal and the message, so that a removal made while those run can post a note of its
    // own.
    m_removedNotePending = true;
    win::PostCall(this, [this] {
        m_removedNotePending = false;
        Q_EMIT CharactersRemoved(this);
        (void)TMsgMgr::Instance()->DispMsg(QStringLiteral("0000W_CHAR_REMOVED"));
    });
}

// Shortens only what was inserted and leaves the text around it whole. With a maximum of 6, "abcd"
// edited to "abXYZcd" has room for 6 - 4 = 2 bytes and becomes "abXYcd", the cursor at 4. Where
// the kept parts alone fill the maximum, nothing of the insertion stays.
QString TLEdit::FitBytes(const QString &before, const QString &after, int maxBytes, int *cursor)
{
    const EditParts p = splitEdit(before, after);
    const QString &head = p.head;
    const QString &tail = p.tail;
    const QString &inserted = p.inserted;
    const int room = maxBytes - static_cast<int>(cp932::byteLength(head) + cp932::byteLength(tail));
    const QString kept = cutBytes(inserted, room);
    if (cursor)
        *cursor = static_cast<int>(head.size() + kept.size());
    return head + kept + tail;
}

// ---------------------------------------------------------------------------
// The control

TLEdit::TLEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new ByteLimitValidator(this, &m_prevText));
    // textChanged comes after validation, so during an edit m_prevText still holds the text before
    // it. The signal also follows setText, which keeps the copy right after a change by the
    // program.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) { m_prevText = t; });
    UpdateColor();
}

TLEdit::~TLEdit() = default;

bool TLEdit::WantSpecialKey(int key) const
{
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return GetUseTabKeyDown();
    return true; // arrows and Enter are the edit's own keys
}

// Disabled outranks focused: a disabled edit shows the button face colour whatever the tracker
// says.
void TLEdit::UpdateColor()
{
    if (!isEnabled())
        zel::SetBackColor(this, zel::BtnFaceColor());
    else
        zel::SetBackColor(this, m_tracker.Entered() ? zel::FocusColor() : zel::WindowColor());
}

void TLEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateColor();
}

void TLEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entered other than by the mouse, the text is selected whole (typing
    // replaces it), however the focus came: Tab, Enter or the program.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason)
        selectAll();
    // The tracker decides whether a focus event counts as entering; DoEnter does not run for each
    // gain of focus, nor DoExit for each loss.
    if (m_tracker.FocusIn())
        DoEnter();
}

void TLEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_tracker.FocusOut(this))
        DoExit();
}

void TLEdit::DoEnter()
{
    UpdateColor();
    // The buffers are prepared before OnEnter is emitted, so its receivers find the links ready.
    if (m_linked)
        OnEnterFunc();
    Q_EMIT OnEnter(this);
}

void TLEdit::DoExit()
{
    UpdateColor();
    if (GetTopCaret()) {
        deselect();
        setCursorPosition(0);
    }
    // The linked fields are filled before OnExit is emitted, so its receivers can already read
    // them.
    if (m_linked)
        OnExitFunc();
    Q_EMIT OnExit(this);
}

void TLEdit::keyPressEvent(QKeyEvent *event)
{
    // The state of the space bar is noted before the KillSpace test below, which asks for it.
    // Auto-repeat is left out here as on release, so only the real press and release count.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(true);
    // A claimed Tab is the form's; with Ctrl it moves nothing.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && GetUseTabKeyDown()) {
        event->accept();
        return;
    }
    // With KillSpace on, printable characters typed while the space bar is down are swallowed;
    // keys without text, such as the arrows, still get through.
    if (GetKillSpace() && zel::SpaceDown() && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TLEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(false);
    QLineEdit::keyReleaseEvent(event);
    // Emptying the field by hand also empties the linked ones. During a composition text() can be
    // empty while the user still edits the uncommitted part, so these keys then erase nothing.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && text().isEmpty()
        && !m_imeSession)
        Erase();
}

// ---------------------------------------------------------------------------
// Reading links

void TLEdit::Link(QPointer<QLineEdit> &slot, QLineEdit *target, TZelForm *form, short mode)
{
    // Each Set method fills its own slot, but form and mode are shared by all links: the last call
    // decides both. The edit counts as linked from then on, even with a null target.
    slot = target;
    m_form = form;
    m_mode = mode;
    m_linked = true;
}

void TLEdit::SetRykp(QLineEdit *target, TZelForm *form, short mode)
{
    Link(m_rykp, target, form, mode);
}

void TLEdit::SetKnp(QLineEdit *target, TZelForm *form, short mode)
{
    Link(m_knp, target, form, mode);
}

void TLEdit::SetInkp(QLineEdit *target, TZelForm *form, short mode)
{
    Link(m_inkp, target, form, mode);
}

void TLEdit::SetInap(QLineEdit *target, TZelForm *form, short mode)
{
    Link(m_inap, target, form, mode);
}

bool TLEdit::Enabled(const QLineEdit *target)
{
    // A null target counts as not enabled. Callers that must tell a missing field from a disabled
    // one test the pointer as well.
    return target && target->isEnabled();
}

bool TLEdit::AnyTarget() const
{
    return Enabled(m_rykp) || Enabled(m_knp) || Enabled(m_inkp) || Enabled(m_inap);
}

int TLEdit::Limit(const QLineEdit *target)
{
    // For a TLEdit this is its byte limit, where 0 means none; for another line edit its character
    // limit is used as the number of bytes. A null target gives 0.
    if (const auto *l = qobject_cast<const TLEdit *>(target))
        return l->MaxLength();
    return target ? target->maxLength() : 0;
}

int TLEdit::KnpLimit() const
{
    return Enabled(m_knp) ? Limit(m_knp) : kDefaultKnpLimit;
}

void TLEdit::ShowInTarget(QLineEdit *target, const QString &text, QString *confirmed, QString *display)
{
    // The text is read back after setting because the field may have shortened it; both buffers
    // then hold what it really shows. The target must not be null.
    target->setText(text);
    *confirmed = cutBytes(target->text(), kBufferBytes);
    *display = *confirmed;
}

void TLEdit::OnEnterFunc()
{
    m_knpConf.clear();
    m_knpDisp.clear();
    m_inkpConf.clear();
    m_inkpDisp.clear();
    m_inapConf.clear();
    m_inapDisp.clear();
    // The text at entry is kept so that OnExitFunc can tell whether anything changed and leave the
    // targets alone if not.
    m_entry = cutBytes(text(), kBufferBytes);
    if (Enabled(m_inkp))
        m_inkpConf = m_inkpDisp = cutBytes(m_inkp->text(), kBufferBytes);
    if (Enabled(m_inap))
        m_inapConf = m_inapDisp = cutBytes(m_inap->text(), kBufferBytes);
    // Only the Conf buffer is loaded here. m_knpDisp stays empty until a composition fills it, and
    // OnExitFunc takes an empty one as a sign to look for another source.
    if (Enabled(m_knp))
        m_knpConf = cutBytes(m_knp->text(), kBufferBytes);
    if (!m_knp)
        m_reading.clear();
    if (m_form)
        m_form->Ctrl_Enter(this);
}

// Three cases, met again wherever the reading is stored: an enabled m_knp field holds the reading
// itself, without such a field m_reading holds it, and a field that is linked but disabled leaves
// both as they are.
void TLEdit::TakeConfirmedFromTargets()
{
    if (Enabled(m_knp))
        m_knpConf = cutBytes(m_knp->text(), kBufferBytes);
    else if (!m_knp)
        m_knpConf = cutBytes(m_reading, kBufferBytes);
}

void TLEdit::ImeStartComp()
{
    m_composing = true;
    m_knpDisp.clear();
    m_inkpDisp.clear();
    m_inapDisp.clear();
    if (!AnyTarget())
        return;
    // The reading is taken again from the field, so a change made there since the last composition
    // is kept and the new reading is added behind it.
    TakeConfirmedFromTargets();
}

// Takes one step of a composition: a committed reading is added to the Conf buffers for good, a
// running one only to the Disp buffers. Both can come in one call, the commit being handled first;
// the composition then stays open. Without a running part the Disp buffers return to the Conf ones
// and the composition ends.
void TLEdit::ImeComp(bool hasResult, const QString &resultReading, bool hasComp, const QString &compReading)
{
    if (!AnyTarget())
        return;
    // A call with no composition open first takes over what the targets show, so that the addition
    // below does not start from old buffers.
    if (!m_composing) {
        TakeConfirmedFromTargets();
        if (Enabled(m_inkp))
            m_inkpConf = cutBytes(m_inkp->text(), kBufferBytes);
        if (Enabled(m_inap))
            m_inapConf = cutBytes(m_inap->text(), kBufferBytes);
        m_composing = true;
    }
    if (hasResult) {
        appendLimited(m_knpConf, resultReading, KnpLimit());
        if (Enabled(m_knp))
            m_knp->setText(m_knpConf);
        else if (!m_knp)
            m_reading = m_knpConf;
        if (Enabled(m_inkp))
            appendLimited(m_inkpConf, ModAnkKana(resultReading), Limit(m_inkp));
        if (Enabled(m_inap))
            appendLimited(m_inapConf, Kana2Ank(resultReading), Limit(m_inap));
    }
    if (hasComp) {
        // Starting from the Conf buffer each time makes a new running reading replace the previous
        // one: with ﾔﾏ committed, ﾀ gives ﾔﾏﾀ, and the next step ﾀﾞ gives ﾔﾏﾀﾞ, not ﾔﾏﾀﾀﾞ.
        m_inkpDisp = m_inkpConf;
        appendLimited(m_inkpDisp, ModAnkKana(compReading), Limit(m_inkp));
        m_inapDisp = m_inapConf;
        appendLimited(m_inapDisp, Kana2Ank(compReading), Limit(m_inap));
    } else {
        m_knpDisp = m_knpConf;
        m_inkpDisp = m_inkpConf;
        m_inapDisp = m_inapConf;
        if (Enabled(m_knp))
            m_knp->setText(m_knpDisp);
        else if (!m_knp)
            m_reading = m_knpDisp;
        m_composing = false;
    }
}

// Closes the composition so that both buffers of each pair agree again. For m_inkp and m_inap the
// committed text wins, which discards a running part that was never committed.
void TLEdit::ImeEndComp()
{
    m_composing = false;
    if (!AnyTarget())
        return;
    if (!m_knpDisp.isEmpty()) {
        if (Enabled(m_knp))
            m_knp->setText(m_knpDisp);
        else if (!m_knp)
            m_reading = m_knpDisp;
    }
    m_knpConf = m_knpDisp;
    m_inkpDisp = m_inkpConf;
    m_inapDisp = m_inapConf;
}

void TLEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString preedit = event->preeditString();
    const QString commit = event->commitString();
    // Converting replaces the kana of the composition by kanji, from which no reading can be had.
    // The last composition that reads as kana is therefore remembered: after やまだ turns into 山田,
    // the reading is still known.
    if (!preedit.isEmpty() && isReading(preedit) && hasKana(preedit))
        m_lastKana = preedit;

    // A session opens with the first event that has any text, so a commit without a composition
    // before it also passes through ImeStartComp.
    if (!m_imeSession && (!preedit.isEmpty() || !commit.isEmpty())) {
        m_imeSession = true;
        ImeStartComp();
    }
    if (m_imeSession) {
        // The reading of a commit: the commit itself when it reads as kana
        // (or Latin letters and digits), else the kana typed before converting it.
        QString resultReading;
        if (!commit.isEmpty())
            resultReading = ToHalfWidthKana(isReading(commit) ? commit : m_lastKana);
        const QString compReading = ToHalfWidthKana(isReading(preedit) ? preedit : m_lastKana);
        ImeComp(!commit.isEmpty(), resultReading, !preedit.isEmpty(),
            preedit.isEmpty() ? QString() : compReading);
        // The remembered kana belongs to the committed text and must not serve as the reading of
        // the next one.
        if (!commit.isEmpty())
            m_lastKana.clear();
        if (preedit.isEmpty()) {
            m_imeSession = false;
            m_lastKana.clear();
            ImeEndComp();
        }
    }
    // The base class gets the event last; until then text() is still without this commit.
    QLineEdit::inputMethodEvent(event);
}

// Fills the linked fields when the text changed since entry. m_inkp comes before m_inap because
// ShowInTarget refreshes m_inkpDisp, from which the Latin text may be made. In mode 0 with ﾔﾏﾀﾞ
// composed, m_inkp gets ﾔﾏﾀﾞ and m_inap YAMADA, or YAMA with a limit of 4. The form is told on
// both ways out.
void TLEdit::OnExitFunc()
{
    if (text() == m_entry) {
        CallCtrlExit();
        return;
    }
    const QString own = text();
    // Mode 0 builds the kana from the collected reading, mode 2 from the edit's own text; the
    // other modes leave m_inkp untouched. In mode 0 without an m_knp field, the reading is added
    // to what m_inkp already shows.
    switch (m_mode) {
    case 0:
        if (Enabled(m_inkp)) {
            QString r;
            if (Enabled(m_knp))
                r = ModAnkKana(m_knp->text());
            else if (m_knp)
                r = m_inkpDisp;
            else
                r = m_inkp->text() + ModAnkKana(m_reading);
            const int max = Limit(m_inkp);
            if (cp932::byteLength(r) <= max || max > 0)
                ShowInTarget(m_inkp, max > 0 ? cutBytes(r, max) : r, &m_inkpConf, &m_inkpDisp);
            else
                ShowInTarget(m_inkp, m_inkpDisp, &m_inkpConf, &m_inkpDisp);
        }
        break;
    case 2:
        if (Enabled(m_inkp)) {
            const QString r = ModAnkKana(own);
            const int max = Limit(m_inkp);
            if (cp932::byteLength(r) <= max || max > 0)
                ShowInTarget(m_inkp, max > 0 ? cutBytes(r, max) : r, &m_inkpConf, &m_inkpDisp);
            else
                ShowInTarget(m_inkp, m_inkpDisp, &m_inkpConf, &m_inkpDisp);
        }
        break;
    default:
        break;
    }
    if (Enabled(m_inap)) {
        QString source;
        // Modes 2 and 3 spell the edit's own text. Mode 0 prefers the composed reading, then the
        // kana of m_inkp, and falls back on the own text; the remaining modes start at the kana of
        // m_inkp.
        switch (m_mode) {
        case 0:
            if (Enabled(m_knp) && !m_knpDisp.isEmpty())
                source = m_knpDisp;
            else if (!m_knp && !m_inkpDisp.isEmpty())
                source = m_inkpDisp;
            else if (Enabled(m_inkp))
                source = m_inkpDisp;
            else
                source = own;
            break;
        case 2:
        case 3:
            source = own;
            break;
        default:
            source = Enabled(m_inkp) ? m_inkpDisp : own;
            break;
        }
        QString r = Kana2Ank(source);
        const int max = Limit(m_inap);
        if (max > 0)
            r = cutBytes(r, max);
        ShowInTarget(m_inap, r, &m_inapConf, &m_inapDisp);
    }
    CallCtrlExit();
}

void TLEdit::CallCtrlExit()
{
    if (m_form)
        m_form->Ctrl_Exit(this);
}

// Empties the enabled targets and their buffers; disabled ones keep their content. The form gets
// Ctrl_Exit once for each target cleared, with this edit and not the target as its argument.
void TLEdit::Erase()
{
    QLineEdit *targets[] = { m_rykp, m_knp, m_inkp, m_inap };
    // The rows match the order of targets; m_rykp has no buffers, hence the null pair that is
    // tested in the loop.
    QString *buffers[][2] = { { nullptr, nullptr }, { &m_knpConf, &m_knpDisp }, { &m_inkpConf, &m_inkpDisp },
        { &m_inapConf, &m_inapDisp } };
    for (int i = 0; i < 4; ++i) {
        QPointer<QLineEdit> target = targets[i];
        if (!Enabled(target))
            continue;
        target->clear();
        if (buffers[i][0]) {
            buffers[i][0]->clear();
            buffers[i][1]->clear();
        }
        CallCtrlExit();
    }
    if (!m_knp)
        m_reading.clear();
    // With the entry text empty as well, leaving the still empty field counts as no change, so
    // OnExitFunc does not fill the cleared targets again.
    m_entry.clear();
}
