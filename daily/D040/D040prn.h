#pragma once
// TD040Prn: the printing object of the sales slip window.
//
// It holds the print conditions (StD040PrntJkn), the report info of the
// chosen form, the page list of a run and the PDF split list, and answers the
// print engine's page requests: for every part (copy or slip) of a sheet the
// header (own company, addressee, slip header, payment-slip fields), the
// detail lines and the footer (totals, or "次ページへ" on a page the slip
// continues from), each value under its print field identifier. All print
// data comes from the logic object's readers.
//
// What each part of a sheet is, and how slips go onto sheets, is the form's
// (its part kinds and slip layout, platform/print/PrintForm.h). Sheets of a
// form whose parts carry consecutive slips (the two-up payment slips, the
// receipts without their stub) show page entry (s - 1) x parts + p in part p
// of sheet s, in the header, the detail lines and the footer alike.

#include "daily/D040/D040prnjkn.h"
#include "daily/D040/D040proc.h"
#include "daily/SlipJknPrn.h"
#include "daily/SlipPrnPages.h"
#include "platform/print/PrintForm.h"
#include "platform/print/PrtTypes.h"
#include "platform/win/WinTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TDateHpr;
class TPipe;
class TPrtHelper;
class TPrtMgr;
class TPrtTableReader;
class _CDecimal;

// One page of a run: the slip and its first and last detail line (-1 none).
struct StD040PrnPage {
    int16_t sPage = 0;
    int32_t lEDPNo = 0;
    int32_t lFirst = -1;
    int32_t lLast = -1;
    uint8_t bTaxLine = 0;
};

class TD040Prn : public TSlipJknPrn<StD040PrntJkn>
{
public:
    explicit TD040Prn(TD040Proc *proc, HWND window = 0);
    ~TD040Prn() override;

    // The defaults, then the last saved condition of the print function when there is one.
    void Init() { initJkn(); }
    bool LoadPrntJkn(QString &errText) { return loadLastJkn(errText); }
    // The function the conditions are saved under: the logic object's print function.
    QString JknFunction() const override;

    bool InitPrtMgr(TPrtHelper *helper, QString &errText) override;
    // 1 print, 2 preview, 3 PDF.
    bool RequestNextData(long page, QString &errText) override;
    void ClearCache() override;
    int GetOverflow6Keta() const override { return m_overflow6; }
    int GetOverflow30Man() const override { return m_overflow30; }
    // Counts every printed slip of a barcode form once.
    bool CountUpFurikomiPrint(QString &errText) override;

    // Runs over named slips (the batch issue): their pages in their order.
    void SetRunSlips(const QList<long> &edps) override { m_runSlips = edps; }
    QList<long> MissingSlips() const override { return m_missing; }
    QList<long> FilledSlips() const override;
    bool MarkShipped() const override;
    QList<FDKPDF_SPLITINFO> SplitEntries() const override { return m_splitList; }

    // PDF split by slip: the list the PDF options show, and the choice of this export.
    bool MakeSplitList(QString &errText) override;
    bool SetSplitPages(QString &errText);


    // --- Pages
    // The layout kind of a part: 0 customer's copy, 1 bill, 2 receipt,
    // 3 delivery note, 4 goods receipt, 5 no addressee (payment slip, kept
    // copy); a part the form does not name is numbered by its place.
    short GetLayoutKind(short part) const;
    static short LayoutKind(const prtform::Form &form, short part);
    short MakePageList(QString &errText);
    bool GetPageInfo(short page, StD040PrnPage &entry, QString &errText) const;
    void ClearPageList() { m_run.Clear(); }
    // The entries of the page list, entry 1 first.
    QList<StD040PrnPage> PageList() const;
    // The slips held for the pages now.
    qsizetype HeldSlips() const;
    long PageCount() const { return m_pageCount; }
    bool SetPageData(long page, QString &errText);
    bool SetHeaderData(short part, short row, long page, QString &errText);
    bool SetFooterData(short part, short row, QString &errText, long page);
    static QString DelComma(const QString &text);

    // --- Addressee texts (layout class, slip header)
    QString GetAteSakiAddress(short kind, short item, const StPrnUrgDnpyInfo &h, const StCMP &cmp);
    void GetAteSakiName(short kind, const StPrnUrgDnpyInfo &h, QString &line1, QString &line2);
    QString GetAteSakiShzk(short kind, const StCMP &cmp, const StPrnUrgDnpyInfo &h);
    QString GetAteSakiTntsh(short kind, const StPrnUrgDnpyInfo &h);
    QString GetAteSakiKsh(short kind, const StPrnUrgDnpyInfo &h);
    QString GetAteSakiFChr(short kind, short spare, const StPrnUrgDnpyInfo &h);

