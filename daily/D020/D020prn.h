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
// "次ページに続く". The orders are read once per run; a page request reads
// only the lines of its page.

#include "daily/D020/D020prnjkn.h"
#include "daily/D020/D020prnread.h"
#include "daily/SlipJknPrn.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <utility>

class TSlipProc;
struct StCMP;

// One page of a run.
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
    bool Start(int mode, QString &errText) override;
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
    // 1 built (maybe no page), 0 with the error text.
    int MakePages(long edp, QString &errText);
    int BuildPages(const QList<StD020Dnpy> &slips, QString &errText);
    const QList<StD020PrnPage> &PageList() const { return m_pages; }
    // Fills page n for one part of the sheet; false for a page not in the run.
    bool SetPageData(long n, short part, QString &errText);
    static QString NotComma(const QString &value);

protected:
    void ownDefaults() override;

private:
    void companyLines(
        StD020PrnPage &page, const StD020Dnpy &slip, const StCMP &cmp, QString &errText, bool &ok);
    void taxLine(short part, int row, const StD020PrnPage &page);
    int meaningOf(int lineKind);

    TD020PrnRead m_read;
    QHash<int, int> m_meanings; // line kind -> its meaning code, for the run
    QList<StD020PrnPage> m_pages;
};
