#pragma once
// What the print manager reads of a slip, from the printing function: the
// slip's header and its lines as texts under the manager's own names, so that
// the manager prints the standard items of any slip kind without knowing its
// tables.
//
// Header names: "number" (slip number), "date" (yyyymmdd), "staff" (staff
// key), "shipTo" (ship-to name), "shipDate" (yyyymmdd), "payer" (billing
// customer key), "payerName"; an estimate's "subject", "terms", "remark".
// Line names: "line" (line number), "product" (product key), "name",
// "quantity", "unit", "price", "perPack", "packs", "spec", "colour", "size",
// "taxKb" (1 tax added, 2 included).
// Values are the row server's texts (NULL is the empty text); a name the
// slip kind does not have is left out and prints empty.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace prtslips
{

// The slips one statement reads the rows of at most, by "key in (?, ...)":
// few statements a run, and far below every engine's limit of bound values.
constexpr qsizetype kPerRead = 500;
// keys cut into lists of kPerRead at most, in their order.
QList<QList<long>> Chunks(const QList<long> &keys);
// The keys not read yet (read false), each once, in their order; 0 is no slip.
QList<long> Unread(const QList<long> &keys, const std::function<bool(long)> &read);
// " column in (?, ?, ...) " with a placeholder a key; the keys go to values.
QString KeyIn(const QString &column, const QList<long> &keys, QVariantList &values);
// The same for keys of any kind (codes too).
QString KeyIn(const QString &column, const QVariantList &keys, QVariantList &values);

} // namespace prtslips

class TPrtSlipReader
{
public:
    using Row = QHash<QString, QString>;
    virtual ~TPrtSlipReader() = default;

    // A slip that is not there gives an empty row and true; false only for a failed read.
    virtual bool ReadSlip(long key, Row &header, QString &errText) = 0;
    // The lines of a slip by line number.
    virtual bool ReadLines(long key, QHash<int, Row> &lines, QString &errText) = 0;
    // Forgets the slips of a run (at its end).
    virtual void Drop() { }
};

// A reader of a slip kind whose header and lines are one table each, read
// through the row server: each print name is given its column.
//
// Each slip is read once while it is held: a printing that reads the slips
// itself adds HeaderColumns / LineColumns to its own select lists and hands
// the values behind its own over (KeepSlip, KeepLines); a slip not handed
// over is read at its first ReadSlip / ReadLines and kept. The values are
// kept as read, in column order; a row under print names is made when it is
// asked for. Drop forgets them all: a printing holds the slips of the pages
// it is filling and drops them when it moves on.
class TPrtTableReader : public TPrtSlipReader
{
public:
    struct Table {
        QString table;
        QString key; // the slip's key column
        QList<QPair<QString, QString>> columns; // print name -> column
    };
    // The line table's columns must name "line".
    TPrtTableReader(Table header, Table lines);
    // The sales slips (UrgDnpy and its lines), which the slip and invoice printing share.
    static std::unique_ptr<TPrtTableReader> SalesSlips();

    bool ReadSlip(long key, Row &header, QString &errText) override;
    bool ReadLines(long key, QHash<int, Row> &lines, QString &errText) override;
    void Drop() override;

    // The columns behind a printing's own, with its FROM text's alias ("MT." and the column).
    QStringList HeaderColumns(const QString &alias = QString()) const;
    QStringList LineColumns(const QString &alias = QString()) const;
    // Reads the lines of the slips in keys whose lines are not kept yet, a
    // statement for kPerRead slips; a slip without lines is kept with none.
    bool ReadLinesOf(const QList<long> &keys, QString &errText);
    // The header of slip key: the values of HeaderColumns.
    void KeepSlip(long key, const QStringList &values);
    // Every line of slip key, a row the values of LineColumns.
    void KeepLines(long key, const QList<QStringList> &rows);
    // The statements run for slips not handed over (headers and line lists).
    long Reads() const { return m_reads; }
    // The slips held now (a header or lines kept).
    qsizetype Held() const;

private:
    Table m_header;
    Table m_lines;
    QHash<long, QStringList> m_keptSlips; // values of HeaderColumns, trimmed
    QHash<long, QList<QStringList>> m_keptLines; // rows of LineColumns, in line order
    long m_reads = 0;
};
