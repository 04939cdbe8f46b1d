#pragma once
// TD010Prn: the printing object of the estimate window.
//
// It holds the print settings (StD010PrintInfo) and the report info of the
// chosen form, builds the page list of a run (the estimates of the print
// selection cut into pages by the form's lines per page, a page of its own
// for the tax line where the last page is full) and answers the print
// engine's page requests: for every part of a sheet the header (own
// company, estimate header, dates, customer, company lines, total), the
// detail lines (with the tax line below the last one when asked for) and
// the footer (total, or "次ページに続く" where the estimate goes on). All
// data comes from the print readers (TD010PrnRead).
//
// Tax: the tax of the tax-excluded lines is computed per tax class, and
// the footer shows the amount and tax of each rate (the reduced rate
// marked "※", as on the sales slips); the tax line names the rates of the
// estimate's tax-excluded lines.
//
// An amount beyond the decimal range prints as the overflow mark.

#include "daily/D010/D010prnjkn.h"
#include "daily/D010/D010prnread.h"
#include "daily/SlipJknPrn.h"
#include "daily/SlipPrnPages.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

class TPrtTableReader;
class TSlipProc;
struct StCMP;

// One page of a run: the estimate and its first and last line (-1: a page
// that holds only the tax line).
struct StD010PageInfo {
    int16_t sPage = 0;
    int32_t lEDPNo = 0;
    int32_t lFirst = -1;
    int32_t lLast = -1;
};

class TD010Prn : public TSlipJknPrn<StD010PrintInfo>
{
public:
    explicit TD010Prn(TSlipProc *proc, HWND window = 0);
    ~TD010Prn() override;

    // The defaults, then the last saved condition of "D010" when there is one.
    void Init() { initJkn(); }
    bool LoadPrntJkn(QString &errText) { return loadLastJkn(errText); }
    void SetDefaults() { defaults(); }

    // 1 print, 2 preview, 3 PDF.
    bool RequestNextData(long page, QString &errText) override;
    void ClearCache() override;

    TD010PrnRead &Reader() { return m_read; }

    // --- PDF split by estimate
    bool MakeSplitList(QString &errText);
    // Hands the helper the page range of each chosen estimate that has pages.
    bool SetSplitPages(QString &errText);

    // --- Pages
    short MakePageList(QString &errText);
    bool GetPageInfo(short page, StD010PageInfo &entry, QString &errText) const;
    void ClearPageList() { m_run.Clear(); }
    // The entries of the page list, entry 1 first.
    QList<StD010PageInfo> PageList() const;
    // The estimates held for the pages now.
    qsizetype HeldSlips() const;
    long PageCount() const { return m_pageCount; }
    bool MakePage(long page, QString &errText);
    bool MakeHeader(short part, short row, QString &errText, long page);
    bool MakeFooter(short part, short row, QString &errText, long page);
    // The tax of the estimate's tax-excluded lines as whole yen (empty when it cannot be read).
    QString GetTaxKngk(const StPrnMtsmrInfo *h, QString &errText);
    static QString DelComma(const QString &text);

protected:
    bool StartRun(int mode, QString &errText) override;
    void ownDefaults() override;

private:
    bool readHeader(long edp, StPrnMtsmrInfo &h, QString &errText);
    const QList<StPrnMtsmrMsInfo> *estimateLines(long edp, QString &errText);
    // The lines of the estimates not in `into` yet, a statement for many
    // estimates (handed to the print manager's reader when keep).
    bool readLinesOf(const QList<long> &estimates, QHash<long, QList<StPrnMtsmrMsInfo>> &into, bool keep,
        QString &errText);
    // The estimates of a chunk read for its pages (headers and lines), and let go.
    bool loadChunk(const QList<long> &estimates, QString &errText);
    void dropChunk();
    // The department and staff lines of the company block for a staff member.
    QStringList staffLines(long staff, int deptLevel);
    void writeLine(short part, int row, const StPrnMtsmrMsInfo &m, const StPrnMtsmrInfo &h, const StCMP &cmp);
    bool writeTaxLine(short part, int row, const StPrnMtsmrInfo &h, QString &errText);
    // The taxed lines of the estimate by class, and the customer's timing and rounding.
    bool taxOf(const StPrnMtsmrInfo &h, int &timing, int &rounding, QString &errText);
    QString total(const StPrnMtsmrInfo &h, QString &errText);
    bool sameEstimateAs(long page, long other) const;
    void clearRunCache();

    HWND m_window;
    TD010PrnRead m_read;
    slipprn::PageRun m_run;
    long m_pageCount = 0;
    QHash<long, StPrnMtsmrInfo> m_headers; // the estimates of the chunk held
    QHash<long, QList<StPrnMtsmrMsInfo>> m_lines; // the lines of the chunk held
    QHash<long, std::pair<int, int>> m_customerTax; // timing and rounding by customer, read once a run
    QHash<long, QStringList> m_staffLines; // the company block's lines by staff member, read once a run
};
