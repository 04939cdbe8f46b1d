/*
 * Finds the neighbour of a slip, the last slip or a given one by running a single-row SELECT on
 * the current connection. Condition collects checked terms and yields their SQL and their values,
 * which must keep the same order because they are bound by position. In Navigator, fetch() picks
 * the values and the parts of a move, statement() writes the text, and run() caches text and
 * prepared query per move until the condition or the order changes. The count, the existence check
 * and the number search run queries of their own and cache nothing.
 */
#include "daily/SlipNav.h"

#include "platform/managers/SlipCodes.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/YA10Search.h"
#include "platform/managers/MgrQuery.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlQuery>

namespace slipnav
{
namespace
{

// A code of 0 or below looks for position -1 without asking the kind. The result points into the
// kind's own column array; null means that no column matched.
const slip::Column *columnAt(const slip::Kind &k, int code)
{
    const int pos = code > 0 ? k.headPositionOf(code) : -1;
    for (int i = 0; i < k.headColumnCount; ++i) {
        if (k.headColumns[i].pos == pos)
            return &k.headColumns[i];
    }
    return nullptr;
}

QString nameAt(const slip::Kind &k, int code)
{
    const slip::Column *c = columnAt(k, code);
    return c ? QString::fromLatin1(c->name) : QString();
}

// The sort key of the slip date: a date that may be NULL orders as 0, before
// every date, on both engines (an expression index of the same text serves it).
QString dayKeyOf(const slip::Kind &k)
{
    const slip::Column *c = columnAt(k, k.items.date);
    if (!c)
        return QString();
    const QString name = QString::fromLatin1(c->name);
    // For a column d the key is coalesce(t.d, 0) if it may be NULL, else t.d. The Navigator
    // constructor tells the two apart by comparing this text with the plain column.
    return c->type == slip::ColType::NullDate ? QStringLiteral("coalesce(t.%1, 0)").arg(name)
                                              : QStringLiteral("t.") + name;
}

} // namespace

Order orderOfSetting(const QString &setting)
{
    // Blanks around the number do not matter: " 2 " still gives number order. Text that is no
    // integer ends in Order::None.
    const QString s = setting.trimmed();
    if (s.isEmpty())
        return Order::Date;
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok)
        return Order::None;
    switch (v) {
    case 0:
    case 1:
        return Order::Date;
    case 2:
        return Order::Number;
    case 3:
        return Order::Key;
    default:
        return Order::None;
    }
}

bool Condition::add(const slip::Kind &kind, const QString &column, Op op, const QVariant &value)
{
    if (ya10::isLineOp(op)) {
        // A line term hangs on the slip's key, so another column is refused. The line table's name
        // is stored in the term because sql() has no kind to ask.
        if (!kind.lineTable || column != QLatin1String(kind.keyColumn))
            return false;
        if (op == LineProductText || op == LineProductClassText) {
            bool text = false;
            for (int i = 0; i < kind.lineColumnCount && !text; ++i)
                text = QLatin1String(kind.lineColumns[i].name) == QLatin1String(ya10::kFreeProductColumn);
            if (!text)
                return false;
        }
        m_terms.append({ column, op, value, QString::fromLatin1(kind.lineTable) });
        return true;
    }
    // The name must equal a header column exactly, since sql() writes it into the statement as
    // text; the value alone is bound.
    bool known = false;
    for (int i = 0; i < kind.headColumnCount && !known; ++i)
        known = column == QLatin1String(kind.headColumns[i].name);
    if (!known)
        return false;
    m_terms.append({ column, op, value, QString() });
    return true;
}

// Each term begins with AND, so the statement it is appended to must already have a WHERE.
QString Condition::sql(const QString &alias) const
{
    QString out;
    for (const Term &t : m_terms) {
        if (ya10::isLineOp(t.op))
            out += QStringLiteral(" AND (") + ya10::lineTermSql(t.column, t.lines, t.op, alias)
                + QLatin1Char(')');
        else
            out += QStringLiteral(" AND (") + ya10::columnTermSql(t.column, t.op, alias) + QLatin1Char(')');
    }
    return out;
}

