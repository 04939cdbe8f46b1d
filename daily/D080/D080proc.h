#pragma once
// TD080Proc: the logic object of the billing cutoff "D080".
//
// It aggregates the billing customers of a closing group and billing day
// (cutoff billing), or of a range of scheduled billing days (ad-hoc billing,
// closing group 0), into a billing work table, reads that table page by page
// for the list (TD080VCsr), keeps the list's check marks, and runs the cutoff,
// the ad-hoc billing and the cancellation of the checked customers through the
// billing-cutoff business object TqcomSkySmkr. It also builds the invoice
// print table from the work table.
//
// Aggregation (ExecShukei, ReMakeTmpTable): set-based statements over work
// tables of TTmpMgr, in the common SQL of both engines, with every value from
// the conditions bound; the period amounts of customers not yet cut off come
// from the business object (1/18, the set-based form of its 1/17), so that
// the list and the cutoff row follow one rule. The operator can stop the run
// between steps. The whole aggregation is one transaction: a
// failure or a stop by the operator rolls it back, and the work tables it
// made go with it. Lists are read in the byte order of the customer code
// (binary collation), with the EDP number as the tie-break.
//
// Runs (MakeShm, DeleteShm, SetClaimed): each is one transaction; a failure
// anywhere undoes every customer of the run.
//
// The object includes no widget header; windows reach the operator's stop
// request and the progress through TD080Progress.

#include "daily/BatchProc.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
struct StD080PrintInfo;
class TqcomSkySmkr;
class _CDecimal;
class TTmpMgr;

// The billing conditions, in their declared order.
struct StD080KnskJkn {
    QString cTkskShmCd; // closing group; 0 = ad-hoc billing
    QString cSkyDay; // billing day
    QString cSkyYoteiDayFr; // scheduled billing days (ad hoc), "0" = open
    QString cSkyYoteiDayTo;
    QString cJshTntshCd; // staff of the slips (ad hoc)
    QString cJshTntshNm;
    QString cFsn1; // slip tags (ad hoc), "-1" = any
    QString cFsn2;
    QString cSelKb; // billing target (item 50121)
    quint8 iFlag = 1; // 1 with a closing group
    QString cSkyKb; // cutoff state (item 50082)
    QString cKknUrgOnly; // "1" bill only the sales of the period
    QString cReportID;
    QString cTkskKb1Cd, cTkskKb1Nm, cTkskKb2Cd, cTkskKb2Nm, cTkskKb3Cd, cTkskKb3Nm;
    QString cTkskCdFr, cTkskNmFr, cTkskCdTo, cTkskNmTo;
    QString cTntshCdFr, cTntshNmFr, cTntshCdTo, cTntshNmTo;
    QString cTkskFsn1, cTkskFsn2; // customer tags, "-1" = any
};

// The footer totals of the list (8 in the cutoff layout, 7 ad hoc).
struct TD080FooterData {
    QString t[8];
};

// One list row: 19 texts by position (see TD080VCsr), and its place in the
// work table's order, which its check mark is kept by.
struct TD080RowData {
    QString s[19];
    int row = -1;
};

// The switches of the invoice print table and of the runs (the billing
// print settings).
struct StD080PrintOpt {
    bool slipGross = true, slipNet = true, slipTax = true; // slip totals 101, 102, 103
    bool subGross = false, subNet = false, subTax = false; // subtotals 101, 102, 103
    bool totalGross = true, totalNet = true, totalTax = true; // customer totals
    bool deposits = true; // deposit lines
    bool otherCustomer = true; // "得意先：" lines
    bool otherShipTo = false; // "発送先：" lines
    bool zkmTaxInAmounts = false; // net amounts include the tax of tax-included sales
    bool zeroTax = true; // tax rows of 0 are printed
    // Subtotal groups (with a subtotal switch on): 1 the slip's customer,
    // 2, 3, 4 the product class 1, 2, 3.
    int subtotalKind = 1;
    int countSlips = 0; // summary: 0 both, 1 sales, 2 deposits
    // "請求金額を請求先独自項目にセットする": the billed amount goes into the
    // billing customer's own item ownItemCode (13041-13050) by the runs.
    bool ownItem = false;
    int ownItemCode = 0;
    // The subtotal kind in effect (0 without a subtotal switch).
    int SubtotalKind() const
    {
        if (!subGross && !subNet && !subTax)
            return 0;
        return subtotalKind >= 1 && subtotalKind <= 4 ? subtotalKind : 1;
    }
};

