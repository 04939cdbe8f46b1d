#pragma once
// What the logic objects of the batch windows (batch issue, shipping labels)
// share: the company database and the login user (TBatchProc), and the list
// cursor over one selection (TBatchVCsr). A selection is a FROM text with
// its WHERE text of placeholders and their values; the cursor counts it once
// when it opens and then reads it page by page in the list's order, always
// with the values bound.
//
// No widget header is included: the tests build it without a window.

#include "daily/VCursor.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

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

namespace batchproc
{
// The number of rows of "FROM tail"; false with "[SQLEXCEPT]" and the reason.
[[nodiscard]] bool CountRows(
    const QSqlDatabase &db, const QString &tail, const QVariantList &values, int &count, QString &error);
// Runs "SELECT select FROM tail order" for the rows of r on q.
[[nodiscard]] bool ReadRows(const QSqlDatabase &db, QSqlQuery &q, const QString &select, const QString &tail,
    const QString &order, const QVariantList &values, const TVRange &r, QString &error);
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
        if (r.readCount <= 0)
            return true;
        QSqlQuery q(m_db);
        if (!batchproc::ReadRows(m_db, q, SelectList(), m_tail, OrderBy(), m_values, r, error))
            return false;
        for (int i = r.readFirst; i < r.readFirst + r.readCount && q.next(); ++i)
            if (!this->RowAt(i))
                this->PutRow(i, MakeRow(q));
        return true;
    }

protected:
    // Counts the rows of "FROM tail" and opens over them.
    [[nodiscard]] bool OpenOver(const QString &tail, const QVariantList &values, QString &error);
    // The columns a row reads, their order, and a row made of them.
    virtual QString SelectList() const = 0;
    virtual QString OrderBy() const = 0;
    virtual std::unique_ptr<Row> MakeRow(const QSqlQuery &q) const = 0;

    QSqlDatabase m_db;

private:
    QString m_tail;
    QVariantList m_values;
};

namespace batchproc
{
// The company database of this thread; false with "[SQLEXCEPT]" and the reason.
[[nodiscard]] bool CurrentDb(QSqlDatabase &db, QString &error);
} // namespace batchproc

template <class Row>
bool TBatchVCsr<Row>::OpenOver(const QString &tail, const QVariantList &values, QString &error)
{
    if (this->IsOpen()) {
        error = QStringLiteral("[INTERNAL]0001");
        return false;
    }
    int count = 0;
    if (!batchproc::CurrentDb(m_db, error) || !batchproc::CountRows(m_db, tail, values, count, error))
        return false;
    m_tail = tail;
    m_values = values;
    this->OpenRows(count);
    return true;
}
