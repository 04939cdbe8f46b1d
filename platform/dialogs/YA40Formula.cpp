/*
 * Reads calculation formulas from IriSuKsnshk and computes them with a small recursive descent
 * parser that evaluates while it reads, without building a tree. answer is the full path: it turns
 * the typed texts into decimals, has evaluate run a Parser over the formula text, and rounds the
 * result as the formula says. Inside the parser, syntax errors travel as false returns and
 * arithmetic errors as a thrown int; run turns both into message codes.
 */
#include "platform/dialogs/YA40Formula.h"

#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"

#include <QSqlQuery>

namespace ya40
{
namespace
{

// fromRow reads these columns by position, so a change here must be made there too. The text ends
// without a blank; callers append clauses that begin with one.
const char *const kSelect = "SELECT iKsnshkCd, iKsnshkKb, cKsnshkNm, cKsnshk, cKsnAtaiNm1, cKsnAtaiNm2, "
                            "cKsnAtaiNm3, iKsnDecKetaSu, iKsnHsShr FROM IriSuKsnshk";

Formula fromRow(const QSqlQuery &q)
{
    Formula f;
    f.code = q.value(0).toInt();
    f.kind = q.value(1).toInt();
    f.name = dbvalue::toText(q.value(2));
    f.text = dbvalue::toText(q.value(3));
    for (int i = 0; i < 3; ++i) {
        f.captions[i] = dbvalue::toText(q.value(4 + i)).trimmed();
        if (f.captions[i].isEmpty())
            f.captions[i] = QStringLiteral("値%1").arg(i + 1);
    }
    // Held to the four decimals a _CDecimal carries: a stored 6 becomes 4, a stored -1 becomes 0.
    f.decimals = qBound(0, q.value(7).toInt(), 4);
    f.rounding = q.value(8).toInt();
    return f;
}

// Full-width and other spellings to the plain ones the parser reads.
QString plain(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // The full-width forms lie at a fixed distance from ASCII: U+FF21 (Ａ) less 0xFEE0 is 0x41,
        // the plain A. Digits, signs and parentheses are covered by the same step.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(u - 0xFEE0);
        else if (c == QChar(0x00D7))
            c = QLatin1Char('*');
        else if (c == QChar(0x00F7))
            c = QLatin1Char('/');
        else if (c == QChar(0x2212))
            c = QLatin1Char('-');
        else if (u >= 0x2460 && u <= 0x2462) // ① ② ③
            c = QChar('A' + (u - 0x2460));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        // Upper case comes last, so a full-width ａ is first made a plain a and then A.
        out += c.toUpper();
    }
    return out;
}

// Recursive descent: expr = term {(+|-) term}; term = factor {(*|/) factor};
// factor = [-|+] factor | number | A | B | C | ( expr ).
class Parser
{
public:
    Parser(const QString &text, const _CDecimal *values)
        : m_s(plain(text))
        , m_v(values)
    {
    }

    // Good for one call per Parser, as the position is not reset. Text left after a complete
    // expression is an error, so "A+B)" is refused. *out is written on success alone.
    bool run(_CDecimal *out, QString *error)
    {
        try {
            _CDecimal v;
            if (!expr(&v) || (skip(), m_i != m_s.size())) {
                *error = QStringLiteral("YA40E_FORMULA");
                return false;
            }
            *out = v;
            return true;
        } catch (int) {
            *error = m_zero ? QStringLiteral("YA40E_ZERODIV") : QStringLiteral("YA40E_OVERFLOW");
            return false;
        }
    }

