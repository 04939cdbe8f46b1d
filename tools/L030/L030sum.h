#pragma once
// The journal rows of one run, held in memory, and their summary.
//
// The rows are added once, in the engine's order of the slip work table; the
// summary groups them as a GROUP BY over the journal columns would (the
// group's columns as they are, min() of every other column, the sums of the
// amount and the tax), ordered by the group's columns, and gives each row as
// the row server's 25 texts. Amounts are summed exactly in ten-thousandths.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include "tools/L030/L030types.h"

#include <array>
#include <vector>

class L030JournalRows
{
public:
    static constexpr int kColumns = 23;
    // The amount and the tax, the money columns that are summed.
    static constexpr int kAmount = 17, kTax = 22;
    // The kind of each journal column, from its declared type.
    enum class Kind : quint8 { Int, Money, Text, DateTime };
    explicit L030JournalRows(const std::array<Kind, kColumns> &kinds);

    // One value of a row: an integer or an amount (ten-thousandths) in
    // value, a text or date-time as the engine gives it (UTF-8) in text.
    struct Cell {
        qint64 value = 0;
        QByteArrayView text;
        bool null = false;
    };
    // Appends a row of kColumns cells in the journal columns' order.
    void add(const Cell *cells);

    int size() const { return int(m_rows.size()); }
    qint64 integer(int row, int column) const { return value(m_rows[size_t(row)], column); }
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }
    QString text(int row, int column) const;
    bool isNull(int row, int column) const { return m_rows[size_t(row)].nulls & (1u << column); }
    // The engine's own text of a text or date-time column (a null view for NULL).
    QByteArrayView bytes(int row, int column) const;
    // -1, 0 or 1 as a column of row a orders before, with or after row b
    // (NULL first; texts by their bytes).
    int compare(int a, int b, int column) const { return compare(m_rows[size_t(a)], m_rows[size_t(b)], column); }
    // Rows left out of the summary (no account on a side).
    void leaveOut(int row) { m_rows[size_t(row)].out = true; }
    bool isLeftOut(int row) const { return m_rows[size_t(row)].out; }

    // Groups the rows not left out by the columns given, in their order;
    // no columns: one group of every row (none when there is no row).
    void summarise(const std::vector<int> &groupColumns);
    // The next summary row; false after the last. The views hold until the
    // next call.
    bool nextSummary(L030SumRow &row);
    static_assert(std::tuple_size_v<L030SumRow> == kColumns + 2);

private:
    // Integers and text numbers in n, the two amounts (ten-thousandths) in m.
    struct Row {
        std::array<qint32, kColumns> n {};
        std::array<qint64, 2> m {};
        quint32 nulls = 0;
        bool out = false;
    };
    static qint64 value(const Row &r, int column)
    {
        return column == kAmount ? r.m[0] : column == kTax ? r.m[1] : r.n[size_t(column)];
    }
    static void setValue(Row &r, int column, qint64 v)
    {
        if (column == kAmount)
            r.m[0] = v;
        else if (column == kTax)
            r.m[1] = v;
        else
            r.n[size_t(column)] = qint32(v);
    }
    int intern(int column, QByteArrayView bytes);
    int compare(const Row &a, const Row &b, int column) const;
    // compare() == 0: texts are numbered once each, so equal numbers are equal texts.
    static bool same(const Row &a, const Row &b, int column)
    {
        const quint32 bit = 1u << column;
        if ((a.nulls ^ b.nulls) & bit)
            return false;
        return (a.nulls & bit) || value(a, column) == value(b, column);
    }
    QString render(const Row &r, int column) const;
    // The text of a column as a view: numbers written into digits, an
    // amount with decimals into decimals.
    QStringView view(const Row &r, int column, std::array<char16_t, 24> &digits, QString &decimals) const;

    std::array<Kind, kColumns> m_kinds;
    std::vector<Row> m_rows;
    // Texts by number: UTF-8 bytes (compared as the engines' binary order) and the row server's text.
    std::vector<QByteArray> m_bytes;
    std::vector<QString> m_texts;
    QHash<QByteArray, int> m_textIndex;
    std::array<std::array<int, 2>, kColumns> m_lastText {}; // the last two texts of each column

    // The summary row's numbers: digits, or the text of an amount with decimals.
    std::array<std::array<char16_t, 24>, kColumns + 2> m_digits {};
    std::array<QString, kColumns + 2> m_decimals;
    // The text each column of the last summary row was given, for its value.
    struct Shown {
        QStringView text;
        qint64 value = 0;
        bool null = false;
        bool valid = false;
    };
    std::array<Shown, kColumns + 2> m_shown {};

    std::vector<int> m_order; // rows in group order
    std::vector<int> m_groupColumns;
    size_t m_at = 0;
};

// The work rows of the first sales and purchase fills of a run, held in
// memory in place of the slip work table's rows: the selected slips and,
// per row, what is its own.
struct L030WorkRows {
    // One selected slip: E slip, D date, W slip kind, K1-K3 partner classes,
    // HC rate class, T tax total (ten-thousandths), V reversed, U last
    // updater; PK partner key, PE partner found, SK staff key, TE staff
    // found; the partner's code and name, the staff code and the last
    // update (texts as the engine gives them).
    struct Slip {
        enum { E, D, W, K1, K2, K3, HC, T, V, U, PK, PE, SK, TE, Numbers };
        std::array<qint64, Numbers> n {};
        std::array<bool, Numbers> null {};
        QByteArray partnerCd, partnerNm, staffCd, updated;
        bool updatedNull = false;
    };
    // A row of a slip: detail kind, rate in percent, tax kind, amount,
    // reverse flag and tax (amounts in ten-thousandths).
    struct Row {
        int slip;
        qint64 kind, rate, taxKb, amount, reverse, tax;
    };
    std::vector<Slip> slips;
    std::vector<Row> rows;
};
