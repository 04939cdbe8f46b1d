#pragma once
// TD090Prn: the print object of the deposit window.
//
// It owns the deposit print's conditions (StD090PrintJkn: defaults, the
// condition saved last, saved named conditions), reads the deposits it
// prints (NyknDnpy and its lines, with bound values), builds the page list
// of a run and fills each page the print engine asks for. Two families of
// forms, told apart by the family the chosen form's file names:
//
// - Receipts: the deposit receipts ("depositReceipt": each part of a sheet
//   carries the next deposit's receipt, or every part the same receipt when
//   the kept copy is printed) and the sales receipts ("salesReceipt": one
//   receipt per sheet, in the part the form's deposit variant calls "receipt").
// - Lists (every other form): a sheet holds two half pages (item groups
//   51-53 and 61-63); each shows one deposit's header, up to the form's
//   lines per part and a footer with the total or "次ページに続く".
//
// The page list keeps only its entries; the deposits are read a chunk of
// pages at a time (slipprn::PageRun) and held until its last sheet is drawn.
//
// The deposits printed are the one given (the deposit shown, when only it
// is asked for) or those of the selection: the logic object's navigation
// condition and order when a logic object is given, else the condition
// handed to SetSelection (automatic mode, batch printing). A failed start
// answers false with the error text and leaves nothing started.

#include "daily/D090/D090prnjkn.h"
#include "daily/SlipNav.h"
#include "daily/SlipJknPrn.h"
#include "daily/SlipPrnPages.h"
#include "platform/print/PrintForm.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TPrtTableReader;
class TSlipProc;
class TqcomGeneralHelper;

// One printed page record: the deposit, its first and last line (-1 on
// receipts) and the text of its footer.
struct StD090PrnPage {
    int32_t lEDPNo = 0;
    QString cEDPNo;
    int32_t lFirst = -1;
    int32_t lLast = -1;
    QString cFoot;
};

// What ReadPrnDnpy reads of one deposit.
struct StD090PrnDnpy {
    int32_t iNyknEDPNo = 0;
    int32_t iNyknDnpyDay = 0;
    QString cNyknDnpyNo; // 13 characters at most
    int32_t iMsGyouSu = 0;
    int32_t iTkskEDPNo = 0;
    int32_t iJshTntshEDPNo = 0;
    QString cTkskNm; // 60 characters at most
    qint64 mTtlKngk = 0; // the total times 10,000
    QString cTtlKngk; // the total as the row server renders it
};

// One deposit of the print selection.
struct StD090PrnKey {
    int32_t iNyknEDPNo = 0;
    int32_t iMsGyouSu = 0;
    QString cTtlKngk; // the total as the row server renders it
    QString cNyknDnpyNo;
    QString cTkskNm;
};

class TD090Prn : public TSlipJknPrn<StD090PrintJkn>
{
public:
    // proc: the deposit logic object (selection, visitor flag); may be null.
    explicit TD090Prn(TSlipProc *proc = nullptr, HWND window = 0);
    ~TD090Prn() override;

    // The deposits of a search in place of the logic object's (and their order).
    void SetSelection(const slipnav::Condition &condition, slipnav::Order order = slipnav::Order::Date);
    // Digit count of the printed total; a longer total prints the overflow mark (0: no limit).
    void SetTotalDigits(int digits) { m_totalDigits = digits; }

    // --- Conditions
    // Defaults, then the condition saved last when there is one.
    void Init() { initJkn(); }
    void SetDefaults() { defaults(); }
    bool LoadPrntJkn(QString &errText) { return loadLastJkn(errText); }
    // The deposit a run prints: the one shown when only it is asked for, else 0 (the selection).
    long PrintedDnpy() const { return (m_info.iGenzaiGamen == 1 && m_curDnpy > 0) ? m_curDnpy : 0; }

    // --- Run
    // 1 print, 2 preview, 3 PDF.
    bool RequestNextData(long page, QString &errText) override;
    void ClearCache() override;
    // The page list of the run, its first chunk's deposits held; a run past
    // the pages it can number is refused.
    bool MakePageList(QString &errText);
    // Every page record of the run, record 1 first (their chunks read as needed).
    QList<StD090PrnPage> PageList();
    long PageCount() const { return m_pageCount; }
    // The deposits held for the pages now.
    qsizetype HeldSlips() const;

