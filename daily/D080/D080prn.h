#pragma once
// TD080Prn: the invoice print driver of the billing window.
//
// It holds the billing print conditions (StD080PrintInfo) and the chosen
// form, starts a print, preview or PDF run over an invoice print table
// (TD080Proc::MakePrintTable) and answers the print engine's page requests:
// a detailed invoice (kind 1) one customer's rows a page, cut by the form's
// lines, every part of a page showing the same lines; a summary invoice
// (kind 2) one customer a part. Every value goes to the engine as text under
// its print field identifier; amounts twice, group 1 with separators and
// group 2 plain. The tax of each rate is the print table's, so the page shows
// what the cutoff billed: one rounding per rate and invoice for customers
// taxed per invoice. A run starts through the slip prints' start: its reads
// are held in one snapshot from its page list to its last page.
//
// Results follow the print engine's calls: true, or false with a message
// code or a "[INTERNAL]" / "[SQLEXCEPT]" text in the out message.

#include "daily/D080/D080proc.h"
#include "daily/SlipJknPrn.h"
#include "daily/SlipPrnPages.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/PrtTypes.h"
#include "platform/win/WinTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TPipe;
class TPrtHelper;
class TPrtMgr;
class TPrtTableReader;

// The billing print conditions.
struct StD080PrintInfo {
    quint8 shmOnly = 0; // do the cutoff only, print nothing
    QString jknNm; // name of the saved condition
    qint16 yoshikiIndex = 0; // the form's place in the dialog's list
    qint32 reportId = 0; // form number
    quint8 jshInfo = 1; // own-company block
    quint8 tntsh = 0; // the billing customer's person in charge
    quint8 taxZero = 1; // print tax amounts of 0
    quint8 tnkZero = 1; // print unit prices of 0
    quint8 nykn = 1; // detailed: deposit slips
    quint8 dnpyNo = 1; // detailed: slip numbers
    quint8 zkmTax = 0; // amounts include the tax of tax-included sales
    quint8 dnpyGross = 0, dnpyNet = 0, dnpyTax = 0; // detailed: slip totals
    quint8 subGross = 0, subNet = 0, subTax = 0; // detailed: subtotals
    qint32 subKind = 2; // kind of subtotal
    quint8 totalGross = 0, totalNet = 0, totalTax = 0; // detailed: customer totals
    quint8 otherTksk = 0; // detailed: the slip's customer when it differs
    quint8 otherHsssk = 0; // detailed: the ship-to when it differs
    qint32 maisuuKind = 0; // summary slip count: 0 both, 1 sales, 2 deposits
    qint32 skyDay = 0; // billing day printed, yyyymmdd
    quint8 kshFixed = 0; // fixed position of the honorific
    quint8 bikouFlag = 0; // summary: print the remark
    QString bikou; // remark
    quint8 ownItem = 0; // billed amount into an own item of the billing customer
    qint32 ownItemCode = 0;
    quint8 shosai = 1; // own-company lines confirmed
    qint32 kouzaCd = 0; // own bank account, 0 none
    qint32 jshNmKind = 1; // company name: 1 name 1, 2 name 2, other none
    quint8 postNo = 1, jshTntsh = 0, telNo = 1, faxNo = 1, address = 1;
    quint8 furikomiFlag = 1, jshKoyu = 1;
    // Payment slip: subscriber name (1 company name 1, 2 name 2, 3 the two
    // texts), the transfer account, what prints and the message lines.
    qint32 kanyushaKind = 1;
    QString kanyushaNm1, kanyushaNm2;
    QString todofuken, kouzaNo1, kouzaNo2, kouzaNo3, shiseiNo1, shiseiNo2;
    quint8 prtKngk = 1, prtDnpyNo = 0, prtDate = 1, prtTsushin = 1;
    QString tsushin[7];
    quint8 shrKigen = 1; // print the payment due date
    qint16 shrKigenIndex = 0;
    qint32 shrKigenDay = 99999999;
    QString kaishaCd; // company identification code, up to 5 digits
    qint16 mtKshIndex = 0; // 1: subscriber suffix "口", else "係"
    qint32 inshiKijun = 31500;
    qint32 moduleWidth = 16, moduleAdj = 0;
    QString dataId;
    quint8 noIraininAddr = 0; // payer's address replaced by the two lines below
    QString address1, address2;
};

template <> struct PrintJknFields<StD080PrintInfo> : printjkn::NameOnly<&StD080PrintInfo::jknNm> {
};

namespace d080jkn
{
// The conditions and the form number as the keyed block; version is set to 1.
QByteArray Pack(const StD080PrintInfo &info, int32_t reportNo, long &version);
// Keys a block lacks read as the later versions' defaults; the billing day
// stays the run's. False with "D080E_JKN_BROKEN" (nothing changed) for a broken block.
bool Unpack(const QByteArray &blob, StD080PrintInfo &info, int32_t &reportNo, QString &errText);
} // namespace d080jkn

class TD080Prn : public TSlipJknPrn<StD080PrintInfo>
{
public:
    explicit TD080Prn(TD080Proc *proc);
    ~TD080Prn() override;
    TD080Prn(const TD080Prn &) = delete;
    TD080Prn &operator=(const TD080Prn &) = delete;

