#pragma once
// TD060Proc: the logic object of the batch issue of delivery notes and
// invoices "D060".
//
// It turns a mode and a condition record into the selection of sales slips
// (a WHERE text with placeholders and its bound values; nothing typed by the
// operator is ever placed into the text), reads that selection page by page
// for the list (TD060VCsr), keeps the list's check marks by slip (EDP number,
// so a re-read list or a slip another user added never moves a mark onto
// another slip), writes the issued flags of printed slips and clears them
// again (cancellation), and writes the operation log of both.
//
// Mode: a code of the fixed classification 50081 (the mode kind) whose work
// code decides: 1, 3, 5 print delivery notes, 2 and 4 invoices; 2 and 4 put
// the customer conditions on the billing customer; 5 selects cash sales.
//
// Writes: each slip's issued flags in one transaction (SetHakkoZumi), every
// cancellation run in one transaction (ResetIssued). A slip that another user
// deleted is reported, never silently counted as done.
//
// The list is read in the byte order of the slip number, the EDP number
// settling equal numbers, the same in every statement of one selection.
//
// No widget header is included: the tests build it without a window.

#include "daily/BatchProc.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// The condition record of the selection: codes as typed, dates yyyymmdd,
// options as the decimal text of their code; "-1" = no condition for the
// form style and the tags; the name fields are for display only.
struct StD060KnskJkn {
    QString HkkJtKbn; // issued state (50082: 1 not issued, 2 issued, 3 all)
    QString UrgDnpyKb; // slip-kind group, display only
    QString ShtYsk; // designated form style ("-1" none, "0" not set)
    QString UrgDnpyDayFrom, UrgDnpyDayTo;
    QString HssYoteiDayFrom, HssYoteiDayTo;
    QString UrgDnpyNoFrom, UrgDnpyNoTo;
    QString JshTntshCdFrom, JshTntshNmFrom, JshTntshCdTo, JshTntshNmTo;
    QString UrgFsn1, UrgFsn2;
    QString TkskKb1Cd, TkskKb1Nm, TkskKb2Cd, TkskKb2Nm, TkskKb3Cd, TkskKb3Nm;
    QString TkskCdFrom, TkskNmFrom, TkskCdTo, TkskNmTo;
    QString TkskFsn1, TkskFsn2;
    bool operator==(const StD060KnskJkn &) const = default;
};

// A built selection: the WHERE text (without the keyword) with one '?' per
// entry of values, in order.
struct TD060Selection {
    QString where;
    QVariantList values;
};

// One list row, as texts.
struct TD060RowData {
    QString HkkZumi; // issued flag of the document the mode prints
    QString UrgDnpyDay;
    QString KoteiKbnNm; // slip kind name
    QString JshTntshCd, TntshNm;
    QString TtlKngk;
    QString SkyYoteiDay;
    QString HssZumi;
    QString HssYoteiDay;
    QString UrgDnpyNo;
    QString TkskCd, TkskNm;
    QString TaxTtl; // outside + inside + tax lines
    QString KshDayShmkr;
    QString HssskNm;
    QString UrgEDPNo;
};

// A marked slip: its EDP number and slip number (the list order).
struct TD060Slip {
    long edp = 0;
    QString number;
};

// The list cursor over one selection: at most 500 rows in memory.
class TD060VCsr : public TBatchVCsr<TD060RowData>
{
public:
    // Counts the selection of mode work code `mode` and opens over it.
    [[nodiscard]] bool Open(const TD060Selection &sel, int mode, QString &error);

protected:
    QString SelectList() const override;
    QList<TListOrderKey> OrderKeys() const override;
    QString OrderIndex() const override;
    std::unique_ptr<TD060RowData> MakeRow(const QSqlQuery &q, int row, QString &error) const override;

private:
    int m_mode = 1;
};

class TD060Proc : public TBatchProc
{
public:
    TD060Proc();
    ~TD060Proc();
    TD060Proc(const TD060Proc &) = delete;
    TD060Proc &operator=(const TD060Proc &) = delete;

    // Today yyyymmdd (an injected day when set).
    int GetNowDate() const;
    void SetToday(int ymd) { m_today = ymd; }
    QString LoginUserName() const { return m_userName; }

    // --- Modes
    // The company's starting mode kind: 2 when its batch-issue setting is 2, else 1.
    int GetCmpHkkKbn() const;
    // The company lets runs mark slips shipped (its shipped-mark setting is 1).
    bool ShippedMarkAllowed() const;
    // The name of a mode kind (KoteiKbn 50081).
    QString GetModeName(int modeKind) const;
    static bool IsInvoiceMode(int work) { return work == 2 || work == 4; }