    // --- PDF split by deposit
    bool MakeSplitList(QString &errText);

    // --- Readers
    // The deposits of the selection (edp not 0: that deposit only), in order.
    bool ReadPrnDnpyList(long edp, QList<StD090PrnKey> &list, QString &errText);
    // False with "0-0-Z000N_READ_EOF" when the deposit is not there (one of
    // the chunk held is not read again).
    bool ReadPrnDnpy(long edp, StD090PrnDnpy &rec, QString &errText);
    // Column 0 cPostNo, 1 cAddress1, 2 cAddress2, 3 cTkskTntshNm, 4 cShzkNm, 5 cKsh of a customer.
    bool ReadTksk(long customer, int column, QString &value, QString &errText);
    // Column 0 iJshTntshEDPNo, 1 cJshTntshCd, 2 cTntshNm of a staff member.
    bool ReadTntsh(long staff, int column, QString &value, QString &errText);
    // Own bank accounts by code: mode 0 closes the cursor; 1 .. 3 read the
    // next account (only edp's when edp is not 0 on opening): edp takes its
    // internal number, the answer its name (1), branch (2) or code (3);
    // empty at the end ("0-0-Z000N_READ_EOF"), when the cursor closes.
    QString ReadJshKouza(int mode, long &edp, QString &errText);

protected:
    bool StartRun(int mode, QString &errText) override;
    void ownDefaults() override;
    bool readCompany(StCMP &cmp) override;
    // A name found stays even when its data could not be loaded.
    bool keepsUnloadedName() const override { return true; }

private:
    enum class Family { DepositReceipt, SalesReceipt, List };
    Family family() const;
    // The chosen form's file.
    const prtform::Form &layout() const { return m_layout.Get(m_report.cYoshikiCd); }
    int halfKinds() const;
    QString footTotal(const QString &total) const;
    // The deposits of a FROM text, each row (the record's columns) handed to
    // take with the values of the print manager's header columns; false
    // with the error text.
    using Take
        = std::function<bool(const QStringList &row, const QStringList &printValues, QString &errText)>;
    // A deposit's record from its row.
    static StD090PrnDnpy record(const QStringList &row);
    bool readDeposits(const QString &from, const QVariantList &values, const Take &take, QString &errText);
    // The FROM text of the run's deposits (edp not 0: that deposit only), in order.
    QString selection(long edp, QVariantList &values) const;
    bool loadChunk(const QList<long> &deposits, QString &errText);
    void dropChunk();
    // Page record n (its chunk read when not held); false with the error text.
    bool pageAt(long n, StD090PrnPage &page, QString &errText);
    // The page records a sheet carries at most, and those of a sheet.
    int recordsPerSheet() const;
    QList<long> sheetRecords(long sheet) const;
    bool printListPage(const StD090PrnPage &page, long record, int kind, int part, QString &errText);
    bool printReceiptPage(long page, QString &errText);
    // The deposit of a receipt part: false on a failed read; rec empty when the part stays empty.
    bool receiptRecord(long page, int part, bool &fill, StD090PrnDnpy &rec, QString &errText);
    bool setReceiptHead(int part, long page, QString &errText);
    bool setReceiptFoot(int part, long page, QString &errText);
    QString billingDate(const StD090PrnDnpy &rec, QString &year) const;
    bool setSplitPages(QString &errText);

    HWND m_window;
    slipnav::Condition m_cond;
    slipnav::Order m_order = slipnav::Order::Date;
    int m_totalDigits = 0;
    slipprn::PageRun m_run;
    long m_pageCount = 0;
    bool m_pageNumbers = false;
    bool m_companyHeader = false;
    int m_firstPage = 1;
    std::unique_ptr<TqcomGeneralHelper> m_kouzaCsr;
    QHash<long, StD090PrnDnpy> m_records; // the deposits of the chunk held
    mutable prtform::FormOfCode m_layout; // the form of m_report.cYoshikiCd
};