    [[nodiscard]] bool InitPrtMgr(TPrtHelper *helper, QString &errText) override;
    // The split list of a PDF run: one entry per checked customer of the billing work table.
    void MakePrintTkskList(const QString &table, QString &errText);
    void SetKnskJkn(const StD080KnskJkn *k) { m_knsk = k; }
    // False: the page is not filled (the message says why).
    bool RequestNextData(long page, QString &errText) override;
    void ClearCache() override;
    int GetOverflow6Keta() const override { return m_overflow6; }
    int GetOverflow30Man() const override { return m_overflow30; }

    // Saved conditions: the conditions as a keyed block (format version 1),
    // read back by key (a damaged block changes nothing: "D080E_JKN_BROKEN");
    // the latest saved condition of "D080" (none saved: true, nothing changes).
    [[nodiscard]] bool LoadPrntJkn(QString &errText) { return loadLastJkn(errText); }
    bool ReadPrintJknList(QString &name, QString &errText, bool close) override;

    // The print table switches these conditions ask for.
    StD080PrintOpt PrintOpt() const;
    // Report kind of a form code: 1 detailed, 2 summary, 3 other forms.
    static int KindOfForm(const QString &formCode);

    QString &PrintTable() { return m_printTable; }
    int &ReportKind() { return m_kind; }
    // The PDF output: its file, password and what opens after it (0
    // nothing, 1 the file, 2 its folder).
    void SetPdf(const QString &file, const QString &password, int type);
    QString PdfFile() const { return m_pdfFile; }
    int PdfAfter() const { return m_pdfType; }
    // The files of a PDF split per customer (empty without a split).
    QStringList SplitFiles() const;
    long PageCount() const { return m_pageCount; }
    // The slips whose lines are held for the pages now.
    qsizetype HeldSlips() const;

    // --- Page filling
    int PrintMeisaiPage(long page, QString &errText);
    int PrintGoukeiPage(long page, QString &errText);
    bool PrintPageHeader(const StTmpPrintInfo &r, int part, QString &errText);
    bool PrintMeisaiHeader(const StTmpPrintInfo &r, int part, int pageOfInvoice, QString &errText);
    bool PrintMeisaiLine(
        const StTmpPrintInfo &r, const QStringList &groups, int part, int line, QString &errText);
    bool PrintGoukeiPart(const StTmpPrintInfo &r, int part, QString &errText);
    int PrintFurikomiPage(long page, QString &errText);
    bool PrintFurikomiPart(const StTmpPrintInfo &r, int part, QString &errText);
    // Cut after n CP932 bytes, never inside a double-byte character; an
    // empty text or n < 1 leaves head and tail as they are.
    static void DivideText(const QString &text, int n, QString &head, QString &tail);
    // Whether the amount may fill the slip's eight digit boxes (at most
    // 1,000,000 yen on the collection agency's slips).
    bool CheckFurikomiKingaku(const QString &amount) const;
    // One character of a code right-aligned in its width (1-based position).
    static QString GetFormatedCdChar(const QString &text, int width, int position);
    // The collection agency's four slip forms; postal (OCR) or convenience store.
    static bool IsAgencyForm(const QString &formCode);
    static bool IsConveniForm(const QString &formCode);
    static QString GetTaxTitle(int kind, int code);
    static int SetGroupList(int section, int reportKind, QStringList &list);

protected:
    // Start's work for 1 print, 2 preview, 3 PDF. False when the run cannot
    // be prepared; a job the engine refuses to start is false too, with
    // "[INTERNAL]ERR_PRT_002" (print), "_003" (preview) or "_005" (PDF). A PDF
    // split per customer gives each chosen customer with a file name its
    // pages; none at all is "1000N_PRINT_DATA_NOTHING".
    bool StartRun(int mode, QString &errText) override;
    void ownDefaults() override { }
    void afterLoad() override;
    QString readLastName(QString &errText) override;

private:
    // The parts of the prepared form's sheet of a kind ("pay", "bill"), 1-based.
    QList<int> sheetParts(const QString &kind) const;
    // Customers on one sheet: one per payment slip of a form that names its
    // parts, else one per part.
    int sheetCustomers() const;
    long makePageList(QString &errText);
    bool setSplitPages(QString &errText);
    void set(int part, int area, int row, int group, int item, const QString &text);
    void setAmount(int part, int area, int row, int item, const QString &amount);
    void printBalances(const StTmpPrintInfo &r, int part);
    bool reducedLine(const StTmpPrintInfo &r);
    // The work code of a sales line kind, read once a run.
    int lineWork(int lineKind);
    // The rows of a chunk of customers of a detailed invoice and the lines
    // of the sales slips they print, and their release.
    bool loadCustomers(const QList<long> &customers, QString &errText);
    void dropCustomers();

    TD080Proc *m_billing;
    QString m_printTable;
    int m_kind = 0;
    std::optional<prtform::Form> m_form; // the run's form, for its parts
    QString m_pdfFile, m_pdfPassword;
    int m_pdfType = 0;
    StCMP m_cmp;
    const StD080KnskJkn *m_knsk = nullptr;
    // A detailed invoice's pages: the customer and its first and last row.
    slipprn::PageRun m_run;
    QHash<long, int> m_customerRow; // the first row of each customer
    bool m_pageNumbers = false;
    int m_rowCount = 0;
    int m_firstPage = 1;
    long m_pageCount = 0;
    int m_overflow6 = 0, m_overflow30 = 0;
    bool m_dateFlag = false, m_titleFlag = false;
    int m_lastType = -1, m_lastNo = -1;
    qint64 m_lastSlip = -1;
    QHash<int, int> m_lineWork;
};
