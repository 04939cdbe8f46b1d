#pragma once
// TD020Prn: the printing object of the order window.
//
// It holds the print conditions (StD020PrintInfo) and the report info of the
// chosen form, cuts the orders of the print selection into pages (the
// form's rows per page; with the tax line one more row after an order's
// last line, so an order whose lines fill its last page gets a page with
// only the tax line) and answers the print engine's page requests: for each
// part of a sheet the header (own company, order header by the print
// manager, date, customer, company lines, total), the rows of the page's
// lines (memo, amount) and the tax line, and the footer total or
// "次ページに続く". The page list keeps only its entries; the orders and
// their lines are read a chunk of pages at a time (slipprn::PageRun), and a
// page's texts are made from its order when it is filled.

#include "daily/D020/D020prnjkn.h"
#include "daily/D020/D020prnread.h"
#include "daily/SlipJknPrn.h"
#include "daily/SlipPrnPages.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <utility>

class TSlipProc;
struct StCMP;

// One page of a run as it prints.
struct StD020PrnPage {
    int32_t DnpyEDPNo = 0;
    QString DnpyEDPNoStr;
    int32_t StartGyou = 0; // first line of the page; -1: the page holds only the tax line
    int32_t EndGyou = 0; // last line of a page that is not the order's last; else the order's line count
    int32_t PageGyouSu = 0; // rows the page uses
    QString DateNen, DateTuki, DateHi;
    QString TkskNm1, TkskNm2;
    QString HeadGoukei1, HeadGoukei2, HeadGoukei3, HeadGoukei4; // ¥ and separators, ¥, separators, plain
    QString FootGoukei1, FootGoukei2;
    int32_t TaxRitu = 0;
    QString TaxKngk1, TaxKngk2;
    std::array<QString, 4> JisyaLine;
};

class TD020Prn : public TSlipJknPrn<StD020PrintInfo>
{
public:
    explicit TD020Prn(TSlipProc *proc);
    ~TD020Prn() override;

    // The conditions of a newly opened window: those saved last, else the defaults.
    void InitPrintInfo() { initJkn(); }
    bool LoadLastJkn(QString &errText) { return loadLastJkn(errText); }
    void SetDefaults() { defaults(); }

    // 1 print, 2 preview, 3 PDF; the order shown or the whole selection.
    bool RequestNextData(long page, QString &errText) override;
    void ClearCache() override;

    TD020PrnRead &Reader() { return m_read; }

    // --- PDF split by order
    bool MakeSplitList(QString &errText);
    // First page (from 1) and page count of an order in the run.
    std::pair<int, int> FindDnpyPages(long edp) const;

    // --- Pages
    // The slip to print: the one shown when only it is chosen, else -1 (all).
    long PrintEdp() const;
    // 1 built (maybe no page), 0 with the error text. The orders are read
    // once: a run past the pages it can number is refused before any line
    // is read; the first chunk's orders and lines stay held for its pages.
    int MakePages(long edp, QString &errText);
    // The page list of the orders given, the first chunk's held.
    int BuildPages(const QList<StD020Dnpy> &slips, QString &errText);
    long PageCount() const { return long(m_run.Count()); }
    // Page n as it prints (its chunk read when not held); false with the
    // error text, Eof for a page not in the run.
    bool PageAt(long n, StD020PrnPage &page, QString &errText);
    // Every page of the run, page 1 first.
    QList<StD020PrnPage> PageList();
    // The orders held for the pages now.
    qsizetype HeldSlips() const;
    // Fills page n for one part of the sheet; false for a page not in the run.
    bool SetPageData(long n, short part, QString &errText);
    static QString NotComma(const QString &value);

protected:
    bool StartRun(int mode, QString &errText) override;
    void ownDefaults() override;

private:
    slipprn::PageRule pageRule() const;
    // A new page list begun: none held; false when the own company cannot be read.
    bool startPages(QString &errText);
    // The order's pages onto the page list, its record held while it is in the first chunk.
    bool appendOrder(const StD020Dnpy &slip, const slipprn::PageRule &rule, const QStringList *printValues,
        QString &errText);
    // The pages' first chunk held, once the page list is made.
    bool holdFirstChunk(QString &errText);
    bool loadChunk(const QList<long> &orders, QString &errText);
    void dropChunk();
    bool companyLines(
        const StD020Dnpy &slip, const StCMP &cmp, std::array<QString, 4> &out, QString &errText);
    void taxLine(short part, int row, const StD020PrnPage &page);
    int meaningOf(int lineKind);

    TD020PrnRead m_read;
    QHash<int, int> m_meanings; // line kind -> its meaning code, for the run
    slipprn::PageRun m_run;
    QHash<long, StD020Dnpy> m_orders; // the orders of the chunk held
    QHash<int32_t, std::array<QString, 4>> m_staffLines; // the company lines by staff member, for the run
};