// Walks the terms in the same order as sql(), one value per term, so that each value meets its own
// placeholder.
QVariantList Condition::values() const
{
    QVariantList out;
    for (const Term &t : m_terms)
        out << ya10::boundValue(t.op, t.value);
    return out;
}

// m_nullableDay is worked out from m_day and m_dayKey, so those two must stay declared before it
// in the class: members are initialised in declaration order.
Navigator::Navigator(const slip::Kind &kind)
    : m_table(QString::fromLatin1(kind.headTable))
    , m_edp(QString::fromLatin1(kind.keyColumn))
    , m_no(nameAt(kind, kind.items.number))
    , m_day(nameAt(kind, kind.items.date))
    , m_dayKey(dayKeyOf(kind))
    , m_nullableDay(m_dayKey != QStringLiteral("t.") + m_day)
{
}

bool Navigator::count(qint64 *n, QString *error) const
{
    QSqlQuery q;
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 t WHERE t.%2 IS NOT NULL").arg(m_table, m_edp)
        + m_cond.sql();
    if (!mgrquery::runCurrent(&q, sql, m_cond.values(), error))
        return false;
    *n = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

// For a keyed move in date order over a date that may be NULL this shows the first of the two
// statements, the rest of the same day.
QString Navigator::statement(Dir dir, bool keyed) const
{
    return statement(dir, keyed, keyed && dayBound() ? DayPart::Same : DayPart::Whole);
}

QString Navigator::statement(Dir dir, bool keyed, DayPart part) const
{
    // The sort terms, most significant first. Comparison and ORDER BY are both made from this
    // list; if they differed, LIMIT 1 could pick a slip that is not the neighbour.
    QStringList keys;
    switch (m_order) {
    case Order::Date:
        keys = { m_dayKey, QStringLiteral("t.") + m_no, QStringLiteral("t.") + m_edp };
        break;
    case Order::Number:
        keys = { QStringLiteral("t.") + m_no, m_dayKey, QStringLiteral("t.") + m_edp };
        break;
    case Order::Key:
        // The EDP number is unique: it alone orders the slips.
        keys = { QStringLiteral("t.") + m_edp };
        break;
    case Order::None:
        break;
    }
    const QString cols = keys.join(QStringLiteral(", "));
    // The condition stands before the key comparison because fetch() puts the condition's values
    // first.
    QString sql = QStringLiteral("SELECT t.%1, t.%2, t.%3 FROM %4 t WHERE t.%1 IS NOT NULL")
                      .arg(m_edp, m_no, m_day, m_table)
        + m_cond.sql();
    // Last is a backward read without a key: the first row in descending order.
    const bool backward = dir == Dir::Prev || dir == Dir::Last;
    if (dir == Dir::Pos) {
        sql += QStringLiteral(" AND t.%1 = ?").arg(m_edp);
    } else if (keyed && !cols.isEmpty() && (dir == Dir::Next || dir == Dir::Prev)) {
        const QString less = backward ? QStringLiteral("<") : QStringLiteral(">");
        if (part == DayPart::Same) {
            // The rest of the slip's day: the date equal, the rest of the key beyond.
            keys.removeFirst();
            // With day d, number n and key e, Next reads coalesce(t.d, 0) = ? AND (t.n, t.e) > (?,
            // ?). The ORDER BY then needs only t.n, t.e, as the day is the same in all these rows.
            sql += QStringLiteral(" AND %1 = ? AND (%2) %3 (?, ?)")
                       .arg(m_dayKey, keys.join(QStringLiteral(", ")), less);
        } else if (part == DayPart::Other) {
            sql += QStringLiteral(" AND %1 %2 ?").arg(m_dayKey, less);
        } else {
            const QString marks = m_order == Order::Key ? QStringLiteral("?") : QStringLiteral("?, ?, ?");
            sql += QStringLiteral(" AND (%1) %2 (%3)").arg(cols, less, marks);
        }
    }
    // A jump is one look-up by the key: an ORDER BY would let the engine walk
    // an order index instead of the primary key.
    if (!cols.isEmpty() && dir != Dir::Pos) {
        // DESC applies to one sort term only, so each gets its own.
        if (backward) {
            for (QString &k : keys)
                k += QStringLiteral(" DESC");
        }
        sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    return sql + QStringLiteral(" LIMIT 1");
}

int Navigator::fetch(Dir dir, const Key &from, Key *out, QString *error) const
{
    const bool keyed = (dir == Dir::Next || dir == Dir::Prev) && !from.number.trimmed().isEmpty()
        && m_order != Order::None;
    QVariantList values = m_cond.values();
    if (dir == Dir::Pos) {
        values << from.edp;
    } else if (keyed) {
        // Numbers compare by their bytes, so the number is brought into its formatted form first;
        // what format() refuses is compared trimmed.
        QString number;
        if (!slipcode::format(13, from.number, &number))
            number = from.number.trimmed();
        if (dayBound()) {
            // SQLite seeks an index of an expression only by terms on the
            // expression itself, never by a row value that starts with it:
            // the rest of the day first, then the days beyond, each one seek.
            const int found
                = run(dir, DayPart::Same, values + QVariantList { from.date, number, from.edp }, out, error);
            // Both a hit and a failure end the move here; only 0 goes on to the other days. run()
            // writes *out only for a found row, so from.date is still intact even if from and out
            // are one object.
            if (found != 0)
                return found;
            return run(dir, DayPart::Other, values + QVariantList { from.date }, out, error);
        }
        // The values must follow the order of the keys in statement(); change both together.
        switch (m_order) {
        case Order::Date:
            values << from.date << number << from.edp;
            break;
        case Order::Number:
            values << number << from.date << from.edp;
            break;
        case Order::Key:
            values << from.edp;
            break;
        case Order::None:
            break;
        }
    }
    return run(dir, keyed ? DayPart::Whole : DayPart::None, values, out, error);
}

int Navigator::run(Dir dir, DayPart part, const QVariantList &values, Key *out, QString *error) const
{
    // Prev (1) with Same (2) gives 1 * 8 + 2 = 10. The order is not part of the slot, which is why
    // setOrder() must drop both caches.
    const int slot = int(dir) * 8 + int(part);
    QSqlDatabase db = TDbRegistry::instance().current(error);
    if (!db.isValid())
        return -1;
    // The texts do not depend on the connection and are kept. The QPointer turns null when its
    // driver is deleted, so a new driver at the same address is not taken for the old one.
    if (m_driver.data() != db.driver()) {
        // Another connection than the one the statements were prepared on.
        m_prepared.clear();
        m_driver = db.driver();
    }
    auto q = m_prepared.find(slot);
    if (q == m_prepared.end()) {
        auto text = m_texts.constFind(slot);
        if (text == m_texts.constEnd())
            text = m_texts.insert(slot, statement(dir, part != DayPart::None, part));
        QSqlQuery made(db);
        if (!made.prepare(*text)) {
            *error = mgrquery::sqlError(made);
            return -1;
        }
        q = m_prepared.insert(slot, made);
    }
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values.at(i));
    if (!q->exec()) {
        *error = mgrquery::sqlError(*q);
        q->finish();
        return -1;
    }
    int found = 0;
    if (q->next()) {
        out->edp = q->value(0).toLongLong();
        out->number = q->value(1).toString();
        // A NULL date reads as 0, the value the day key gives it, so this key can be passed back
        // as from.
        out->date = q->value(2).toInt();
        found = 1;
    }
    // Reset at once: a kept statement holds no read lock between moves.
    q->finish();
    return found;
}

int Navigator::exists(qint64 edp, QString *error) const
{
    QSqlQuery q;
    if (!mgrquery::runCurrent(
            &q, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(m_table, m_edp), { edp }, error))
        return -1;
    return q.next() ? 1 : 0;
}

// Returns 0, 1 or 2, where 2 means two or more: LIMIT 2 is enough to tell a unique number from a
// shared one. If shared, *edp is the lowest key.
int Navigator::searchNumber(const QString &number, qint64 *edp, QString *error) const
{
    QString formatted;
    if (!slipcode::format(13, number, &formatted))
        formatted = number.trimmed();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 2").arg(m_edp, m_table, m_no),
            { formatted }, error))
        return -1;
    int n = 0;
    while (q.next()) {
        if (n == 0)
            *edp = q.value(0).toLongLong();
        ++n;
    }
    return n;
}

} // namespace slipnav
