#pragma once
// TD070Prn: the label printing of the shipping labels.
//
// Four report classes, told by the form code's class letter ("D070A00"):
//   A  label sheet: L labels a sheet (the form's detail rows), one customer
//      a label, the first page may start at a later label (start position)
//      or every label of a sheet shows one row (same customer);
//   B, C  one label a page, addressee the customer or the slip's ship-to,
//      the own company as sender;
//   D  shipping form: one form a page with the addressee and sender blocks
//      (addresses joined and cut into 30-byte lines, names at 40 bytes, in
//      CP932 bytes, never inside a character), marks, shipping date, the
//      slip's product lines, number, total and 送料 line, the print
//      manager's company block with the slip's header and lines (customer
//      mode: the customer's block), and for a customer addressee the
//      company accounts it pays to and its own items.
// The labels are the marked rows of the window's selection, in list order:
// the run keeps their records (slip or customer EDP numbers) and a page an
// entry; the rows and addressees of the pages of up to prtslips::kPerRead
// labels (a chunk) are read, a few statements, when a page of them is
// reached, and let go after the chunk's last page is drawn (a page asked
// again reads its chunk again). A page that cannot be filled fails its
// request with the reason (a record deleted since the run started among
// them); the window then stops the run and nothing of it is printed. Slips
// whose labels were filled are handed to the window, which marks them
// shipped only after the run reached the printer or the file.
//
// The print settings are the function's saved print condition "D070"
// (keys in the table of D070prn.cpp), kept by TPrintJknKeeper.

#include "daily/D070/D070proc.h"
#include "daily/PrintJknKeeper.h"
#include "daily/SlipPrn.h"
#include "daily/SlipPrnPages.h"
#include "platform/managers/TCmpMgr.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

class TPrtTableReader;

struct StD070PrintInfo {
    QString cJknNm;
    int16_t iOkrskIdx = 1; // 1 customer, 2 the slip's ship-to when it names one
    int16_t iOkrnsIdx = 3; // 0 company name 1, 1 company name 2, 2 customer (form D), 3 none
    QString cOkrnsNm1, cOkrnsNm2;
    int16_t iHssDayIdx = 1; // 1 planned shipping date, 2 iNiniHssDay, else none
    int32_t iNiniHssDay = 0;
    int16_t iTkskTelIdx = 1;
    int16_t iNmmnIdx = 1; // 1 none, 2 always, 3 when a line's product is perishable
    int16_t iWrmnIdx = 1;
    uint8_t iNoTkskCd = 0;
    uint8_t iSameTksk = 0;
    uint8_t iKshFix = 0;
    uint8_t iStartPosOn = 0;
    int32_t iStartPos = 0;
    int32_t iLabelsPerSheet = 12;
    uint8_t iHssZumiMark = 0;
    int16_t iDispMode = 1; // the list's mode: 1 slips, 2 customers
    bool operator==(const StD070PrintInfo &) const = default;
};

// The labels print no "slip shown" and no own-company names of their own.
template <> struct PrintJknFields<StD070PrintInfo> : printjkn::NameOnly<&StD070PrintInfo::cJknNm> {
};

class TD070Prn : public THeldPrn, public TPrintJknKeeper<StD070PrintInfo>
{
public:
    explicit TD070Prn(TD070Proc *proc);
    ~TD070Prn() override;

    // The condition saved last, else the defaults (a failed load is logged).
    void InitPrintInfo() { initJkn(); }
    // The report class of the chosen form, by the family its file names:
    // 'A' a sheet of labels, 'B' a tag, 'D' a shipping form (0 none).
    static char ReportClass(const tagStREPORTINFO &r);
    // Labels a sheet of a form.
    static int LabelsPerSheet(const tagStREPORTINFO &r);

    bool ReadPrintJknList(QString &name, QString &errText, bool close) override
    {
        return m_proc->ReadPrintJknList(name, errText, close);
    }

    // Reads the marked rows of the selection and starts the job (1 print,
    // 2 preview, 3 PDF): "1000N_PRINT_DATA_NOTHING" when nothing is marked.
    // The run's reads are held in one snapshot from the marked rows to the
    // last page (let go when the start fails).
    [[nodiscard]] bool Start(const TD070Selection &sel, int mode, QString &errText);
    [[nodiscard]] bool RequestNextData(long page, QString &errText) override;
    int PageCount() const { return m_pages; }
    // The list rows the run holds now (those of one chunk at most).
    qsizetype HeldRows() const { return m_rows.size(); }
    void ClearCache() override;
    // Marked records that were gone when the run read them (slip or customer EDP numbers).
    const QList<long> &MissingRows() const { return m_missing; }
    // The slips whose labels were filled in this run, each once, in run order.
    const QList<long> &FilledSlips() const { return m_filled; }
    // Marking is chosen and the company allows it.
    bool MarkShipped() const;
    // The company lets printed slips be marked shipped.
    bool MarkingAllowed() const { return m_proc->ShippedMarkAllowed(); }

protected:
    tagStREPORTINFO &jknReport() override { return m_report; }
    // The shipped marking follows the company's setting.
    void ownDefaults() override;
    QString readLastName(QString &errText) override { return m_proc->ReadLastPrintJkn(errText); }

private:
    // The labels of a page: indexes first .. last - 1 of m_keys.
    std::pair<int, int> labelsOf(long page) const;
    // The blank slots before the first label of a sheet run (start position).
    int lead() const;
    bool startRun(const TD070Selection &sel, int mode, QString &errText);
    bool loadChunk(const QList<long> &pages, QString &errText);
    void dropChunk();
    // The row of label index, read with its chunk; null with the reason when its record is gone.
    const TD070RowData *rowAt(int index, QString &errText) const;
    bool customer(const TD070RowData &row, StD070PrintData &a, QString &errText) const;
    bool fillSheet(long page, QString &errText);
    bool fillSingle(int part, const TD070RowData &row, QString &errText);
    bool fillForm(int part, const TD070RowData &row, QString &errText);
    bool fillBlocks(int part, const TD070RowData &row, QString &errText);
    bool addressee(const TD070RowData &row, bool &shipTo, StD070PrintData &a, QString &errText);
    void digits(int part, int firstItem, bool sameItem, const QString &postNo);
    void set(int part, int section, int row, int group, int item, const QString &text);
    void filled(const TD070RowData &row);

    TD070Proc *m_proc;
    StCMP m_company;
    std::unique_ptr<TPrtTableReader> m_reader; // the sales slips the shipping form's blocks read
    slipprn::PageRun m_run; // a page an entry (its number as the entry's key)
    QList<long> m_keys; // the labels' records, in run order
    int m_listMode = 1; // the selection's mode: 1 slips, 2 customers
    // The chunk held: its rows by record, their customers by code and ship-tos.
    QHash<long, TD070RowData> m_rows;
    QHash<QString, StD070PrintData> m_customers;
    QHash<long, StD070PrintData> m_shipTos;
    // The shipping form's: the chunk's slips' and customers' items.
    QHash<long, TD070SlipItems> m_slipItems;
    QHash<QString, TD070CustomerItems> m_customerItems;
    QList<long> m_missing;
    QList<long> m_filled;
    char m_class = 0;
    int m_labels = 1;
    int m_pages = 0;
    int m_mode = 0;
};