    // --- Conditions
    static void ClearKnskJkn(StD060KnskJkn &k) { k = StD060KnskJkn(); }
    static void CopyKnskJkn(const StD060KnskJkn &from, StD060KnskJkn &to) { to = from; }
    void SetDefaultKnskJkn(StD060KnskJkn &k) const;
    // The selection of the mode kind and conditions. False (and out as it
    // was) with "D060E_BAD_CONDITION" for a value that is no number or an
    // unknown issued state, "D060E_BAD_CODE" for a code that cannot be a
    // code of its kind: a condition that cannot be built never selects. A
    // range whose from end lies after its to end selects nothing.
    [[nodiscard]] bool MakeWhere(
        int modeKind, const StD060KnskJkn &k, TD060Selection &out, QString &error) const;
    // The FROM text every statement of a selection uses.
    static QString FromText();
    // Saved search conditions (the store of search conditions under "D060"):
    // the mode kind and the record by name. Load refuses a blob of another
    // layout ("YA10E_JKN_BROKEN"); errors are the keeper's codes.
    [[nodiscard]] static bool SaveSearchJkn(
        const QString &name, int modeKind, const StD060KnskJkn &k, QString &error);
    [[nodiscard]] static bool LoadSearchJkn(
        const QString &name, int &modeKind, StD060KnskJkn &k, QString &error);
    [[nodiscard]] static bool DeleteSearchJkn(const QString &name, QString &error);
    [[nodiscard]] static bool ReadSearchJknNames(QStringList &names, QString &error);
    // The code as the masters store it (kind 13 slip and customer codes, 4 staff and class codes),
    // taken as a search text (SqlDialect::searchText).
    static bool FormatSqlCd(const QString &code, int kind, QString &formatted);
    // The name of a staff (1009), customer (1041) or class (1056-1058) code; empty when none.
    QString ReadJokenNames(long item, const QString &code, QString &error) const;

    // The integer digits of an item (Kmk), -1 when unknown; its decimal
    // places for the login user, -1 when unknown.
    int GetKetaSu(long item) const;
    int GetDecKetaSu(long item) const;
    // The forms of the batch issue (with the billing's in the invoice modes)
    // for the form-style condition: report numbers and names.
    [[nodiscard]] bool ReadReportList(
        bool invoice, QStringList &ids, QStringList &names, QString &error) const;

    // The number of slips of a selection (the window's list stays as it is).
    [[nodiscard]] bool CountSlips(const TD060Selection &sel, int &count, QString &error) const;

    // --- List cursor (owned here; one at a time)
    TD060VCsr *MakeVCsr(const TD060Selection &sel, int mode, QString &error);
    TD060VCsr *GetVCsr() const { return m_vcsr.get(); }
    void CloseVCsr() { m_vcsr.reset(); }

    // --- Marks, by slip
    void SetMark(const TD060RowData &row, bool on);
    bool GetMark(const TD060RowData &row) const;
    bool GetMark(long edp) const { return m_marks.contains(edp); }
    // Marks every slip of the selection (on) or none.
    [[nodiscard]] bool SetAllMarks(const TD060Selection &sel, bool on, QString &error);
    void ClearMarks() { m_marks.clear(); }
    int GetMarkCount() const { return int(m_marks.size()); }
    bool HasMark() const { return !m_marks.isEmpty(); }
    // Keeps only the marks of slips that are still in the selection.
    [[nodiscard]] bool KeepMarksIn(const TD060Selection &sel, QString &error);
    // The marked slips in list order (slip number, then EDP number).
    QList<TD060Slip> GetMarkedSlips() const;

    // --- Issued flags
    // Marks one slip issued: kind 1, 3, 5 delivery note; 2 delivery note and
    // invoice; 4 invoice (never on a cash slip, kind 1); plus 10 also
    // shipped. One transaction (a kind without the invoice one statement, on
    // the server one round trip); inside a transaction of the caller's, a
    // savepoint of it. "D060E_DNPY_DELETED" when the slip is gone.
    [[nodiscard]] bool SetHakkoZumi(int kind, long edp, QString &error);
    // Clears the issued flag(s) of mode work code `mode` on the slips, all in
    // one transaction; slips that are gone are named in `missing`. A mode
    // outside 1 to 5 clears nothing.
    [[nodiscard]] bool ResetIssued(
        int mode, const QList<TD060Slip> &slips, QStringList &missing, QString &error);
    // The slip number of a slip (a mark's, else read; the EDP number when it is gone).
    QString SlipNumber(long edp) const;
    // One operation-log line per slip: "納品請求開始" (issue) or "納品請求取消".
    void OutNhnSkyLog(const QList<long> &edps, bool cancel);

private:
    bool readSlipKeys(const TD060Selection &sel, QList<TD060Slip> &out, QString &error) const;

    int m_today = 0;
    std::unique_ptr<TD060VCsr> m_vcsr;
    QHash<long, QString> m_marks; // EDP number -> slip number
};
