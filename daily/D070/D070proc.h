#pragma once
// TD070Proc: the logic object of the shipping labels "D070" (荷札・宛名ラベル発行).
//
// It turns a search kind and a condition record into the selection of sales
// slips (mode 1) or customers (mode 2): a WHERE text with placeholders and
// its bound values, never a text built from what the operator typed. It reads
// that selection page by page for the list (TD070VCsr), keeps the list's
// check marks by record (slip or customer EDP number), reads the addressees
// and the other values a label prints, marks printed slips shipped (one
// transaction per slip) and writes the "発送処理" operation-log lines.
//
// The list is read in the byte order of the slip number (mode 1) or the
// customer code (mode 2), the EDP number settling equal codes.
//
// No widget header is included: the tests build it without a window.

#include "daily/BatchProc.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// The search conditions: numbers as decimal texts, dates yyyymmdd; "-1" is
// any value, "0" no date bound, "-2" a closing group that is not set. The
// name members are shown beside their codes and never select anything.
struct StD070KnskJkn {
    QString cHssZumiKb; // shipped state (50092: 1 not shipped, 2 shipped, 3 all)
    QString cUrgDnpyDayFrom, cUrgDnpyDayTo;
    QString cUrgDnpyNoFrom, cUrgDnpyNoTo;
    QString cUrgDnpyKb;
    QString cSkyshHkkDayFrom, cSkyshHkkDayTo;
    QString cHssYoteiDayFrom, cHssYoteiDayTo;
    QString cUrgFsn1, cUrgFsn2;
    QString cHssskCdFrom, cHssskNmFrom, cHssskCdTo, cHssskNmTo;
    QString cTkskKb1Cd, cTkskKb1Nm, cTkskKb2Cd, cTkskKb2Nm, cTkskKb3Cd, cTkskKb3Nm;
    QString cTkskCdFrom, cTkskNmFrom, cTkskCdTo, cTkskNmTo;
    QString cJshTntshCd, cJshTntshNm;
    QString cTkskType, cTkskShmCd, cShtTkhbnSeal, cTkskFsn1, cTkskFsn2;
    int iTkskNInt2Flg = 1; // 0: only customers whose iTkskNInt2 is 0
    QString cSkyTkskKb1Cd, cSkyTkskKb1Nm, cSkyTkskKb2Cd, cSkyTkskKb2Nm, cSkyTkskKb3Cd, cSkyTkskKb3Nm;
    QString cSkyTkskCdFrom, cSkyTkskNmFrom, cSkyTkskCdTo, cSkyTkskNmTo;
    QString cSkyJshTntshCd, cSkyJshTntshNm;
    QString cSkyTkskType, cSkyTkskShmCd, cSkyShtTkhbnSeal, cSkyTkskFsn1, cSkyTkskFsn2;
    bool operator==(const StD070KnskJkn &) const = default;
};

// A built selection: the WHERE text (without the keyword) with one '?' per value.
struct TD070Selection {
    int mode = 1;
    QString where;
    QVariantList values;
};

// One candidate row, as texts; members a mode does not read stay empty.
struct TD070RowData {
    QString cRowTkskCd, cRowTkskNm, cRowTntshNm;
    QString cRowHssZumi, cRowUrgDnpyNo, cRowSkyYoteiDay, cRowUrgDnpyDay, cRowHssYoteiDay, cRowHssskNm;
    QString cRowUrgEDPNo, cRowHssskEDPNo;
    QString cRowPostNo, cRowAddress1, cRowTelNo1, cRowMailAddress, cRowAddress2, cRowFaxNo;
    QString cRowTkskEDPNo, cRowSkyTkskEDPNo;
    // The record a mark belongs to: the slip (mode 1) or the customer (mode 2).
    long Key(int mode) const { return (mode == 1 ? cRowUrgEDPNo : cRowTkskEDPNo).toLong(); }
};

// The addressee of a label (customer or ship-to).
struct StD070PrintData {
    QString cCd, cTntshNm, cPostNo, cAddress1, cAddress2, cShzkNm, cKsh, cChktnCd, cTelNo1, cTelNo2;
    QString cName; // the customer's or ship-to's name
    QString cFChr1, cFChr2; // its free texts 1 and 2
};

// What a shipping form prints of a slip beyond its list row.
struct TD070SlipItems {
    QString number, total; // slip number and total
    QStringList header; // the values of the header columns asked for
    QList<QPair<QString, QString>> products; // product lines (kind 1): name and quantity, in line order
    int perishable = 0, fragile = 0; // lines whose product carries the instruction
    QString shipping; // the amount of its first line of the fixed kind whose work code is 6 (送料)
};

// What a shipping form prints of a customer addressee: the own company's
// two accounts it pays to (name and number of each, empty for one not
// named), its ten own texts and five own numbers.
struct TD070CustomerItems {
    QStringList accounts, texts, numbers;
};

// The list cursor over one selection: at most 500 rows in memory.
class TD070VCsr : public TBatchVCsr<TD070RowData>
{
public:
    [[nodiscard]] bool Open(const TD070Selection &sel, QString &error);
    int Mode() const { return m_mode; }

protected:
    QString SelectList() const override;
    QList<TListOrderKey> OrderKeys() const override;
    QString OrderIndex() const override;
    std::unique_ptr<TD070RowData> MakeRow(const QSqlQuery &q, int row, QString &error) const override;

private:
    int m_mode = 1;
};

class TD070Proc : public TBatchProc
{
public:
    TD070Proc();
    ~TD070Proc();
    TD070Proc(const TD070Proc &) = delete;
    TD070Proc &operator=(const TD070Proc &) = delete;

