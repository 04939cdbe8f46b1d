#pragma once
// What the logic objects of the batch windows (batch issue, shipping labels)
// share: the company database and the login user (TBatchProc), and the list
// cursor over one selection (TBatchVCsr). A selection is a FROM text with
// its WHERE text of placeholders and their values; the cursor counts it once
// when it opens and then reads it page by page in the list's order, always
// with the values bound.
//
// A page is read by key: the page after the rows held starts after the last
// one's order key, the page before them ends before the first one's (the
// list's whole order, the record key last settling ties). The listed table,
// the first of the FROM text, is read through the index of that order, so a
// page walks the index from its key and stops after a page: it costs the
// same at the list's end as at its start, whatever the list's length, and no
// statement sorts the rows its filters find. Only a jump away from the rows
// held counts rows from the nearer end of the list.
//
// No widget header is included: the tests build it without a window.

#include "daily/VCursor.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <iterator>
#include <memory>

class TBatchProc
{
public:
    // Connects to the company database and reads the login user.
    [[nodiscard]] bool Init(QString &error);
    // The work code of a value of a fixed classification; -1 when it has none.
    int GetSgyCd(long item, long value) const;

protected:
    QSqlDatabase m_db;
    long m_userCode = 0;
    QString m_userName;
};

// One column of a list's order; the last one of an order is the record key.
struct TListOrderKey {
    const char *column;
    bool text = false; // compared in the byte order of the code
};

namespace batchproc
{
// The number of rows of "FROM tail"; false with "[SQLEXCEPT]" and the reason.
[[nodiscard]] bool CountRows(
    const QSqlDatabase &db, const QString &tail, const QVariantList &values, int &count, QString &error);
// " ORDER BY" and the keys, ascending.
QString OrderClause(const QSqlDatabase &db, const QList<TListOrderKey> &keys);

// Where a page starts: `skip` rows from the list's start or end, or right
// after or before the row whose order key is `key`.
struct TPageRead {
    enum From { Start, End, After, Before } from = Start;
    int skip = 0;
    int count = 0;
    QVariantList key;
    // The rows come from the last one backwards.
    bool Backwards() const { return from == End || from == Before; }
};
// The rows from which a list reads its pages through the index of its order
// (TBatchVCsr::OrderIndex): a shorter one leaves the engine its own choice,
// a filter's index and a sort of the few rows it finds, which a narrow
// selection (a day's slips of years of them) needs; walking the order's
// index would pass every row before the selection's first.
int OrderWalkFrom();
void SetOrderWalkFrom(int rows);
// "SELECT select, keys FROM from WHERE where" for the page, the first table
// of from read through index (none when empty), and its values (binds): the
// order keys follow the selected columns.
QString PageStatement(const QSqlDatabase &db, const QString &select, const QString &from,
    const QString &index, const QString &where, const QList<TListOrderKey> &keys, const QVariantList &values,
    const TPageRead &page, QVariantList &binds);
// Runs a read on q; false with "[SQLEXCEPT]" and the reason.
[[nodiscard]] bool ReadRows(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString &error);
} // namespace batchproc

template <class Row> class TBatchVCsr : public TVCursor<Row *>
{
public:
    TBatchVCsr()
        : TVCursor<Row *>(500)
    {
    }
    void Close() { this->CloseRows(); }

    [[nodiscard]] bool ReadPage(const TVRange &r, QString &error) override
    {
        if (!this->IsOpen()) {
            error = QStringLiteral("[INTERNAL]0005");
            return false;
        }
        // Keys of rows that left the window go with them.
        for (auto it = m_keys.begin(); it != m_keys.end();)
            it = it.key() < this->iFirst || it.key() > this->iLast ? m_keys.erase(it) : std::next(it);
        if (r.readCount <= 0)
            return true;
        const int first = r.readFirst, last = r.readFirst + r.readCount - 1;
        batchproc::TPageRead page;
        page.count = r.readCount;
        if (const auto k = m_keys.constFind(first - 1); k != m_keys.constEnd()) {
            page.from = batchproc::TPageRead::After;
            page.key = *k;
        } else if (const auto k = m_keys.constFind(last + 1); k != m_keys.constEnd()) {
            page.from = batchproc::TPageRead::Before;
            page.key = *k;
        } else if (first <= this->GetCount() - 1 - last) {
            page.skip = first;
        } else {
            page.from = batchproc::TPageRead::End;
            page.skip = this->GetCount() - 1 - last;
        }
        const QList<TListOrderKey> keys = OrderKeys();
        QVariantList binds;
        const QString sql = PageStatement(page, binds);
        QSqlQuery q(m_db);
        if (!batchproc::ReadRows(q, sql, binds, error))
            return false;
        const int step = page.Backwards() ? -1 : 1;
        for (int i = page.Backwards() ? last : first; i >= first && i <= last && q.next(); i += step) {
            const int n = q.record().count() - int(keys.size());
            QVariantList key;
            for (int k = 0; k < keys.size(); ++k)
                key << q.value(n + k);
            m_keys.insert(i, key);
            if (this->RowAt(i))
                continue;
            std::unique_ptr<Row> row = MakeRow(q, i, error);
            if (!row)
                return false;
            this->PutRow(i, std::move(row));
        }
        return true;
    }

    // The statement that reads a page of the list, and its values (binds).
    QString PageStatement(const batchproc::TPageRead &page, QVariantList &binds) const
    {
        const QString index = this->GetCount() >= batchproc::OrderWalkFrom() ? OrderIndex() : QString();
        return batchproc::PageStatement(
            m_db, SelectList(), m_from, index, m_where, OrderKeys(), m_values, page, binds);
    }

protected:
    // Counts the rows of "FROM from WHERE where" and opens over them (no
    // WHERE for an empty where).
    [[nodiscard]] bool OpenOver(
        const QString &from, const QString &where, const QVariantList &values, QString &error);
    // The columns a row reads, the list's order, the index of the listed
    // table whose columns are that order (its keys in their order, first to
    // last), and the row of list place `row` made of the columns (null with
    // the error text when a value cannot be read).
    virtual QString SelectList() const = 0;
    virtual QList<TListOrderKey> OrderKeys() const = 0;
    virtual QString OrderIndex() const = 0;
    virtual std::unique_ptr<Row> MakeRow(const QSqlQuery &q, int row, QString &error) const = 0;

    QSqlDatabase m_db;

private:
    QString m_from, m_where;
    QVariantList m_values;
    QHash<int, QVariantList> m_keys; // the order key of each row in the window
};

namespace batchproc
{
// The company database of this thread; false with "[SQLEXCEPT]" and the reason.
[[nodiscard]] bool CurrentDb(QSqlDatabase &db, QString &error);
} // namespace batchproc

template <class Row>
bool TBatchVCsr<Row>::OpenOver(
    const QString &from, const QString &where, const QVariantList &values, QString &error)
{
    if (this->IsOpen()) {
        error = QStringLiteral("[INTERNAL]0001");
        return false;
    }
    int count = 0;
    const QString tail = where.isEmpty() ? from : from + QStringLiteral(" WHERE ") + where;
    if (!batchproc::CurrentDb(m_db, error) || !batchproc::CountRows(m_db, tail, values, count, error))
        return false;
    m_from = from;
    m_where = where;
    m_values = values;
    m_keys.clear();
    this->OpenRows(count);
    return true;
}