// One row of the invoice print table as texts, by slot: 0 iTkskEDPNo,
// 1 cTkskCd, 2 iMsType, 3 iMsKb, 4 iDnpyEDPNo, 5 iMsNo, 6 iDnpyDay, 7 cDnpyNo,
// 8 cShhnNm, 9 mUrgKngk, 10 iTaxRateKbCd, 11 mTnk, 12-18 the addressee
// (cPostNo, cAddress1, cAddress2, cTkskNm, cShzkNm, cTkskTntshNm, cKsh),
// 19 mZnkSkyYn, 20 mKnkNyknYn, 21 mKrksYn, 22 mHUrgKngk, 23 mTaxYn,
// 24 mHUrgTtl, 25 mKnkSkyYn, 26 iDnpyMaisuu, 27-30 the collection terms,
// 31-33 the subtotal group, 34 mHKnkZkmTaxYn, 35 mKnkZkmTaxYn. A column the
// table's kind does not have is the empty text.
struct StTmpPrintInfo {
    QString s[36];
};
Q_DECLARE_TYPEINFO(StTmpPrintInfo, Q_RELOCATABLE_TYPE);

// One page of a detailed invoice: its number within its customer's invoice
// (1, 2, ...) and the position of its first row in the print table.
struct StD080PrnPage {
    int page = 0;
    int first = 0;
};

// Progress and stop requests of a long run; the default shows nothing and never stops.
class TD080Progress
{
public:
    virtual ~TD080Progress() = default;
    virtual void StartScale(const QString &message) { Q_UNUSED(message); }
    virtual void DispScale(int value) { Q_UNUSED(value); }
    // True when the operator asked to stop.
    virtual bool CheckAbort() { return false; }
    virtual void EndScale() { }
};

// The billing list cursor over a work table: at most one page (500 rows) of
// TD080RowData in memory, read by key in code order as the batch lists read
// theirs. Positions of a row, cutoff layout: 0 iSkySyr, 1 code, 2 name,
// 3 previous billed, 4 carried over, 5 sales without tax, 6 tax, 7 previous
// balance, 8 deposits, 9 billed, 10 previous cutoff day, 11 balance, 12-15
// collection terms; ad-hoc layout: 1 code, 2 name, 3 carried in, 4 deposits,
// 5 carried over, 6 sales, 16 tax, 17 billed, 18 balance.
class TD080VCsr : public TBatchVCsr<TD080RowData>
{
public:
    [[nodiscard]] bool Open(bool adhoc, bool periodOnly, QString &error, const QString &table);
    // Frees the rows and the cursor itself (the caller drops its pointer).
    bool Close(QString &error);

protected:
    QString SelectList() const override;
    QList<TListOrderKey> OrderKeys() const override;
    QString OrderIndex() const override;
    std::unique_ptr<TD080RowData> MakeRow(const QSqlQuery &q, int row, QString &error) const override;

private:
    bool m_adhoc = false, m_periodOnly = false;
    QString m_table;
};

class TD080Proc
{
public:
    TD080Proc();
    virtual ~TD080Proc();
    TD080Proc(const TD080Proc &) = delete;
    TD080Proc &operator=(const TD080Proc &) = delete;

    [[nodiscard]] bool Init(QString &error);
    // Today yyyymmdd (an injected day when set).
    int GetNowDate() const;
    void SetToday(int ymd) { m_today = ymd; }
    QString LoginUserName() const { return m_userName; }

