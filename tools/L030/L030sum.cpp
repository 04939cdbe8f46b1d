#include "tools/L030/L030sum.h"

#include "base/NumText.h"
#include "platform/db/DbValue.h"

#include <algorithm>

L030JournalRows::L030JournalRows(const std::array<Kind, kColumns> &kinds)
    : m_kinds(kinds)
{
    m_lastText.fill({ -1, -1 });
}

int L030JournalRows::intern(int column, QByteArrayView bytes)
{
    // A slip's rows follow each other: most texts are one of the last two
    // again (a slip's remarks alternate).
    std::array<int, 2> &last = m_lastText[size_t(column)];
    for (const int i : last) {
        if (i >= 0 && QByteArrayView(m_bytes[size_t(i)]) == bytes)
            return i;
    }
    // Looked up on the row's bytes: a copy only for a new text.
    auto it = m_textIndex.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
    int index;
    if (it != m_textIndex.constEnd()) {
        index = *it;
    } else {
        const QByteArray key = bytes.toByteArray();
        index = int(m_bytes.size());
        const QString stored = QString::fromUtf8(key);
        QString rendered;
        // Read as the row server reads a text: a date-time in its rendered
        // form. (Stored date-times order as their times.)
        m_bytes.push_back(key);
        m_texts.push_back(dbvalue::renderStoredDateTime(stored, &rendered) ? rendered : stored);
        m_textIndex.insert(key, index);
    }
    last = { index, last[0] };
    return index;
}

void L030JournalRows::add(const Cell *cells)
{
    Row &r = m_rows.emplace_back();
    for (int c = 0; c < kColumns; ++c) {
        const Cell &cell = cells[c];
        if (cell.null) {
            r.nulls |= 1u << c;
            continue;
        }
        const Kind kind = m_kinds[size_t(c)];
        setValue(r, c, kind == Kind::Text || kind == Kind::DateTime ? intern(c, cell.text) : cell.value);
    }
}

QString L030JournalRows::text(int row, int column) const
{
    return render(m_rows[size_t(row)], column);
}

QByteArrayView L030JournalRows::bytes(int row, int column) const
{
    const Row &r = m_rows[size_t(row)];
    if (r.nulls & (1u << column))
        return QByteArrayView();
    const QByteArray &b = m_bytes[size_t(value(r, column))];
    return QByteArrayView(b.isNull() ? "" : b.constData(), b.size());
}

int L030JournalRows::compare(const Row &a, const Row &b, int column) const
{
    // NULL before any value (min() passes over it).
    const bool an = a.nulls & (1u << column), bn = b.nulls & (1u << column);
    if (an || bn)
        return int(bn) - int(an);
    const qint64 x = value(a, column), y = value(b, column);
    if (x == y)
        return 0;
    if (m_kinds[size_t(column)] == Kind::Int || m_kinds[size_t(column)] == Kind::Money)
        return x < y ? -1 : 1;
    return m_bytes[size_t(x)].compare(m_bytes[size_t(y)]) < 0 ? -1 : 1;
}

namespace
{

// Codes, kinds and rates are small numbers: their texts are made once.
const std::array<QString, 1000> &smallNumbers()
{
    static const std::array<QString, 1000> t = [] {
        std::array<QString, 1000> n;
        for (int i = 0; i < 1000; ++i)
            n[size_t(i)] = QString::number(i);
        return n;
    }();
    return t;
}

// The decimal digits of v, written to end at the end of buf.
QStringView digits(qint64 v, std::array<char16_t, 24> &buf)
{
    const auto [first, end] = numtext::digits(v, buf);
    return QStringView(first, end);
}

} // namespace

QString L030JournalRows::render(const Row &r, int column) const
{
    const Kind kind = m_kinds[size_t(column)];
    if (!(r.nulls & (1u << column)) && (kind == Kind::Text || kind == Kind::DateTime))
        return m_texts[size_t(value(r, column))];
    std::array<char16_t, 24> buf;
    QString decimals;
    return view(r, column, buf, decimals).toString();
}

