/*
 * Turns number text into a checked plain or styled form and back, and swaps the two forms as the
 * edit gains and loses focus. Convert does the parsing, range check and decoration without
 * touching the control; Run calls it with the control's decimals and range and stores the error
 * code, so reading a value also changes ErrCode. Entering shows the plain form and leaving shows
 * the styled one, while m_lastValid carries the text to fall back on. Convert has to accept
 * whatever it can itself produce, since displayed text is fed back into it.
 */
#include "framework/NumEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace
{

constexpr char16_t kTriangle = u'\u25B3'; // △
constexpr char16_t kYen = u'\u00A5'; // ¥ (the code page's 0x5C)

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Inserts "," before every group of three integer digits.
QString groupThousands(const QString &plain)
{
    // The text must carry no sign: "-123" would become "-,123". Working from the right keeps the
    // remaining positions valid: "1234567" gets a comma at 4, then at 1, giving "1,234,567".
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? plain : plain.left(point);
    const QString rest = point < 0 ? QString() : plain.mid(point);
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return intPart + rest;
}

_CDecimal fromCurrency(qint64 value)
{
    // Negating as unsigned keeps the smallest qint64 from overflowing. The sign is put back at the
    // end because the quotient can lose it: -5 gives "0.0005", then "-0.0005".
    const quint64 mag = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    QString text = QString::number(mag / 10000) + QLatin1Char('.')
        + QString::number(mag % 10000).rightJustified(4, QLatin1Char('0'));
    if (value < 0)
        text.prepend(QLatin1Char('-'));
    return _CDecimal(text);
}

qint64 toCurrency(const _CDecimal &d)
{
    // The sign is applied to the finished sum, so -1.2345 becomes -(10000 + 2345) = -12345. Values
    // up to 10^14 give at most 10^18, which fits a qint64.
    const qint64 units = static_cast<qint64>(d.integerPart()) * 10000 + static_cast<qint64>(d.fraction());
    return d.sign() < 0 ? -units : units;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_min(MinLimit())
    , m_max(MaxLimit())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // textEdited fires for user edits but not for setText, so Change can rewrite the text without
    // calling itself again.
    connect(this, &QLineEdit::textEdited, this, [this] { Change(); });
    UpdateColor();
}

TNumEdit::~TNumEdit() = default;

_CDecimal TNumEdit::MaxLimit()
{
    return _CDecimal("100000000000000");
}

_CDecimal TNumEdit::MinLimit()
{
    return _CDecimal("-100000000000000");
}

TNumEdit::Conversion TNumEdit::Convert(
    quint32 style, const QString &text, int decimals, const _CDecimal &min, const _CDecimal &max)
{
    Conversion r;
    // Set before any check, so a failed conversion hands back the input as it came.
    r.text = text;
    auto fail = [&r](int err) {
        r.ok = false;
        r.err = err;
        return r;
    };
    if (text.isEmpty()) {
        r.ok = true;
        // Empty text is ok with err -1; callers that need a number must test err as well as ok.
        r.err = -1;
        return r;
    }

    QString w = text;
    // Decoration is peeled from the outside in, the reverse of how it is added below: "(¥△1,234)"
    // becomes "△1,234" here, and the loop takes the triangle and the comma.
    if (w.startsWith(QLatin1Char('(')))
        w.remove(0, 1);
    if (w.endsWith(QLatin1Char(')')))
        w.chop(1);
    if (w.startsWith(QLatin1Char('\\')) || w.startsWith(QChar(kYen)))
        w.remove(0, 1);

    // From the last character to the first.
    bool negative = false;
    bool minusSeen = false;
    bool pointSeen = false;
    // Going backwards lets characters be removed without disturbing the indexes still to visit. A
    // minus is accepted at either end, so "123-" reads as -123.
    for (qsizetype i = w.size() - 1; i >= 0; --i) {
        const QChar c = w[i];
        if (c == QLatin1Char(',')) {
            w.remove(i, 1);
        } else if (c == QLatin1Char('-')) {
            if (minusSeen || (i != w.size() - 1 && i != 0))
                return fail(-5);
            minusSeen = true;
            negative = true;
            w.remove(i, 1);
        } else if (c == QLatin1Char('.')) {
            if (pointSeen)
                return fail(-4);
            pointSeen = true;
        } else if (isAsciiDigit(c)) {
            // stays
        } else if (c == QChar(kTriangle) && i == 0) {
            negative = true;
            w.remove(0, 1);
        } else {
            return fail(-6);
        }
    }
    if (w.isEmpty())
        return fail(-6);
    if (w.startsWith(QLatin1Char('.')))
        w.prepend(QLatin1Char('0'));

    const qsizetype point = w.indexOf(QLatin1Char('.'));
    const qsizetype intDigits = point < 0 ? w.size() : point;
    // Checked on the digit count, before a _CDecimal is built; leading zeros count too.
    if (intDigits >= 15)
        return fail(negative ? -2 : -3);
    if (point >= 0) {
        // Extra fraction digits are cut, not rounded.
        if (decimals == 0)
            w.truncate(point);
        else
            w.truncate(std::min(w.size(), point + 1 + decimals));
    }

    QString plain = _CDecimal(w).toPlainString();
    // Pads or cuts to exactly the set number of places: with two, "12.5" becomes "12.50".
    if (decimals > 0) {
        qsizetype p = plain.indexOf(QLatin1Char('.'));
        if (p < 0) {
            plain += QLatin1Char('.');
            p = plain.size() - 1;
        }
        const qsizetype have = plain.size() - p - 1;
        if (have < decimals)
            plain += QString(decimals - have, QLatin1Char('0'));
        else
            plain.truncate(p + 1 + decimals);
    }

    const _CDecimal magnitude(plain);
    // Tested after the cut, so "-0.004" with two places shows as "0.00", without sign or red.
    const bool zero = magnitude.isZero();
    const _CDecimal value = negative ? _CDecimal(0) - magnitude : magnitude;
    if (value > max)
        return fail(-3);
    if (value < min)
        return fail(-2);

    // Sign, yen and brackets are added in this order, which the stripping at the top relies on.
    // Grouping comes first because it needs unsigned digits.
    QString display = GetStyleFlag(style, kCommaStyle) ? groupThousands(plain) : plain;
    r.red = GetStyleFlag(style, kMinusRedStyle) && negative && !zero;
    if (negative && !zero)
        display.prepend(GetStyleFlag(style, kTriangleStyle) ? QChar(kTriangle) : QLatin1Char('-'));
    if (GetStyleFlag(style, kYenStyle))
        display.prepend(QChar(kYen));
    if (GetStyleFlag(style, kBracketStyle))
        display = QLatin1Char('(') + display + QLatin1Char(')');
    r.ok = true;
    r.err = 0;
    r.text = display;
    return r;
}

TNumEdit::Conversion TNumEdit::Run(quint32 style, const QString &text)
{
    Conversion c = Convert(style, text, m_decimals, m_min, m_max);
    m_err = c.err;
    return c;
}

bool TNumEdit::CnvDtStyle(quint32 style, QString *text)
{
    // A null pointer returns false and leaves ErrCode as it was.
    if (!text)
        return false;
    const Conversion c = Run(style, *text);
    if (c.ok)
        *text = c.text;
    return c.ok;
}

bool TNumEdit::ChkCharPrms(QChar ch)
{
    return ch == QChar(8) || ch == QLatin1Char(',') || ch == QLatin1Char('-') || ch == QLatin1Char('.')
        || isAsciiDigit(ch);
}

void TNumEdit::SetDecimalPoint(long places)
{
    if (places < 0 || places > 4) {
        m_err = -4;
        return;
    }
    // Text already shown is not converted again; the new places apply from the next conversion.
    m_decimals = static_cast<int>(places);
    m_err = 0;
}

bool TNumEdit::SetLimitMinMax(const _CDecimal &min, const _CDecimal &max)
{
    if (min > max || min < MinLimit() || max > MaxLimit())
        return false;
    m_min = min;
    m_max = max;
    return true;
}

bool TNumEdit::SetLimitMinMaxCurrency(qint64 min, qint64 max)
{
    return SetLimitMinMax(fromCurrency(min), fromCurrency(max));
}

void TNumEdit::GetLimitMinMax(_CDecimal *min, _CDecimal *max) const
{
    if (min)
        *min = m_min;
    if (max)
        *max = m_max;
}

void TNumEdit::Show(const QString &text, bool red)
{
    setText(text);
    // Black is set explicitly so that the red of an earlier negative does not linger.
    zel::SetFontColor(this, red ? QColor(Qt::red) : QColor(Qt::black));
}

// The last valid text, in the control's style when it converts.
void TNumEdit::ShowRestored()
{
    // This can fail although the text was once valid, for example after the range was narrowed;
    // the text is then shown as it stands.
    const Conversion c = Run(m_style, m_lastValid);
    if (c.ok)
        Show(c.text, c.red);
    else
        Show(m_lastValid, false);
}

void TNumEdit::SetStrValue(const QString &text)
{
    // Clearing first means a failure without RestorationStyle leaves the control empty.
    clear();
    const Conversion c = Run(m_style, text);
    if (c.ok) {
        Show(c.text, c.red);
        // Style 0 adds no decoration, so the stored text is plain. An empty text counts as valid
        // and empties m_lastValid too.
        m_lastValid = Run(0, text).text;
        return;
    }
    if (GetRestorationStyle())
        ShowRestored();
}

QString TNumEdit::GetStrValue()
{
    const Conversion c = Run(0, text());
    if (!c.ok || c.err == -1)
        return QString();
    return c.text;
}

void TNumEdit::SetValue(const _CDecimal &value)
{
    clear();
    // Checked here rather than left to SetStrValue, which could put the last valid text back
    // instead of leaving the control empty.
    if (value > m_max) {
        m_err = -3;
        return;
    }
    if (value < m_min) {
        m_err = -2;
        return;
    }
    m_err = 0;
    SetStrValue(value.toPlainString());
}

void TNumEdit::SetValueCurrency(qint64 value)
{
    SetValue(fromCurrency(value));
}

_CDecimal TNumEdit::GetValue()
{
    const Conversion c = Run(0, text());
    if (!c.ok || c.err == -1)
        return _CDecimal(0);
    return _CDecimal(c.text);
}

qint64 TNumEdit::GetValueCurrency()
{
    return toCurrency(GetValue());
}

bool TNumEdit::WantSpecialKey(int key) const
{
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return GetUseTabKeyDown();
    return true;
}

void TNumEdit::UpdateColor()
{
    // The disabled colour takes precedence, even while the control counts as entered.
    if (!isEnabled())
        zel::SetBackColor(this, zel::BtnFaceColor());
    else
        zel::SetBackColor(this, m_tracker.Entered() ? zel::FocusColor() : zel::WindowColor());
}

void TNumEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateColor();
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // The base class goes first so that the selection made in DoEnter is the one that remains.
    QLineEdit::focusInEvent(event);
    if (m_tracker.FocusIn())
        DoEnter();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_tracker.FocusOut(this))
        DoExit();
}