    // One bit per letter, set when factor reads it: "A*C" leaves 1 + 4 = 5.
    int used = 0;

private:
    void skip()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }
    // Gives a null character at the end of the text; it matches no operator, so the loops in expr
    // and term stop there.
    QChar peek()
    {
        skip();
        return m_i < m_s.size() ? m_s.at(m_i) : QChar();
    }
    // Works from left to right: "10-3-2" is 7 - 2 = 5, not 10 - 1.
    bool expr(_CDecimal *v)
    {
        if (!term(v))
            return false;
        for (QChar c = peek(); c == QLatin1Char('+') || c == QLatin1Char('-'); c = peek()) {
            ++m_i;
            _CDecimal r;
            if (!term(&r))
                return false;
            *v = c == QLatin1Char('+') ? *v + r : *v - r;
        }
        return true;
    }
    // Binds tighter than expr because expr takes whole terms. Each step is cut at four decimals,
    // so "1/3*3" gives 0.3333 * 3 = 0.9999.
    bool term(_CDecimal *v)
    {
        if (!factor(v))
            return false;
        for (QChar c = peek(); c == QLatin1Char('*') || c == QLatin1Char('/'); c = peek()) {
            ++m_i;
            _CDecimal r;
            if (!factor(&r))
                return false;
            if (c == QLatin1Char('/')) {
                if (r.isZero()) {
                    m_zero = true;
                    throw _CDecimal::kRangeError;
                }
                *v = *v / r;
            } else {
                *v = *v * r;
            }
        }
        return true;
    }
    bool factor(_CDecimal *v)
    {
        // Each parenthesis or sign calls factor again, so this limits the recursion a long formula
        // can cause. The count is not restored here because the false return ends the parse.
        if (++m_depth > 64)
            return false;
        const QChar c = peek();
        bool ok = false;
        // The sign belongs to the next factor alone, so "-A*B" is (-A)*B, and "2*-3" and "--5" are
        // accepted.
        if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            ++m_i;
            ok = factor(v);
            if (ok && c == QLatin1Char('-'))
                *v = _CDecimal(0) - *v;
        } else if (c == QLatin1Char('(')) {
            ++m_i;
            ok = expr(v) && peek() == QLatin1Char(')');
            if (ok)
                ++m_i;
        } else if (c >= QLatin1Char('A') && c <= QLatin1Char('C')) {
            ++m_i;
            const int n = c.unicode() - 'A';
            used |= 1 << n;
            *v = m_v ? m_v[n] : _CDecimal(0);
            ok = true;
        } else if (c.isDigit() || c == QLatin1Char('.')) {
            // The whole run of digits and dots is taken first and judged afterwards: "1.2.3" and
            // "0.12345" are refused rather than read in part, while ".5" and "5." pass.
            const qsizetype start = m_i;
            int dots = 0, decimals = 0, digits = 0;
            while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == QLatin1Char('.'))) {
                if (m_s.at(m_i) == QLatin1Char('.'))
                    ++dots;
                else if (dots)
                    ++decimals;
                else
                    ++digits;
                ++m_i;
            }
            ok = dots <= 1 && decimals <= 4 && digits <= 14 && digits + decimals > 0;
            if (ok)
                *v = _CDecimal(m_s.mid(start, m_i - start));
        }
        --m_depth;
        return ok;
    }

    QString m_s;
    // Borrowed from the caller, so the array must outlive the parser; null makes each letter count
    // as 0.
    const _CDecimal *m_v;
    qsizetype m_i = 0;
    int m_depth = 0;
    bool m_zero = false;
};

} // namespace

bool readAll(QList<Formula> *formulas, QString *error)
{
    formulas->clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, QString::fromLatin1(kSelect) + QStringLiteral(" ORDER BY iKsnshkCd"), {}, error))
        return false;
    while (q.next())
        formulas->append(fromRow(q));
    return true;
}

bool read(int code, Formula *formula, QString *error)
{
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, QString::fromLatin1(kSelect) + QStringLiteral(" WHERE iKsnshkCd = ?"), { code }, error))
        return false;
    if (!q.next()) {
        *error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    *formula = fromRow(q);
    return true;
}

bool evaluate(const QString &text, const _CDecimal values[3], _CDecimal *answer, QString *error)
{
    Parser p(text, values);
    return p.run(answer, error);
}

int usedValues(const QString &text)
{
    Parser p(text, nullptr);
    _CDecimal v;
    QString e;
    (void)p.run(&v, &e);
    return p.used;
}

bool answer(const Formula &f, const QString values[3], QString *text, QString *error)
{
    _CDecimal v[3];
    for (int i = 0; i < 3; ++i) {
        // A value left empty counts as 0, and "1,200" is read as 1200.
        QString t = values[i].trimmed();
        t.remove(QLatin1Char(','));
        v[i] = _CDecimal(t.isEmpty() ? QStringLiteral("0") : t);
    }
    _CDecimal a;
    if (!evaluate(f.text, v, &a, error))
        return false;
    // 1 cut, 2 up, other half up (the decimal's modes 2, 1, 0).
    const int mode = f.rounding == 1 ? 2 : f.rounding == 2 ? 1 : 0;
    try {
        // Rounds a result already cut to four decimals: 10/3 is 3.3333, which at two decimals
        // gives 3.33 when cut and 3.34 when rounded up. A null text and a throw are both reported
        // as overflow.
        const QString out = a.toQString(f.decimals, mode);
        if (out.isNull()) {
            *error = QStringLiteral("YA40E_OVERFLOW");
            return false;
        }
        *text = out;
    } catch (int) {
        *error = QStringLiteral("YA40E_OVERFLOW");
        return false;
    }
    return true;
}

} // namespace ya40