    // Check marks, one per list row.
    bool InitSelMarks(int count, int mark);
    int GetSelMark(int row) const;
    bool SetSelMark(int row, int mark);
    bool SetAllSelMarks(int mark);
    bool ClearSelMarks();
    int GetSelCount() const { return m_marks.size(); }
    bool IsAnySelected() const;
    [[nodiscard]] bool ReadSelMarks(const QString &table, int rows, QString &error, bool cutoffLayout);

    TD080VCsr *MakeVCsr(bool adhoc, bool periodOnly, QString &error, bool keep, const QString &table);
    TD080VCsr *GetVCsr() const { return m_vcsr; }
    void ForgetVCsr(const TD080VCsr *c)
    {
        if (m_vcsr == c)
            m_vcsr = nullptr;
    }

    static void ClearKnskJkn(StD080KnskJkn &k);
    static void CopyKnskJkn(const StD080KnskJkn &from, StD080KnskJkn &to) { to = from; }
    void InitKnskJkn(StD080KnskJkn &k) const;
    static bool IsCutoff(const StD080KnskJkn &k);

    // Digit count (Kmk.iKetaSu) and decimals (for the login user) of an item; -1 when unknown.
    int GetKmkKetaSu(int item);
    int GetDecKetaSu(int item) const;

    // A code of the conditions as the masters store it, else the search text as typed.
    QString FormatSqlCd(const QString &code, int kind) const;
    int GetSgyCd(int item, int value) const;
    static QString CalcKaisyuYoteiDay(const QString &day, const QString &kind, const QString &days,
        const QString &months, const QString &scheduledDay);

    // Look-ups.
    [[nodiscard]] bool ReadShmGrpList(QStringList &codes, QStringList &names, QString &error);
    [[nodiscard]] bool GetShmGrpNm(const QString &code, QString &name, QString &error);
    [[nodiscard]] bool ReadReportList(QStringList &ids, QStringList &names, QString &error);
    [[nodiscard]] bool ReadTkskNm(const QString &code, QString &name, QString &error);
    [[nodiscard]] bool ReadJokenNames(int item, const QString &code, QString &name, QString &error);
    [[nodiscard]] bool ReadSntkKmkHani(int item, double &low, double &high, QString &error);
    [[nodiscard]] bool ReadFooterData(
        const QString &table, int kind, bool periodOnly, QString &error, TD080FooterData &footer);

    // Work tables.
    static QString MakeTmpColumns(bool cutoff);
    [[nodiscard]] bool CreateTmpTable(bool cutoff, QString &table, QString &error);
    [[nodiscard]] bool ReCreateTmpTable(bool cutoff, const QString &table, QString &error);
    [[nodiscard]] bool MakeLastShmTable(QString &table, QString &error, const StD080KnskJkn &k);
    bool DeleteTmpTable(const QString &table, QString &error);
    int CountWorkRows(const QString &table, QString &error);

    // Customer filter and slip conditions: an SQL fragment with '?' places and its values.
    [[nodiscard]] bool MakeTkskWhere(const StD080KnskJkn &k, QString &where, QVariantList &binds) const;
    [[nodiscard]] bool MakeUrgDnpyWhere(const StD080KnskJkn &k, QString &where, QVariantList &binds) const;
    [[nodiscard]] bool MakeNyknDnpyWhere(const StD080KnskJkn &k, QString &where, QVariantList &binds) const;

