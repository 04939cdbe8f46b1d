#pragma once
// The print manager: the standard items of a slip that every form prints the
// same way, written into the engine's fields by group.
//
// PrintHeader kinds and groups (section 1):
//   1 own company   51 (61): 1002 postal code, 3005 / 3006 address lines
//   2 bank account  52: 1074 bank, 3189 branch, 1123 deposit kind, 1134 number, 1079 holder
//   19 slip header (from the slip reader)
//                   53: 20001 slip number, 20002 slip date, 1010 staff name
//                   54: 1063 ship-to name;  56: 2005 shipping date
//                   55: the payer (billing customer): 1002 postal code, 13007 / 13008 address, 1188 name
//   10 customer (key: its code; false with no error text when it is not there)
//                   54: 1041 code, 1042 name;  52: 1002 postal code, 13007 / 13008
//                   address, 13002 telephone
//   15 estimate header (from the slip reader)
//                   52: 18001 number, 18002 date, 18003 subject, 18016 delivery place, 18007 terms
//                   53: 1010 staff name, 18069 remark
//   17 order header (from the slip reader)
//                   52: 19001 number, 19002 date, 1063 ship-to name
//                   53: 1010 staff name, 19006 memo
//   21 deposit slip header (from the slip reader), every group listed but "0"
//                   and 55: 21001 slip number, 21002 slip date, 1041 customer code,
//                   1042 customer name, 1010 staff name;  55: 21002 slip date
// PrintFooter kind 21 (section 9, every group listed but "0"): 2036 line count.
// PrintDetail kind 22, a deposit line (section 2, every group listed but "0"):
//   21046 line number, 21003 deposit kind name, 2026 amount with commas,
//   21006 bill due date, 21007 bill number, 21005 description
// PrintDetail kind 20, 16 for an estimate line and 18 for an order line (section 2, one slip line, from the
// slip reader):
//   51: 1013 product code, 1088 unit price (integer part), 80437 its decimals,
//       80410 units per pack, 80412 packs
//   0 (group 1): 20052 line number, 1014 product name, 1087 quantity, 1021 unit
//   52: 1018 / 1019 / 1020 (spec, colour, size)
// PrintAteSaki (section 1, or 2 with kind 2: the label row of a sheet): 80520 postal code, 80521 / 80522
// address,
//   80523 name (groups 1 and 2), 80524 department, 80525 contact person,
//   80526 honorific at its fixed place (else it follows the last name line).
//
// The slip and its lines come from the printing function's slip reader
// (SetSlipReader; without one, kinds 19 and 20 fail); master rows are read
// with bound values on first use (or ahead, ReadAhead) and kept until the
// next job (LoadCache) by table, key and the columns read: a kept row
// answers only a read of the same columns, never one of other columns of the
// same row. Results: true, or false with the error text.

#include "platform/print/PrtTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TPrtHelper;
class TPrtSlipReader;

class TPrtMgr
{
public:
    TPrtMgr() = default;

    bool Init(TPrtHelper *helper, QString &errText);
    bool SetReportInfo(const QString &formCode, long formNo, QString &errText);
    // The reader of the slips printed (not owned; it outlives the print run).
    void SetSlipReader(TPrtSlipReader *reader) { m_reader = reader; }
    bool LoadCache(const QStringList &kinds, QString &errText);
    void ClearCache();
    // The master rows the blocks of kind will read for keys, read ahead a
    // statement for prtslips::kPerRead of them and kept as a first use keeps
    // them (until ClearCache): kind 10 customers by code, kind 19 the staff
    // and payers of slips, kind 20 the products of their lines (slips by EDP
    // number, their headers and lines from the slip reader).
    bool ReadAhead(int kind, const QStringList &keys, QString &errText);
    QString GetPrintDate(int choice);

    bool PrintHeader(int kind, const QString &key, const QString &key2, int row, int part,
        const QStringList *groups, QString &errText);
    bool PrintDetail(int kind, const QString &key, const QString &key2, int row, int part,
        const QStringList *groups, QString &errText);
    bool PrintFooter(int kind, const QString &key, const QString &key2, int row, int part,
        const QStringList *groups, QString &errText);
    // The line lineNo of slip key as the last PrintDetail read it, under the
    // reader's print names; null when that slip has no such line.
    const QHash<QString, QString> *LineOf(long key, int lineNo) const;
    bool PrintAteSaki(
        int kind, const StATESAKIINFO &info, int part, int row, int, int fixedHonorific, QString &errText);
    // Thousands separators in the integer part; sign and decimals kept.
    static QString EditComma(const QString &amount, int itemCode = 0);

protected:
    using Row = QHash<QString, QString>;
    // The columns (by their names without a table) of the row of table where
    // holds; empty values when there is none. Kept, see above.
    bool readRow(const QString &table, const QStringList &columns, const QString &where,
        const QVariantList &values, Row &row, QString &errText);

private:
    // The rows of table whose keyColumn is one of keys, kept as readRow keeps them.
    bool readRows(const QString &table, const QStringList &columns, const QString &keyColumn,
        const QVariantList &keys, QString &errText);
    QString dateText(int ymd) const;
    void set(int part, int section, int row, int group, int item, const QString &text);

    bool slipRow(long key, Row &row, QString &errText);
    bool lineRows(long key, QString &errText);
    bool depositHeader(const QStringList &groups, long key, int row, int part, QString &errText);
    bool depositLine(const QStringList &groups, const Row &line, int row, int part, QString &errText);

    TPrtHelper *m_helper = nullptr;
    TPrtSlipReader *m_reader = nullptr;
    long m_slipOf = 0; // the slip whose header m_slip holds (0: none)
    Row m_slip;
    QString m_formCode;
    long m_formNo = 0;
    QHash<QString, Row> m_cache; // "table|columns|condition|values" -> row
    long m_linesOf = 0; // the slip whose lines m_lineRows holds
    QHash<int, Row> m_lineRows; // line number -> line
    int m_dateStyle = 2;
};