    // The form of the run, read by the report's form code (an unknown code reads as an empty form).
    const prtform::Form &Layout() const;
    bool IsTwoUp() const;
    int SheetEntry(long page, short part) const;

protected:
    bool StartRun(int mode, QString &errText) override;
    void ownDefaults() override;
    void afterLoad() override;
    QString readLastName(QString &errText) override;

private:
    QString formCode() const { return m_report.cYoshikiCd.trimmed(); }
    bool isDelivery() const;
    bool isUnified() const;
    bool isPayOnly() const; // no detail lines and no footer
    bool isOnePagePerSlip() const;
    bool isPayPart(short part) const;
    bool readHeader(long edp, StPrnUrgDnpyInfo &h, QString &errText);
    // The page rule of the run's form.
    slipprn::PageRule pageRule() const;
    // The pages of one slip (its lines in `lines`) onto the page list.
    bool appendSlipPages(const StPrnUrgDnpyInfo &h, const QHash<long, QList<StPrnUrgDnpyMsInfo>> &lines,
        QString &errText);
    // The page list's pass over a chunk of slips (headers by slip): their
    // lines read and their pages appended; the first chunk stays held for
    // the first pages, the others are let go.
    bool appendChunk(
        const QList<long> &slips, QHash<long, StPrnUrgDnpyInfo> &headers, bool first, QString &errText);
    // The headers of named slips that are still there, by slip (kept for
    // the print manager when keep).
    bool readRunSlips(
        const QList<long> &slips, QHash<long, StPrnUrgDnpyInfo> &headers, QString &errText, bool keep = true);
    // The slips of a chunk read for its pages, and let go.
    bool loadChunk(const QList<long> &slips, QString &errText);
    void dropChunk();
    void writeDetailLine(short part, int row, short kind, const StPrnUrgDnpyInfo &h,
        const StPrnUrgDnpyMsInfo &m, const StCMP &cmp);
    bool writeTaxLine(short part, int row, long edp, const StCMP &cmp, QString &errText);
    void setFurikomiData(
        short part, short row, short kind, const StPrnUrgDnpyInfo &h, const StCMP &cmp, QString &errText);
    QString partyValue(
        short kind, const StPrnUrgDnpyInfo &h, const char *tkskColumn, const char *hssskColumn);
    int party(
        short kind, const StPrnUrgDnpyInfo &h) const; // 0 customer, 1 billing, 2 ship-to, 3 own, -1 none
    QString dateFull(int ymd, int style);
    QString dateYear(int ymd, int style);
    // Reads of one print run, each done once: a master column by table
    // ('T' customer, 'H' ship-to, 'N' staff, 'S' product), key and column
    // (errors print nothing, as before); the lines of the slip on the page.
    QString master(char table, long key, short column);
    const QList<StPrnUrgDnpyMsInfo> *slipLines(long edp, QString &errText);
    // The lines of the slips not in `into` yet, a statement for many slips
    // (handed to the print manager's reader when keep).
    bool readLinesOf(const QList<long> &slips, QHash<long, QList<StPrnUrgDnpyMsInfo>> &into, bool keep,
        QString &errText);
    // Whether the form prints the slips' lines (a form without lines that
    // prints a page a slip reads none).
    bool readsLines() const;
    void clearRunCache();
    // The tax class of a line (the slip's when the line has none) and whether
    // it is a reduced rate on the slip's day (a valid rate below the standard one).
    static int lineClass(const StPrnUrgDnpyInfo &h, const StPrnUrgDnpyMsInfo &m);
    static bool isReducedClass(int cls, int day);
    // The slip's amounts and tax per rate, as the billing cutoff sums them
    // (one tax per class by the slip's timing and rounding), as one line of text.
    QString rateTotals(const StPrnUrgDnpyInfo &h, QString &errText);

    TD040Proc *m_sales;
    HWND m_window;
    slipprn::PageRun m_run;
    QList<long> m_runSlips; // named slips of a batch run (empty: the window's slip set)
    QList<long> m_missing;
    QSet<long> m_filledSet;
    long m_pageCount = 0;
    int16_t m_hakoSu = 0;
    qint64 m_sumSry = 0, m_sumKngk = 0, m_sumKouri = 0, m_sumYobi = 0;
    std::unique_ptr<TDateHpr> m_dateHpr;
    QHash<long, StPrnUrgDnpyInfo> m_headers; // the slips of the chunk held
    QHash<QString, QString> m_masters;
    QHash<long, QList<StPrnUrgDnpyMsInfo>> m_lines; // the lines of the chunk held
    int m_overflow6 = 0;
    int m_overflow30 = 0;
    mutable prtform::FormOfCode m_layout; // the form of m_report.cYoshikiCd
};
