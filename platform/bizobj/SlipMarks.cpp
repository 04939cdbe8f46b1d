/*
 * Ties each mark to a table and column in one constant array, so that recognising a mark's column
 * and writing it rest on the same entries. owned searches the array by names, update by mark; the
 * statement is built from the array's literals and the caller's condition, with the values left as
 * placeholders.
 */
#include "platform/bizobj/SlipMarks.h"

#include <QLatin1StringView>
#include <QStringList>

#include <iterator>

namespace slipmarks
{

namespace
{

struct Entry {
    Mark mark;
    const char *table;
    const char *column;
};

// clang-format off
const Entry kMarks[] = {
    {Mark::InvoiceDay,             "UrgDnpy",    "iSkyshHkkDay"},
    {Mark::InvoiceIssued,          "UrgDnpy",    "iSkyshHkkZumi"},
    {Mark::DeliveryNoteIssued,     "UrgDnpy",    "iNhnshHkkZumi"},
    {Mark::Shipped,                "UrgDnpy",    "iHssZumi"},
    {Mark::Reconciled,             "UrgDnpy",    "iKshkmZumi"},
    {Mark::ReconciledBy,           "UrgDnpy",    "iKshkmNyknEDPNo"},
    {Mark::DepositReconciled,      "NyknDnpy",   "iKshkmZumi"},
    {Mark::DepositLinesReconciled, "NyknDnpyMs", "iKshkmZumi"},
};
// clang-format on

const Entry *entryOf(Mark m)
{
    for (const Entry &e : kMarks) {
        if (e.mark == m)
            return &e;
    }
    return nullptr;
}

} // namespace

bool owned(const QString &table, const QString &column)
{
    for (const Entry &e : kMarks) {
        if (table.compare(QLatin1StringView(e.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1StringView(e.column), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString update(std::initializer_list<Mark> marks, const QString &where)
{
    const char *table = nullptr;
    QStringList sets;
    for (Mark m : marks) {
        const Entry *e = entryOf(m);
        // The first mark sets the table and later ones must agree with it: Reconciled with
        // DepositReconciled gives an empty string, although both columns are called iKshkmZumi.
        if (!e || (table && QLatin1StringView(table) != QLatin1StringView(e->table)))
            return QString();
        table = e->table;
        sets.append(QLatin1StringView(e->column) + QStringLiteral(" = ?"));
    }
    if (!table)
        return QString();
    // One arg call fills all three places, so a "%1" inside where is not replaced in turn.
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(QLatin1StringView(table), sets.join(QStringLiteral(", ")), where);
}

} // namespace slipmarks