    // Init (TBatchProc) connects and reads the login user; GetSgyCd gives
    // the work codes of 50091 (mode) and 50092 (shipped state).
    QString GetLoginUserNm() const { return m_userName; }
    // The own company lets printed slips be marked shipped (its shipped-mark
    // setting is 1, as the batch issue reads it).
    bool ShippedMarkAllowed() const;
    // The user may print, preview and export (bit 0 of the visitor flag clear).
    bool MayPrint() const;

    // --- Conditions
    static void ClearKnskJkn(StD070KnskJkn &k) { k = StD070KnskJkn(); }
    // Cleared, then the start values: not shipped, today's slips, any kind and tag.
    void InitKnskJkn(StD070KnskJkn &k) const;
    static void CopyKnskJkn(const StD070KnskJkn &from, StD070KnskJkn &to) { to = from; }
    // The selection of mode 1 (slips) or 2 (customers). False, and out as it
    // was, with "D070E_BAD_CONDITION" for a value that is no number or an
    // unknown shipped state, "D070E_RANGE_REVERSED" for a range whose from
    // end lies after its to end, "D070E_BAD_CODE" for a code that cannot be
    // a code of its kind.
    [[nodiscard]] bool MakeWhere(int mode, const StD070KnskJkn &k, TD070Selection &out, QString &error) const;
    static QString FromText(int mode);
    // The code as the masters store it (kind 13 slip, ship-to and customer codes, 4 staff and class codes),
    // taken as a search text (SqlDialect::searchText).
    static bool FormatSqlCd(const QString &code, int kind, QString &formatted);
    // The name of a code of a search field (1009 staff, 1041 / 1187 customer,
    // 1056-1058 class, 1062 ship-to); empty with "0-0-Z000N_READ_EOF" when none.
    QString GetNameOfCd(long item, const QString &code, QString &error) const;
    // The closing groups (code and "code name") for the search dialog.
    [[nodiscard]] bool ReadTkskShmGrp(QList<int> &codes, QStringList &texts, QString &error) const;
    // The label forms (number and name, in number order) a customer can be given.
    [[nodiscard]] bool ReadReportList(QList<int> &numbers, QStringList &names, QString &error) const;

    // --- List cursor (owned here; one at a time)
    [[nodiscard]] bool CountRows(const TD070Selection &sel, int &count, QString &error) const;
    TD070VCsr *MakeVCsr(const TD070Selection &sel, QString &error);
    TD070VCsr *GetVCsr() const { return m_vcsr.get(); }
    void CloseVCsr() { m_vcsr.reset(); }

    // --- Marks, by record of the selection's mode
    void SetMark(const TD070RowData &row, bool on);
    bool GetMark(const TD070RowData &row) const { return m_marks.contains(row.Key(m_markMode)); }
    [[nodiscard]] bool SetAllMarks(const TD070Selection &sel, bool on, QString &error);
    void ClearMarks() { m_marks.clear(); }
    bool IsAnyChecked() const { return !m_marks.isEmpty(); }
    int GetCheckCount() const { return int(m_marks.size()); }
    QList<long> MarkedKeys() const { return m_marks.keys(); }
    // The marked rows of the selection in list order.
    [[nodiscard]] bool ReadMarkedRows(
        const TD070Selection &sel, QList<TD070RowData> &rows, QString &error) const;
    // Their records (slip or customer EDP numbers) only, in list order.
    [[nodiscard]] bool ReadMarkedKeys(const TD070Selection &sel, QList<long> &keys, QString &error) const;

    // --- Print data, read for many labels at once (a statement for
    // prtslips::kPerRead keys); a record that is not there is left out.
    // The list rows of mode 1 (slips) or 2 (customers) by their records.
    [[nodiscard]] bool ReadRowsOf(
        int mode, const QList<long> &keys, QHash<long, TD070RowData> &rows, QString &error) const;
    // The addressees with their free texts: customers by code (the code as
    // the list shows it), ship-tos by EDP number.
    [[nodiscard]] bool ReadCustomersOf(
        const QStringList &codes, QHash<QString, StD070PrintData> &out, QString &error) const;
    [[nodiscard]] bool ReadShipTosOf(
        const QList<long> &shipTos, QHash<long, StD070PrintData> &out, QString &error) const;
    // What the shipping forms print of slips beyond their list rows, by EDP
    // number, with the values of headerColumns (UrgDnpy's) for the print
    // manager; the first maxProducts product lines kept.
    [[nodiscard]] bool ReadSlipItemsOf(const QList<long> &slips, const QStringList &headerColumns,
        int maxProducts, QHash<long, TD070SlipItems> &out, QString &error) const;
    // What they print of customer addressees, by code as the list shows it.
    [[nodiscard]] bool ReadCustomerItemsOf(
        const QStringList &codes, QHash<QString, TD070CustomerItems> &out, QString &error) const;

    // --- Shipped flags and log
    // Marks one slip shipped in its own transaction; "D070E_DNPY_DELETED"
    // when another user deleted it.
    [[nodiscard]] bool SetHssZumi(long slip, QString &error);
    // One "発送処理" line per slip, in the order given.
    [[nodiscard]] bool OutHssLog(const QList<long> &slips, QString &error) const;
    // The slip number of a slip (its EDP number when it is gone).
    QString SlipNumber(long slip) const;

    // --- Saved print conditions of "D070"
    bool ReadPrintJknList(QString &name, QString &error, bool close);
    QString ReadLastPrintJkn(QString &error);

private:
    bool readKeys(const TD070Selection &sel, QList<long> &keys, QString &error) const;

    std::unique_ptr<TD070VCsr> m_vcsr;
    QHash<long, bool> m_marks;
    int m_markMode = 1;
    QStringList m_jknNames;
    int m_jknAt = -1;
};