void TNumEdit::DoEnter()
{
    UpdateColor();
    const QString t = text();
    clear();
    // With CommaInputStyle nothing is converted and ErrCode stays. m_lastValid may then hold the
    // display form, which Convert can read back.
    const Conversion plain = GetCommaInputStyle() ? Conversion() : Run(0, t);
    if (GetCommaInputStyle() || plain.ok) {
        // With CommaInputStyle the display form stays while typing.
        const QString shown = GetCommaInputStyle() ? t : plain.text;
        if (GetCommaInputStyle())
            setText(shown);
        else
            Show(shown, false);
        if (m_autoSelect)
            selectAll();
        m_lastValid = shown;
    } else {
        // A text it cannot take, put back to be corrected, stays while it
        // is edited; leaving restores or empties it.
        Show(t, false);
        if (m_autoSelect)
            selectAll();
    }
    // Emitted last, so handlers find the text already in its editing form.
    Q_EMIT OnEnter(this);
}

void TNumEdit::DoExit()
{
    UpdateColor();
    const QString t = text();
    clear();
    // The text was cleared above, so when neither branch below applies the control stays empty.
    const Conversion c = Run(m_style, t);
    if (c.ok) {
        Show(c.text, c.red);
        m_lastValid = Run(0, t).text;
    } else if (GetRestorationStyle()) {
        ShowRestored();
    }
    if (GetTopCaret()) {
        deselect();
        setCursorPosition(0);
    }
    Q_EMIT OnExit(this);
}

void TNumEdit::Change()
{
    if (!GetCommaInputStyle())
        return;
    const int pos = cursorPosition();
    const int before = static_cast<int>(text().size());
    SetStrValue(text());
    const int after = static_cast<int>(text().size());
    // Keeps the caret's distance from the end of the text. Typing 9 into "1,234" after the 2 gives
    // "1,2934" with the caret at 4; it becomes "12,934" and 4 + 6 - 6 leaves the caret after the
    // 9. The clamp covers a restored text that is shorter.
    setCursorPosition(std::clamp(pos + after - before, 0, after));
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(true);
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && GetUseTabKeyDown()) {
        event->accept();
        return;
    }
    const QString t = event->text();
    // Only printable characters are filtered. Editing keys and Ctrl or Alt combinations reach
    // QLineEdit, so pasted text is not checked here but when it is converted.
    if (!t.isEmpty() && t.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if ((GetKillSpace() && zel::SpaceDown()) || !ChkCharPrms(t.at(0))) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TNumEdit::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat sends releases while the key is still held; ignoring them keeps the space bar
    // noted as down until it is let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        zel::NoteSpaceKey(false);
    QLineEdit::keyReleaseEvent(event);
}
