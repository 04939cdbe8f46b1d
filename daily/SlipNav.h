#pragma once
// Keyset navigation over the slips of one kind.
//
// The slips of a kind are ordered by three key columns of its header table:
// slip date, slip number and EDP number, in the order the operator's setting
// names (date order, number order, key order). The neighbour of a slip is
// one indexed query: the condition of the slips, the key of the current slip
// compared as a row value ("(day, no, edp) > (?, ?, ?)" for the next slip in
// date order) and LIMIT 1, so a move costs the same whatever the number of
// slips. Slip numbers compare by their bytes (COLLATE BINARY). A slip date
// that a kind may leave open (NULL) sorts as 0, before every date, on both
// engines.
//
// The condition of the slips is structured: terms on the columns of the
// kind's header table (checked against the kind's column list) with an
// operator from a fixed set and a bound value; the line terms (a product, a
// product class of the lines) stand on the key column. No text of the
// operator or of a dialog is ever placed into a statement.

#include "platform/dialogs/YA10Search.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace slip
{
struct Kind;
}

namespace slipnav
{

// The kind's sort setting: "", 0 and 1 date order, 2 number order, 3 key order; any
// other value: no keyset and no order (the engine's row order decides).
enum class Order { None, Date, Number, Key };
Order orderOfSetting(const QString &setting);

class Condition
{
public:
    // The search dialog's operators.
    using Op = ya10::Op;
    using enum ya10::Op;

    // False (and nothing added) when the column is not a column of the
    // kind's header table (for a line term: not its key, or no lines; for a
    // text line term: lines that keep no product text).
    [[nodiscard]] bool add(const slip::Kind &kind, const QString &column, Op op, const QVariant &value);
    bool isEmpty() const { return m_terms.isEmpty(); }
    void clear() { m_terms.clear(); }

    // " AND (t.col op ?)..." (the header table under the alias) and the
    // values in placeholder order.
    QString sql(const QString &alias = QStringLiteral("t")) const;
    QVariantList values() const;

private:
    struct Term {
        QString column;
        Op op;
        QVariant value;
        QString lines; // line terms: the line table
    };
    QList<Term> m_terms;
};

struct Key {
    qint64 edp = -1;
    QString number;
    int date = 0;
};

enum class Dir { Next, Prev, Pos, Last };

class Navigator
{
public:
    explicit Navigator(const slip::Kind &kind);

    void setCondition(const Condition &c)
    {
        m_cond = c;
        forgetStatements();
    }
    const Condition &condition() const { return m_cond; }
    void setOrder(Order o)
    {
        m_order = o;
        forgetStatements();
    }
    Order order() const { return m_order; }

    // Number of slips in the condition.
    [[nodiscard]] bool count(qint64 *n, QString *error) const;
    // The slip after / before from, the slip of from.edp (Pos), the last slip.
    // 1 found (*out), 0 none, -1 failure (*error). Next and previous from a
    // key without a number (a new slip) take no keyset: the first / last slip.
    [[nodiscard]] int fetch(Dir dir, const Key &from, Key *out, QString *error) const;
    // A slip with the EDP number exists at all (outside the condition too).
    [[nodiscard]] int exists(qint64 edp, QString *error) const;
    // Slips carrying the number; *edp the slip when exactly one does.
    [[nodiscard]] int searchNumber(const QString &number, qint64 *edp, QString *error) const;

    // The statement of a move (tests and the benchmark).
    QString statement(Dir dir, bool keyed) const;

private:
    // A keyed move over a date that may be NULL goes in two parts: the rest
    // of the slip's day, then the days beyond.
    enum class DayPart { None, Whole, Same, Other };
    QString statement(Dir dir, bool keyed, DayPart part) const;
    int run(Dir dir, DayPart part, const QVariantList &values, Key *out, QString *error) const;
    bool dayBound() const { return m_order == Order::Date && m_nullableDay; }
    void forgetStatements()
    {
        m_texts.clear();
        m_prepared.clear();
    }

    QString m_table, m_edp, m_no, m_day;
    QString m_dayKey; // the date as the order sorts it (a NULL date as 0)
    bool m_nullableDay = false;
    Condition m_cond;
    Order m_order = Order::Date;
    // The statements made for this order and condition, by move and part.
    mutable QHash<int, QString> m_texts;
    // The same, prepared on the connection of m_driver: a move is one
    // execution, not a new statement each time.
    mutable QHash<int, QSqlQuery> m_prepared;
    mutable QPointer<QSqlDriver> m_driver;
};

} // namespace slipnav