QStringView L030JournalRows::view(
    const Row &r, int column, std::array<char16_t, 24> &buf, QString &decimals) const
{
    if (r.nulls & (1u << column))
        return QStringView();
    const qint64 v = value(r, column);
    switch (m_kinds[size_t(column)]) {
    case Kind::Int:
        return v >= 0 && v < 1000 ? QStringView(smallNumbers()[size_t(v)]) : digits(v, buf);
    case Kind::Money:
        if (v % 10000 == 0)
            return digits(v / 10000, buf);
        decimals = dbvalue::unitsText(v);
        return decimals;
    case Kind::Text:
    case Kind::DateTime:
        break;
    }
    return m_texts[size_t(v)];
}

void L030JournalRows::summarise(const std::vector<int> &groupColumns)
{
    m_groupColumns = groupColumns;
    m_order.clear();
    for (int i = 0; i < size(); ++i) {
        if (!m_rows[size_t(i)].out)
            m_order.push_back(i);
    }
    const auto before = [this](int a, int b) {
        for (int c : m_groupColumns) {
            if (const int d = compare(m_rows[size_t(a)], m_rows[size_t(b)], c); d != 0)
                return d < 0;
        }
        return false;
    };
    // Rows mostly come in the order of the first group column (the slip):
    // then only the rows of each of its values are put in order.
    const int lead = m_groupColumns.empty() ? -1 : m_groupColumns.front();
    const auto leadBefore
        = [this, lead](int a, int b) { return compare(m_rows[size_t(a)], m_rows[size_t(b)], lead) < 0; };
    if (lead >= 0 && std::is_sorted(m_order.begin(), m_order.end(), leadBefore)) {
        for (auto from = m_order.begin(); from != m_order.end();) {
            const Row &first = m_rows[size_t(*from)];
            const auto to = std::find_if(
                from + 1, m_order.end(), [&](int r) { return !same(first, m_rows[size_t(r)], lead); });
            if (to - from > 1)
                std::stable_sort(from, to, before);
            from = to;
        }
    } else {
        std::stable_sort(m_order.begin(), m_order.end(), before);
    }
    m_at = 0;
    m_shown = {};
}

bool L030JournalRows::nextSummary(L030SumRow &out)
{
    if (m_at >= m_order.size())
        return false;
    auto sameGroup = [this](int a, int b) {
        for (int c : m_groupColumns) {
            if (!same(m_rows[size_t(a)], m_rows[size_t(b)], c))
                return false;
        }
        return true;
    };
    const int first = m_order[m_at];
    // min() of each column over the group (NULL only when every row has it),
    // the sums of the amount (17) and the tax (22).
    Row least = m_rows[size_t(first)];
    qint64 amount = least.m[0], tax = least.m[1];
    size_t end = m_at + 1;
    for (; end < m_order.size() && sameGroup(first, m_order[end]); ++end) {
        const Row &r = m_rows[size_t(m_order[end])];
        for (int c = 0; c < kColumns; ++c) {
            const bool lessNull = (least.nulls & (1u << c)) && !(r.nulls & (1u << c));
            if (lessNull || (!(r.nulls & (1u << c)) && compare(r, least, c) < 0)) {
                setValue(least, c, value(r, c));
                least.nulls &= ~(1u << c);
            }
        }
        amount += r.m[0];
        tax += r.m[1];
    }
    m_at = end;
    // A column's text is made again only when its value changed since the
    // last summary row (its buffers hold the last one's).
    auto show = [&](const Row &r, int column, size_t at) {
        const bool null = r.nulls & (1u << column);
        const qint64 v = value(r, column);
        Shown &s = m_shown[at];
        if (!s.valid || s.null != null || s.value != v)
            s = { view(r, column, m_digits[at], m_decimals[at]), v, null, true };
        out[at] = s.text;
    };
    for (int c = 0; c < kColumns; ++c)
        show(least, c, size_t(c));
    Row sums;
    sums.m = { amount, tax };
    show(sums, kAmount, kColumns);
    show(sums, kTax, kColumns + 1);
    return true;
}