    // Aggregation steps (cutoff layout).
    // *inserted (when given) gets the number of rows written, -1 when unknown.
    [[nodiscard]] bool SelectShmTksk(const QString &t, const QString &last, const StD080KnskJkn &k, QString &e,
        int *inserted = nullptr);
    [[nodiscard]] bool SetZnkSkyInfo(
        const QString &t, const QString &last, const StD080KnskJkn &k, QString &e);
    [[nodiscard]] bool SetSkySyr(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool SetZnkFromKjnZndk(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool SetKnkFromSkySmkr(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool OpenMiShmTksk(const QString &t, int &count, const StD080KnskJkn &k, QString &e);
    [[nodiscard]] bool FetchMiShmTksk(const QString &t, QString &edp, QString &code, QString &e);
    [[nodiscard]] bool UpdateKnkYn(
        const QString &t, const QString &edp, const StD080KnskJkn &k, const QString &code, QString &e);
    void CloseMiShmTksk();
    // The period amounts of all customers not yet cut off, in one pass (with
    // to > 0 of those numbered from..to only).
    [[nodiscard]] bool CalcKnkYn(
        const QString &t, const StD080KnskJkn &k, QString &e, qint64 from = 0, qint64 to = 0);
    [[nodiscard]] bool CalcZnSkyYn(const QString &t, QString &e, const StD080KnskJkn &k);
    // *deleted (when given) gets the number of rows deleted, -1 when unknown.
    [[nodiscard]] bool DeleteZeroBalance(
        const QString &t, QString &e, const StD080KnskJkn &k, int *deleted = nullptr);
    // Aggregation steps (ad-hoc layout).
    [[nodiscard]] bool InsertSkyTksk(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool CalcKknIznKrks(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool CalcKknNNyknYn(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool CalcKknNUrgYn(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool CalcKnkTaxYn(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool CalcKnkZkmTaxYn(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool SetSkyZm(const QString &t, QString &e, const StD080KnskJkn &k);
    [[nodiscard]] bool DeleteZeroRows(const QString &t, QString &e, const StD080KnskJkn &k);

    // The whole aggregation into a new work table (the conditions dialog's
    // run). True also when nothing is to be billed (rows 0, no table left).
    [[nodiscard]] bool ExecShukei(
        QString &table, int &rows, QString &error, const StD080KnskJkn &k, TD080Progress *progress = nullptr);
    // The same into the existing work table (the window's re-aggregation).
    [[nodiscard]] bool ReMakeTmpTable(const StD080KnskJkn &k, const QString &table, int &rows, QString &error,
        TD080Progress *progress = nullptr);

    // Business object wrappers.
    [[nodiscard]] bool ClearSkySmkr(QStringList &rec, QString &error, bool release);
    [[nodiscard]] bool ReadSkySmkr(const QString &code, const QString &day, QStringList &rec, QString &error);
    [[nodiscard]] bool InsertSkySmkr(bool check, QStringList &rec, QString &error);
    [[nodiscard]] bool DeleteSkySmkr(bool check, QStringList &rec, QString &error);
    static bool IsReadEof(const QString &error);

    // Runs over the checked customers of the work table (one transaction each,
    // which first locks the checked customers in EDP order, the order in which
    // slip saves lock their billing customers).
    // The cutoff: a cutoff row for each checked customer not yet cut off on
    // the billing day, its billed amount computed by the business object in
    // its locked save (the balance, or the period's sales and tax with
    // cKknUrgOnly "1"). A saved amount outside the range of item 15011 stops
    // it with "D080E_IRREGULAR_DATA" in the error text.
    [[nodiscard]] bool MakeShm(
        const QString &table, const StD080KnskJkn &k, QString &error, TD080Progress *progress = nullptr);
    // The cancellation: the latest cutoff of each checked customer.
    [[nodiscard]] bool DeleteShm(const QString &table, QString &error, TD080Progress *progress = nullptr);
    // Ad-hoc billing: the checked customers' slips of the conditions marked
    // billed, the customers locked first as the cutoff locks them. Each one's
    // row of the work table is then computed again from its slips, so the own
    // item and the invoice carry the amount of the slips marked, not the list's.
    [[nodiscard]] bool SetClaimed(
        const QString &table, const StD080KnskJkn &k, QString &error, TD080Progress *progress = nullptr);

    // The invoice print table of a kind (1 detailed, 2 summary, 3 other
    // forms) for the checked customers: a new work table whose name goes to
    // printTable (a previous one of that name is dropped first). The table is
    // made and filled in one transaction: on failure there is none (printTable empty).
    [[nodiscard]] bool MakePrintTable(int kind, const QString &table, const StD080KnskJkn &k,
        const StD080PrintOpt &opt, QString &printTable, QString &error, TD080Progress *progress = nullptr);
    static QString PrintColumns(int kind);
    // The text of a deposit line of the detailed invoice, "入金（kind）　remark"
    // within its column of kDepositLineBytes CP932 bytes: the remark is kept
    // whole, and when the kind does not fit beside it the kind goes whole,
    // brackets and all ("入金　remark"), since a kind name cut short may read
    // as another kind. Only a remark longer than the column allows is cut.
    static constexpr qsizetype kDepositLineBytes = 68;
    static QString DepositLineText(const QString &kind, const QString &remark);
    // The tax of each rate class of a customer of the last print table, as
    // billed (class, amount text), the higher class first.
    // The tax of each tax class of a customer's invoice and its taxed amount without tax.
    struct StRateTax {
        int cls = 0;
        QString tax, base;
    };
    QList<StRateTax> RateTaxes(qint64 customer) const { return m_rateTaxes.value(customer); }
    // The order the invoice printing reads the print table in.
    QString PrintOrder() const;
    // The order of one customer's rows in it.
    QString CustomerRowOrder() const;

    // Invoice print readers. The rows of a print table are held for some
    // customers at a time, by their row numbers in the whole printing
    // order: OpenInvMeisai reads the customers, FetchInvMeisai the rows of
    // kPerRead customers from the one of the row asked for on; a detailed
    // invoice reads the rows of its chunk of pages (LoadInvRows).
    // The customers of a print table in the printing order, each with its
    // row count (the customer column only is read).
    struct StInvCustomer {
        qint64 edp = 0;
        int rows = 0;
    };
    [[nodiscard]] bool ReadInvCustomers(
        int kind, const QString &table, QList<StInvCustomer> &customers, QString &error);
    // The rows of the customers given, in the printing order, held as rows
    // first, first + 1, ... (the rows held before are let go).
    [[nodiscard]] bool LoadInvRows(
        int kind, const QString &table, const QList<long> &customers, int first, QString &error);
    // Pages of a detailed invoice: each customer's rows cut into pages of
    // `lines` rows. Answers the page count, -1 on failure.
    int MakePrnPageList(const QString &table, int lines, QString &error, QList<StD080PrnPage> &pages);
    // The billing customer of every page of MakePrnPageList, in page order.
    [[nodiscard]] bool MakePageTkskList(const QString &table, int lines, QString &error, QList<qint64> &edps,
        QList<StD080PrnPage> *pages = nullptr);
    // Rows of a print table, -1 on failure.
    int CountPrnMeisai(const QString &table, QString &error);
    [[nodiscard]] bool OpenInvMeisai(int kind, const QString &table, QString &error);
    // Row `index` (-1: the one after the last read) into rec; past the last
    // row false with "0-0-Z000N_READ_EOF".
    [[nodiscard]] bool FetchInvMeisai(int index, StTmpPrintInfo &rec, QString &error);
    // Row `index` of the opened print table in place; null past the last row.
    const StTmpPrintInfo *InvRow(int index) const
    {
        const int at = index - m_invFirst;
        return at >= 0 && at < m_invRows.size() ? &m_invRows.at(at) : nullptr;
    }
    void CloseInvMeisai() { m_invPos = -1; }
    void ClearInvCache();
    // The percentage of a tax class as a whole number ("8", "10"); empty when unknown.
    static QString ReadTaxRate(int code);
    // Name of the latest saved print condition of "D080" (empty: none, or error set).
    QString ReadLastPrintJkn(QString &error);
    [[nodiscard]] bool ReadTkskCdNm(qint64 edp, QString &code, QString &name, QString &error);
    // Saved print condition names of "D080", heaviest first; own bank
    // accounts (code, name) by code. Each call answers the next entry;
    // past the last false with "0-0-Z000N_READ_EOF"; close rewinds.
    bool ReadPrintJknList(QString &name, QString &error, bool close);
    bool ReadJshKouzaList(qint64 &code, QString &name, QString &error, bool close);

    // Custom items of the customer (13041-13050 in use), by code; one per
    // call, past the last false with "0-0-Z000N_READ_EOF"; reset rewinds.
    bool ReadKmkList(qint64 &code, QString &name, bool reset, QString &error);
    // The caption of an item (empty when it has none).
    QString GetKmkName(int item) const;
    // Whether a customer of the comma-separated EDP numbers has an invoice
    // form of its own (Tksk.iShtSkyshYsk, 0 none) other than report: mismatch
    // 1. False when the check could not run (error says why).
    [[nodiscard]] bool ChkSkyshYsk(long report, const QString &edpList, QString &error, quint8 &mismatch);
    // The payment-slip settings of the print conditions as the company's
    // (JshInfo), in one transaction; the company data is reloaded after.
    [[nodiscard]] bool HozonFurikomiInfo(const StD080PrintInfo &info, QString &error);
    // The data IDs of the other company databases; the company's own.
    bool ReadCmpDbList(QStringList &ids, QString &error);
    bool ReadDataId(QString &id, QString &error);

    QSqlDatabase Database() const { return m_db; }

    // The print settings the runs and the print table follow (own item).
    void SetPrintOpt(const StD080PrintOpt &o) { m_printOpt = o; }
    const StD080PrintOpt &PrintOpt() const { return m_printOpt; }

private:
    bool exec(const QString &sql, const QVariantList &binds, QString &error, qint64 *affected = nullptr);
    bool indexTmpTable(const QString &table, bool cutoff, QString &error);
    QStringList checkedEdps(const QString &table, QString &error, bool *ok) const;
    void slipStaffTagsFor(const StD080KnskJkn &k, const QString &alias, QString &f, QVariantList &b) const;
    bool skyProc(long ctrl, long sub, QStringList &rec, QString &error);
    void slipPeriod(
        const StD080KnskJkn &k, const QString &table, const QString &day, QString &f, QVariantList &b) const;
    bool execOn(const QString &t, const QString &sql, const QVariantList &binds, QString &e);
    bool sumSlips(const QString &t, const StD080KnskJkn &k, const QString &column, const QString &expr,
        QString &e, qint64 only = 0);
    // The ad-hoc steps on every row of t, or on customer only's row.
    bool adhocCarried(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e);
    bool adhocDeposits(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e);
    bool adhocSales(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e);
    bool adhocTax(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e);
    // Customer edp's amounts of the ad-hoc work table t computed again from its slips and deposits.
    bool recalcAdHocRow(const QString &t, const StD080KnskJkn &k, qint64 edp, QString &e);
    bool runMarked(const QString &t, const QString &select, const QString &message, const QString &action,
        TD080Progress *p, QString &error,
        const std::function<bool(QSqlQuery &, QStringList &, QStringList &)> &each);
    bool lockChecked(const QString &t, QString &error);
    bool setOwnItem(const QString &code, const _CDecimal &amount, int amountItem, QString &error);
    bool insertRows(
        const QString &table, const QString &columns, const QList<QVariantList> &rows, QString &error);
    bool fillPrintTax(
        const QString &x, const QString &sel, const QString &uw, const QVariantList &ub, QString &error);
    bool fillDetail(const StD080PrintOpt &opt, const StD080KnskJkn &k, const QString &slips,
        const QString &uw, const QVariantList &ub, const QString &nw, const QVariantList &nb,
        const QString &sel, QString &x, const std::function<bool(const QString &, const QVariantList &)> &run,
        TD080Progress &progress, QString &error);
    bool makeTaxTable(
        QString &x, const QString &sel, const QString &uw, const QVariantList &ub, QString &error);
    bool readRateTaxes(
        QString &x, const QString &sel, const QString &uw, const QVariantList &ub, QString &error);
    bool addInvoiceTax(const QString &t, const QString &w, QVariantList b, QString &e, qint64 only = 0);
    // The steps of an aggregation (again: a re-aggregation, whose progress
    // marks differ) into table.
    bool aggregate(bool cutoff, bool again, const QString &table, int &rows, QString &error,
        const StD080KnskJkn &k, TD080Progress *progress);
    // The period amounts of the customers not yet cut off, a block of them
    // for each mark the progress moves by (45 to 90 over the customers).
    bool periodAmounts(const QString &t, const StD080KnskJkn &k, TD080Progress &p, QString &error);
    // Rows of the cutoff work table t (-1 on failure), and whether any of
    // them has a cutoff row on the billing day (onDay) or before it (earlier,
    // through the earlier-cutoff table last; none when it is empty).
    int cutoffWorkRows(const QString &t, const QString &last, const StD080KnskJkn &k, bool &onDay,
        bool &earlier, QString &error);
    // The condition of a work-table row with nothing to bill: no balance
    // brought forward, no deposit, no sale, no tax and no billing amount.
    static QString NothingToBill(bool cutoff);
    // The billing target's work code (item 50121), read once per aggregation.
    int targetCode(const StD080KnskJkn &k) const;
    // Reads the target's work code for the run and whether any cutoff row
    // lies before the billing day (anyEarlier) or on it (anyOnDay).
    bool startCutoffRun(const StD080KnskJkn &k, bool &anyEarlier, bool &anyOnDay, QString &error);

    // The rows of a window of customers of the opened print table from the one of `row` on.
    bool loadInvWindow(int row, QString &error);
    // The rows of the query (the columns of kind) into rows.
    bool readInvRows(int kind, const QString &where, const QString &order, const QVariantList &values,
        const QString &table, QList<StTmpPrintInfo> &rows, QString &error);
    // The rows of the customers given (in the printing order) into rows, in the printing order.
    bool readCustomerRows(int kind, const QString &table, const QList<long> &customers,
        QList<StTmpPrintInfo> &rows, QString &error);

    QSqlDatabase m_db;
    std::unique_ptr<TTmpMgr> m_tmp;
    // The rows of the print table m_invTable (kind m_invKind) and the read position.
    QString m_invTable;
    int m_invKind = 0;
    QList<StTmpPrintInfo> m_invRows;
    int m_invFirst = 0; // the row number of m_invRows' first row
    QList<StInvCustomer> m_invCustomers; // of the opened print table, in the printing order
    QList<int> m_invCustomerRow; // the first row of each
    int m_invCount = 0; // its rows
    QHash<qint64, QList<StRateTax>> m_rateTaxes;
    int m_invPos = -1;
    std::unique_ptr<TqcomSkySmkr> m_sky;
    QStringList m_own; // the object's own cutoff record
    QList<quint8> m_marks;
    StD080PrintOpt m_printOpt;
    TD080VCsr *m_vcsr = nullptr;
    QString m_userName;
    long m_userCode = 0;
    int m_today = 0;
    // The list readers' rows and read positions (-1: not read yet).
    QStringList m_jknNames;
    int m_jknPos = -1;
    QList<QPair<qint64, QString>> m_kouza;
    int m_kouzaPos = -1;
    QList<QPair<qint64, QString>> m_kmk;
    int m_kmkPos = -1;
    // Reader of customers not yet cut off.
    QStringList m_pendingEdp, m_pendingCode;
    int m_pendingPos = -1;
    std::optional<int> m_runTarget; // set while an aggregation runs
    bool m_runNoCutoffFromDay = false; // no cutoff on or after the billing day (set with m_runTarget)
};
