#pragma once
// TSlipPrn: what the print objects of the slip windows share, and what the
// window's print run (TSlipWnd::F8_Proc) asks of them.
//
// A print object keeps the slip the window showed beside its form and engine
// connection (TPrnLink), and runs one print at a time: Start builds the page
// list and starts the job (1 print, 2 preview, 3 PDF) by the shared start,
// RequestNextData fills a page. The kind's object cuts its slips into pages
// by its page rule (SlipPrnPages.h) and fills them; the connection, the
// start and the PDF split list are the same for every kind.

#include "platform/print/PrtTypes.h"
#include "platform/print/TPrnLink.h"
#include "platform/win/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDateHpr;

// A print object whose run reads in one snapshot of the company database
// from its page list to its last page: the one hold, start and let-go of the
// print runs.
class THeldPrn : public TPrnLink
{
protected:
    // Holds the reads, then runs start (the page list and the job's start);
    // the reads are let go when start fails.
    bool startHeld(const std::function<bool(QString &)> &start, QString &errText);
};

class TSlipPrn : public THeldPrn
{
public:
    TSlipPrn();
    ~TSlipPrn() override;

    TSlipPrn(const TSlipPrn &) = delete;
    TSlipPrn &operator=(const TSlipPrn &) = delete;

    // 1 "only the slip shown" when a slip is shown (edp not -1), else 0.
    virtual void SetCurDnpyFlag(long edp) = 0;
    void SetCurDnpy(long edp) { m_curDnpy = edp; }
    long CurDnpy() const { return m_curDnpy; }

    // Builds the page list and starts the job (StartRun), the run's reads
    // held in one snapshot from the page list on (let go when the start fails).
    [[nodiscard]] bool Start(int mode, QString &errText);
    // The split list of a PDF export and whether it is split by slip.
    void SetSplit(const QList<FDKPDF_SPLITINFO> &list, bool split)
    {
        m_splitList = list;
        m_split = split;
    }
    QList<FDKPDF_SPLITINFO> &SplitList() { return m_splitList; }
    void ClearSplitList() { m_splitList.clear(); }
    int SplitFlag() const { return m_split ? 1 : 0; }

    // --- Runs over slips another function names (the batch issue).
    // The slips of the next runs, in their order (EDP numbers); an empty list
    // goes back to the window's own slip set.
    virtual void SetRunSlips(const QList<long> &edps) { Q_UNUSED(edps); }
    // The named slips the last page list could not read (deleted or changed
    // by another user since they were listed); they get no page.
    virtual QList<long> MissingSlips() const { return {}; }
    // The slips whose pages the engine has asked for in this run, each once, in run order.
    virtual QList<long> FilledSlips() const { return {}; }
    // The run is also to mark its slips as shipped.
    virtual bool MarkShipped() const { return false; }
    // The PDF split list of the run's slips.
    virtual bool MakeSplitList(QString &errText)
    {
        Q_UNUSED(errText);
        return true;
    }
    virtual QList<FDKPDF_SPLITINFO> SplitEntries() const { return {}; }
    // The amount overflows the payment-slip block met in the run: an amount
    // beyond six digits (or below zero), one of 300,000 yen or more on a
    // convenience-store slip.
    virtual int GetOverflow6Keta() const { return 0; }
    virtual int GetOverflow30Man() const { return 0; }
    // The payment-slip print counter of the run's slips, where the form has one.
    virtual bool CountUpFurikomiPrint(QString &errText)
    {
        Q_UNUSED(errText);
        return true;
    }

protected:
    // The kind's page list and the job's start (Start's work).
    virtual bool StartRun(int mode, QString &errText)
    {
        Q_UNUSED(mode);
        Q_UNUSED(errText);
        return false;
    }
    // The page number printed on page n of the run (n from 1): the form's
    // first page number + n - 1; empty when the form prints no page numbers.
    QString PageNoText(long page) const;
    // A slip of the split list, chosen.
    void addSplitEntry(long edp, const QString &slipNo, const QString &customer);
    // Hands the helper the sheet range of each chosen slip of the split list
    // (pageSlips: the slip of each page entry of the run, entry 1 first;
    // perSheet: the entries a sheet carries); a slip without pages or file
    // gets none, and no file at all is "1000N_PRINT_DATA_NOTHING".
    bool splitPdfPages(const QList<long> &pageSlips, QString &errText, int perSheet = 1);
    // The year of a date as printed: style 1 the era year ("令和6"), 2 the
    // western year; other styles print none.
    QString YearText(int ymd, int style) const;
    // A field of the page being filled (part, section, row, group, item).
    void setField(int part, int section, int row, int group, int item, const QString &text);
    // The entry of a page of a page list whose page n is at n - 1.
    template <class Page>
    static bool pageOf(const QList<Page> &pages, short page, Page &entry, QString &errText)
    {
        if (page >= 1 && page <= pages.size() && pages.at(page - 1).sPage == page) {
            entry = pages.at(page - 1);
            return true;
        }
        entry = Page();
        errText = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }

    long m_curDnpy = -1;
    QList<FDKPDF_SPLITINFO> m_splitList;
    bool m_split = false;

private:
    std::unique_ptr<TDateHpr> m_dateHpr;
};
