/*
 * Turns the rows of an invoice print table into the field values of a print form, page by page.
 * StartRun loads the form, builds the page list and starts the job; the page requests then reach
 * RequestNextData, which picks the page filler by m_kind. For detailed invoices m_run keeps the
 * page list and calls back into loadCustomers and dropCustomers, so rows and slip lines are held
 * by chunks of customers. m_customerRow is filled along with m_run and gives page numbers and row
 * positions their base. The m_last... members and the two flags carry state from line to line, so
 * the lines of a page have to be printed in row order.
 */
#include "daily/D080/D080prn.h"

#include "base/CDecimal.h"
#include "daily/D080/D080util.h"
#include "daily/DailyLog.h"
#include "daily/SlipPrnTax.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"

#include <QSet>

#include <climits>
#include <exception>

namespace
{

// Whole yen, rounded half up, of an amount text or of a sum of two.
QString yen(const _CDecimal &value)
{
    _CDecimal v = value;
    return v.toQString(0, 0);
}

bool isZero(const QString &amount)
{
    // Compared as a number, so the way a zero is written does not matter.
    return _CDecimal(amount).isZero();
}

// "yyyy/mm/dd" of a yyyymmdd text; empty for none.
QString slipDate(const QString &ymd)
{
    const int d = ymd.toInt();
    // toInt gives 0 for an empty or non-numeric text, so both end here.
    if (d <= 0)
        return QString();
    // 20240305 gives 2024, then 202403 % 100 = 3, then 5: "2024/03/05".
    return QString::asprintf("%04d/%02d/%02d", d / 10000, d / 100 % 100, d % 100);
}

// A row that prints a line of its sales slip (the print manager's detail).
bool printsSlipLine(const StTmpPrintInfo &r)
{
    // Has to match the branch of PrintMeisaiLine that calls PrintDetail (type 10, number up to
    // 100): loadCustomers reads slip lines for these rows alone.
    return r.s[2].toInt() == 10 && r.s[5].toInt() <= 100;
}

} // namespace

TD080Prn::TD080Prn(TD080Proc *proc)
    : TSlipJknPrn(nullptr, QStringLiteral("D080"), { d080jkn::Pack, d080jkn::Unpack }, TPrtTableReader::SalesSlips())
    , m_billing(proc)
{
    // The run calls these when it needs a chunk of customers or lets one go. They capture this,
    // which is why they work on the members of the current run.
    m_run.SetReader([this](const QList<long> &customers, QString &errText) { return loadCustomers(customers, errText); },
        [this] { dropCustomers(); });
    m_run.SetAfterLast([this] { EndReads(); });
}

TD080Prn::~TD080Prn() = default;

// A form that cannot be loaded also yields 3 and its error text is dropped, so 3 does not show
// that the form exists.
int TD080Prn::KindOfForm(const QString &formCode)
{
    QString err;
    const auto form = prtform::Load(formCode.trimmed(), err);
    const QString family = form ? form->family : QString();
    return family == u"detailInvoice" ? 1 : family == u"summaryInvoice" ? 2 : 3;
}

// taxZero and zkmTax are read again by printBalances while pages are filled, so the conditions
// must stay the same between making the print table and printing it.
StD080PrintOpt TD080Prn::PrintOpt() const
{
    StD080PrintOpt o;
    const StD080PrintInfo &i = m_info;
    o.slipGross = i.dnpyGross;
    o.slipNet = i.dnpyNet;
    o.slipTax = i.dnpyTax;
    o.subGross = i.subGross;
    o.subNet = i.subNet;
    o.subTax = i.subTax;
    o.subtotalKind = i.subKind;
    o.totalGross = i.totalGross;
    o.totalNet = i.totalNet;
    o.totalTax = i.totalTax;
    o.deposits = i.nykn;
    o.otherCustomer = i.otherTksk;
    o.otherShipTo = i.otherHsssk;
    o.zkmTaxInAmounts = i.zkmTax;
    o.zeroTax = i.taxZero;
    o.countSlips = i.maisuuKind;
    o.ownItem = i.ownItem;
    o.ownItemCode = i.ownItemCode;
    return o;
}

void TD080Prn::SetPdf(const QString &file, const QString &password, int type)
{
    m_pdfFile = file;
    m_pdfPassword = password;
    m_pdfType = type;
}

QStringList TD080Prn::SplitFiles() const
{
    // Entries that are not selected or have no file name are left out.
    QStringList files;
    if (m_split)
        for (const FDKPDF_SPLITINFO &s : m_splitList)
            if (s.bSelect && !s.cFileName.isEmpty())
                files.append(s.cFileName);
    return files;
}

// ---------------------------------------------------------------------------
// Run

bool TD080Prn::InitPrtMgr(TPrtHelper *helper, QString &errText)
{
    // The base sets up m_mgr first. The failure paths below reset it again, which makes a later
    // StartRun refuse instead of printing without own-company data.
    if (!TSlipJknPrn::InitPrtMgr(helper, errText))
        return false;
    try {
        if (TCmpMgr::Instance()->GetCmpData(m_cmp) != 0) {
            m_mgr.reset();
            errText = QStringLiteral("0000E_CANT_READ_USERINFO");
            return false;
        }
    } catch (const std::exception &e) {
        // An exception of the read ends here as an error text and does not reach the caller.
        m_mgr.reset();
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return false;
    }
    m_overflow6 = 0;
    m_overflow30 = 0;
    return true;
}

void TD080Prn::MakePrintTkskList(const QString &table, QString &errText)
{
    // Emptied before any check, so a failure leaves no list of an earlier run behind.
    m_splitList.clear();
    // The table name becomes part of the SQL text, because a name cannot be bound as a value, so
    // it is checked first.
    if (!d080::validTable(table, errText))
        return;
    QList<FDKPDF_SPLITINFO> list;
    const int n = m_billing->GetSelCount();
    // The rows in the list's order, which the marks follow.
    QSqlQuery q(m_billing->Database());
    if (!d080::runQuery(q,
            QStringLiteral("SELECT iTkskEDPNo FROM %1 ORDER BY %2")
                .arg(table, d080::codeOrder(m_billing->Database())),
            {}, errText))
        return;
    // The marks go by position: q.next() runs for unmarked rows too, which keeps row i and mark i
    // in step.
    for (int i = 0; i < n && q.next(); ++i) {
        if (m_billing->GetSelMark(i) != 1)
            continue;
        FDKPDF_SPLITINFO e;
        e.lEDPNo = q.value(0).toInt();
        QString code, name;
        if (!m_billing->ReadTkskCdNm(e.lEDPNo, code, name, errText))
            return;
        e.cDnpyNo = code;
        e.cTkskNm = name;
        list.append(e);
    }
    // Handed over once every marked customer has been read; an error on the way leaves the list
    // empty, not partly filled.
    m_splitList = list;
}

void TD080Prn::ClearCache()
{
    TSlipJknPrn::ClearCache();
    m_run.Clear();
    m_customerRow.clear();
    m_lineWork.clear();
    if (m_billing)
        m_billing->ClearInvCache();
}

// The order of steps counts: makePageList needs m_form for the parts of a sheet, and setSplitPages
// needs the pages that makePageList put into m_run or the row count's sheet layout. The split is
// set before the job starts.
bool TD080Prn::StartRun(int mode, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    if (mode < 1 || mode > 3)
        return true; // starts nothing
    // Work codes are looked up afresh for the run; lineWork fills the table again as line kinds
    // turn up.
    m_lineWork.clear();
    // The page list and the split count the form's parts.
    QString why;
    m_form = prtform::Load(m_report.cYoshikiCd, why);
    if (!m_form) {
        qCWarning(lcDaily) << "D080 print: form not read:" << why;
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    // Below 0 is a failure whose text is already set; 0 means there was nothing to print and gets
    // its own message here.
    const long pages = makePageList(errText);
    if (pages < 0)
        return false;
    if (pages == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    m_pageCount = pages;
    m_pageNumbers = true;
    m_firstPage = 1;
    // These are the section numbers that SetGroupList knows. The account goes in at index 1, so a
    // detailed invoice ends up with 1, 2, 10, 20, 22.
    QStringList kinds { QStringLiteral("1"), QStringLiteral("10") };
    // The bank account of the invoice header (also beside a payment slip).
    if (m_kind != 3 || !sheetParts(QStringLiteral("bill")).isEmpty())
        kinds.insert(1, QStringLiteral("2"));
    if (m_form->family == u"detailInvoice")
        kinds << QStringLiteral("20") << QStringLiteral("22");
    // A failed reload is logged and the run goes on.
    if (m_kind == 3 && !TCmpMgr::Instance()->ReLoad())
        qCWarning(lcDaily) << "D080 print: own-company data not reloaded";
    m_overflow6 = 0;
    m_overflow30 = 0;
    m_helper->SetFileNamePDF(m_pdfFile);
    m_helper->SetPassWord(m_pdfPassword);
    if (mode == 3) {
        // Set on unsplit runs as well, so a split of an earlier run does not carry over.
        m_helper->SetSplitPdf(m_split ? 1 : 0);
        if (m_split && !setSplitPages(errText))
            return false;
    }
    if (!startJob(mode, pages, kinds, errText)) {
        qCWarning(lcDaily) << "D080 print: not started:" << errText << m_helper->LastError();
        return false;
    }
    return true;
}

// Returns the number of pages, 0 when there are no rows, or -1 with errText set. Kind 1 fills
// m_run and m_customerRow; the other kinds set m_rowCount, which PrintGoukeiPage needs to know
// where the rows end.
long TD080Prn::makePageList(QString &errText)
{
    m_run.Clear();
    m_customerRow.clear();
    if (m_kind == 1) {
        // The line count is the divisor and the step of the loops below, so 0 or less has to be
        // refused here.
        const int lines = m_report.sLineCount;
        if (lines <= 0) {
            errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
            return -1;
        }
        // Each customer's rows cut into pages; the rows are read with their
        // chunk of customers as the pages come, never from an earlier run.
        QList<TD080Proc::StInvCustomer> customers;
        if (!m_billing->ReadInvCustomers(1, m_printTable, customers, errText))
            return -1;
        // Rounded up per customer, as an invoice starts on a new page: 45 rows at 20 lines give
        // (45 + 19) / 20 = 3 pages. The total is checked before any page is built.
        long fewest = 0;
        for (const TD080Proc::StInvCustomer &c : std::as_const(customers))
            fewest += (c.rows + lines - 1) / lines;
        if (!slipprn::PagesFit(0, fewest, errText))
            return -1;
        // A chunk's rows stay few even where customers have many lines.
        constexpr int kChunkRows = 5000;
        int row = 0, chunkRows = 0;
        for (const TD080Proc::StInvCustomer &c : std::as_const(customers)) {
            // A chunk ends between customers, never inside one. With 3000, 1500 and 1000 rows the
            // third would make 5500, so it opens a new chunk. The test for chunkRows > 0 keeps a
            // customer of more than 5000 rows from leaving an empty chunk before it.
            if (chunkRows > 0 && chunkRows + c.rows > kChunkRows) {
                m_run.NextChunk();
                chunkRows = 0;
            }
            QList<slipprn::SlipPage> pages;
            // Rows are numbered from 0 through the whole table, with both ends included. A
            // customer of 45 rows starting at row 100 gets 100-119, 120-139 and 140-144 at 20
            // lines; std::min cuts the last page short.
            for (int first = row; first < row + c.rows; first += lines)
                pages.append(slipprn::SlipPage { first, std::min(first + lines, row + c.rows) - 1, false });
            if (!m_run.Append(long(c.edp), pages, errText))
                return -1;
            // row is a running sum, so the customers must come in the order of their rows in the
            // table; otherwise the pages would point at another customer's rows.
            m_customerRow.insert(long(c.edp), row);
            row += c.rows;
            chunkRows += c.rows;
        }
        return long(m_run.Count());
    }
    m_rowCount = m_billing->CountPrnMeisai(m_printTable, errText);
    if (m_rowCount < 0)
        return -1;
    // Rounded up: 7 rows on sheets of 3 give 9 / 3 = 3 pages, and no rows give 0.
    const int parts = sheetCustomers();
    const long pages = (m_rowCount + parts - 1) / parts;
    return slipprn::PagesFit(0, pages, errText) ? pages : -1;
}

QList<int> TD080Prn::sheetParts(const QString &kind) const
{
    QList<int> out;
    // Stays null until a form is loaded; the loop tests it first and the list is then empty.
    const prtform::Form *form = m_form ? &*m_form : nullptr;
    for (int n = 1; form && n <= form->partCount(); ++n)
        if (form->partKind(n) == kind)
            out << n;
    return out;
}

int TD080Prn::sheetCustomers() const
{
    // The result is at least 1, since the callers divide by it or step by it.
    if (m_kind == 3) {
        const qsizetype slips = sheetParts(QStringLiteral("pay")).size();
        if (slips > 0)
            return int(slips);
    }
    return m_report.sPartCount > 0 ? m_report.sPartCount : 1;
}

// The customer of every sheet: a page of a detailed invoice, or the one
// customer of a sheet of parts; a sheet that carries several customers is
// nobody's (no customer's file shows another's invoice).
bool TD080Prn::setSplitPages(QString &errText)
{
    QList<long> sheets;
    if (m_kind == 1) {
        // The run's "slips" are customers here, because makePageList appends the pages under the
        // customer's number.
        sheets = m_run.Slips();
    } else {
        if (!m_billing->OpenInvMeisai(m_kind, m_printTable, errText))
            return false;
        StTmpPrintInfo r;
        QList<long> rows;
        // False stands for the end of the rows as well as for a failed read; IsReadEof tells them
        // apart by the text, which is then cleared so that a normal end does not look like an
        // error.
        while (m_billing->FetchInvMeisai(-1, r, errText))
            rows << r.s[0].toLong();
        m_billing->CloseInvMeisai();
        if (!TD080Proc::IsReadEof(errText))
            return false;
        errText.clear();
        const int parts = sheetCustomers();
        // Five rows on sheets of 2 give -1, -1 and the fifth row's customer: the last sheet
        // carries one customer although the form has room for two.
        for (qsizetype i = 0; i < rows.size(); i += parts)
            sheets << (rows.size() - i == 1 || parts == 1 ? rows.at(i) : -1);
    }
    return splitPdfPages(sheets, errText);
}

// The page fillers return 1 or 0, which becomes the bool here. A kind other than 1 to 3 fails the
// page.
bool TD080Prn::RequestNextData(long page, QString &errText)
{
    if (m_helper)
        m_helper->SetFormName(QString());
    switch (m_kind) {
    case 1:
        return PrintMeisaiPage(page, errText);
    case 2:
        return PrintGoukeiPage(page, errText);
    case 3:
        return PrintFurikomiPage(page, errText);
    default:
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
}

// ---------------------------------------------------------------------------
// Pages

// A taxed sales line of a reduced rate on its slip's day, marked as on the slips.
bool TD080Prn::reducedLine(const StTmpPrintInfo &r)
{
    // PrintMeisaiLine leaves the amount of lines with this work code blank, and they get no mark
    // either.
    if (lineWork(r.s[3].toInt()) == 8)
        return false;
    // The tax kind comes from the slip line held by the print manager, not from the print table. A
    // line that is not found counts as 0 and stays unmarked.
    const auto *line = m_mgr->LineOf(r.s[4].toLong(), r.s[5].toInt());
    const int taxKb = line ? line->value(QStringLiteral("taxKb")).toInt() : 0;
    // Judged on the slip's own date in s[6], whereas printBalances judges the rates on the billing
    // day.
    return (taxKb == 1 || taxKb == 2) && slipprn::IsReducedClass(r.s[10].toInt(), r.s[6].toInt());
}

int TD080Prn::lineWork(int lineKind)
{
    const auto it = m_lineWork.constFind(lineKind);
    if (it != m_lineWork.constEnd())
        return *it;
    const int work = m_billing->GetSgyCd(20014, lineKind);
    m_lineWork.insert(lineKind, work);
    return work;
}

void TD080Prn::set(int part, int area, int row, int group, int item, const QString &text)
{
    (void)m_helper->SetFieldData(prtfield::Id(part, area, row, group, item), text);
}

void TD080Prn::setAmount(int part, int area, int row, int item, const QString &amount)
{
    set(part, area, row, 1, item, TPrtMgr::EditComma(amount, item));
    set(part, area, row, 2, item, amount);
}

// Gives 1 and the section's list, or 0 and an empty list for an unknown section. Groups 51 and 52
// of sections 1 and 20 are the ones PrintPageHeader and PrintMeisaiLine overwrite afterwards, so a
// change here has to be made there too.
int TD080Prn::SetGroupList(int section, int reportKind, QStringList &list)
{
    list.clear();
    const auto zeros = [&list](int n) {
        for (int i = 0; i < n; ++i)
            list << QStringLiteral("0");
    };
    switch (section) {
    case 1:
        list << QStringLiteral("51");
        return 1;
    case 2:
        list << QStringLiteral("52");
        zeros(2);
        return 1;
    case 10:
        list << (reportKind == 3 ? QStringLiteral("55") : QStringLiteral("53"));
        zeros(6);
        return 1;
    case 20:
        list << QStringLiteral("52") << QStringLiteral("51") << QStringLiteral("55");
        zeros(17);
        return 1;
    case 22:
        list << QStringLiteral("54") << QStringLiteral("53");
        zeros(7);
        return 1;
    default:
        return 0;
    }
}

// kind is the row number less 100, so rows 101, 102 and 103 are gross, net and tax. Other kinds
// give an empty title.
QString TD080Prn::GetTaxTitle(int kind, int code)
{
    switch (kind) {
    case 1:
        return QStringLiteral("総額　　　　　");
    case 2:
        return QStringLiteral("（本体）　　　　");
    case 3:
        if (code == 0)
            return QStringLiteral("（消費税）　　　");
        // The rate is padded to two places, so "8" becomes " 8" and lines up with "10".
        return QStringLiteral(" （消費税 %1%）　").arg(TD080Proc::ReadTaxRate(code), 2);
    default:
        return QString();
    }
}

// Failures of the own-company, account and addressee blocks are logged and the page still prints,
// so the result is true in every case and the message parameter stays unused.
bool TD080Prn::PrintPageHeader(const StTmpPrintInfo &r, int part, QString &)
{
    QStringList groups;
    QString ignored;
    if (m_info.jshInfo == 1) {
        SetGroupList(1, m_kind, groups);
        if (!m_mgr->PrintHeader(1, QString(), QString(), 0, part, &groups, ignored))
            qCWarning(lcDaily) << "D080 print: own company:" << ignored;
        // PrintHeader has filled the whole block by now. Unwanted fields are blanked after it;
        // done earlier, they would be filled again.
        if (m_info.postNo == 0)
            set(part, 1, 0, 51, 1002, QString());
        if (m_info.address == 0) {
            set(part, 1, 0, 51, 3005, QString());
            set(part, 1, 0, 51, 3006, QString());
        }
        if (m_info.kouzaCd != 0) {
            SetGroupList(2, m_kind, groups);
            if (!m_mgr->PrintHeader(2, QString::number(m_info.kouzaCd), QString(), 0, part, &groups, ignored))
                qCWarning(lcDaily) << "D080 print: bank account:" << ignored;
        }
        // With any other name kind both name lines are written as empty texts.
        const bool name1 = m_info.jshNmKind == 1, name2 = m_info.jshNmKind == 2;
        set(part, 1, 0, 1, 80492,
            name1       ? m_cmp.cKshNm1Jo.trimmed()
                : name2 ? m_cmp.cKshNm2Jo.trimmed()
                        : QString());
        set(part, 1, 0, 1, 80493,
            name1       ? m_cmp.cKshNm1Ge.trimmed()
                : name2 ? m_cmp.cKshNm2Ge.trimmed()
                        : QString());
        // The prefix goes with a number; without one the field is empty, not a bare "TEL:".
        if (m_info.telNo == 1)
            set(part, 1, 0, 1, 80494,
                m_cmp.cTelNo.trimmed().isEmpty() ? QString()
                                                 : QStringLiteral("TEL:") + m_cmp.cTelNo.trimmed());
        if (m_info.faxNo == 1)
            set(part, 1, 0, 1, 80495,
                m_cmp.cFaxNo.trimmed().isEmpty() ? QString()
                                                 : QStringLiteral("FAX:") + m_cmp.cFaxNo.trimmed());
    }
    set(part, 1, 0, 1, 80505, r.s[1]);
    // The addressee is taken from the print table's row, so the page shows what was stored when
    // the table was made.
    StATESAKIINFO a;
    a.cPostNo = r.s[12];
    a.cAddress1 = r.s[13];
    a.cAddress2 = r.s[14];
    a.cName = r.s[15];
    a.cShzk = r.s[16];
    a.cTntsh = m_info.tntsh ? r.s[17] : QString();
    a.cKsh = r.s[18];
    if (!m_mgr->PrintAteSaki(0, a, part, 0, 1, m_info.kshFixed, ignored))
        qCWarning(lcDaily) << "D080 print: addressee:" << ignored;
    return true;
}

void TD080Prn::printBalances(const StTmpPrintInfo &r, int part)
{
    // With this condition the first three balance fields are not written at all. Without search
    // conditions (m_knsk null) they are printed.
    const bool periodOnly = m_knsk && m_knsk->cKknUrgOnly.trimmed() == u"1";
    if (!periodOnly) {
        setAmount(part, 1, 0, 80507, r.s[19]);
        setAmount(part, 1, 0, 15010, r.s[20]);
        setAmount(part, 1, 0, 80508, r.s[21]);
    }
    // zkm is a share of tax and moves between the two fields, leaving their sum alone. Sales 1000,
    // tax 150 and zkm 50 print as 1050 and 100 with the option, as 1000 and 150 without it.
    const _CDecimal sales(r.s[22]), tax(r.s[23]), zkm(r.s[34]);
    if (m_info.zkmTax) {
        setAmount(part, 1, 0, 80509, yen(sales + zkm));
        if (m_info.taxZero || !(tax - zkm).isZero())
            setAmount(part, 1, 0, 80510, yen(tax - zkm));
    } else {
        setAmount(part, 1, 0, 80509, yen(sales));
        if (m_info.taxZero || !tax.isZero())
            setAmount(part, 1, 0, 80510, yen(tax));
    }
    // Printed under either setting of zkmTax, and at 0 when zero taxes are asked for.
    if (m_info.taxZero || !zkm.isZero())
        setAmount(part, 1, 0, 80612, yen(zkm));
    setAmount(part, 1, 0, 80511, r.s[24]);
    setAmount(part, 1, 0, 15011, r.s[25]);
    // The tax of each rate as billed, as a qualified invoice states it.
    int n = 0;
    bool reduced = false;
    // Up to three rates print, in fields counted up from 80620 and 80630. Classes without a rate
    // or with rate 0 are passed over and use up no field; rates after the third neither print nor
    // bring up the reduced-rate note.
    for (const TD080Proc::StRateTax &t : m_billing->RateTaxes(r.s[0].toLongLong())) {
        const QString rate = TD080Proc::ReadTaxRate(t.cls);
        if (n == 3 || rate.isEmpty() || rate == u"0")
            continue;
        reduced = reduced || slipprn::IsReducedClass(t.cls, m_info.skyDay);
        set(part, 1, 0, 1, 80620 + n,
            QStringLiteral("%1%対象 %2円 消費税額").arg(rate, TPrtMgr::EditComma(yen(_CDecimal(t.base)), 0)));
        setAmount(part, 1, 0, 80630 + n, yen(_CDecimal(t.tax)));
        ++n;
    }
    set(part, 1, 0, 1, 80619, reduced ? QStringLiteral("※は軽減税率対象") : QString());
}

bool TD080Prn::PrintMeisaiHeader(const StTmpPrintInfo &r, int part, int pageOfInvoice, QString &errText)
{
    if (!PrintPageHeader(r, part, errText))
        return false;
    // Year, month and day go into three groups of one item, without leading zeros: 20240331 gives
    // "2024", "3", "31". With no billing day the fields are left alone.
    const int day = m_info.skyDay;
    if (day > 0) {
        set(part, 1, 0, 1, 80504, QString::number(day / 10000));
        set(part, 1, 0, 2, 80504, QString::number(day / 100 % 100));
        set(part, 1, 0, 3, 80504, QString::number(day % 100));
    }
    // Balances and rate taxes belong to the invoice as a whole, so its later pages go without
    // them.
    if (pageOfInvoice == 1)
        printBalances(r, part);
    if (m_pageNumbers)
        set(part, 1, 0, 1, 80029, QString::number(pageOfInvoice + m_firstPage - 1));
    return true;
}

int TD080Prn::PrintMeisaiPage(long page, QString &errText)
{
    const slipprn::PageRun::Entry *at = m_run.At(page);
    if (!at) {
        errText = QStringLiteral("[INTERNAL]SR340Edit");
        return 0;
    }
    if (!m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return 0;
    }
    // A print table that is gone fails its page, whether its rows are held or not.
    if (!d080::validTable(m_printTable, errText) || !m_run.Reach(page, errText))
        return 0;
    const int lines = std::max<int>(1, m_report.sLineCount);
    // Counts pages within the customer: a page that begins at row 140, for a customer beginning at
    // row 100 with 20 lines a page, is 40 / 20 + 1 = 3.
    const StD080PrnPage entry { (at->first - m_customerRow.value(at->slip)) / lines + 1, at->first };
    QStringList groups;
    SetGroupList(20, m_kind, groups);
    const int parts = m_report.sPartCount > 0 ? m_report.sPartCount : 1;
    for (int p = 1; p <= parts; ++p) {
        QString customer;
        for (int j = 0; j < m_report.sLineCount; ++j) {
            // Null past the rows held, which ends a short page.
            const StTmpPrintInfo *row = m_billing->InvRow(entry.first + j);
            if (!row)
                break;
            const StTmpPrintInfo &r = *row;
            if (j == 0) {
                customer = r.s[0];
                if (!PrintMeisaiHeader(r, p, entry.page, errText)) {
                    m_billing->CloseInvMeisai();
                    return 0;
                }
                // Forgetting the last line makes the first row of every page and part print its
                // date, slip number and block title again, even where a slip runs on from the page
                // before.
                m_lastType = m_lastNo = -1;
                m_lastSlip = -1;
            }
            // Such a row prints nothing but still takes up its line, as the page list counted it.
            if (r.s[2] == u"0")
                continue;
            if (r.s[0] != customer)
                break;
            if (!PrintMeisaiLine(r, groups, p, j + 1, errText)) {
                m_billing->CloseInvMeisai();
                return 0;
            }
        }
    }
    m_billing->CloseInvMeisai();
    // Comes last, because the run may let go of the chunk after this and the row pointers used
    // above would no longer hold.
    m_run.Drawn(page);
    return 1;
}

bool TD080Prn::loadCustomers(const QList<long> &customers, QString &errText)
{
    if (customers.isEmpty())
        return true;
    // The first customer's row number goes along, so that InvRow can be asked with row numbers of
    // the whole table.
    if (!m_billing->LoadInvRows(1, m_printTable, customers, m_customerRow.value(customers.first()), errText))
        return false;
    if (!SlipReader())
        return true;
    // The chunk's slips go into reads of kPerRead slips; a slip on two pages is read once.
    QList<long> slips;
    // The set finds repeats while the list keeps the slips in the order in which they print.
    QSet<long> seen;
    const int first = m_customerRow.value(customers.first());
    // Has no upper bound of its own: it runs until InvRow has no further row, the end of the chunk
    // just loaded.
    for (int i = first;; ++i) {
        const StTmpPrintInfo *r = m_billing->InvRow(i);
        if (!r)
            break;
        if (!printsSlipLine(*r))
            continue;
        const long slip = r->s[4].toLong();
        if (!seen.contains(slip)) {
            seen.insert(slip);
            slips << slip;
        }
    }
    return SlipReader()->ReadLinesOf(slips, errText);
}

void TD080Prn::dropCustomers()
{
    if (m_billing)
        m_billing->ClearInvCache();
    if (SlipReader())
        SlipReader()->Drop();
}

qsizetype TD080Prn::HeldSlips() const
{
    return SlipReader() ? SlipReader()->Held() : 0;
}

// Prints one row by its type s[2] and number s[5]. Changes against the row before raise the two
// flags, and a flag stays up until a row that shows the date or title uses it. False comes from
// PrintDetail alone.
bool TD080Prn::PrintMeisaiLine(
    const StTmpPrintInfo &r, const QStringList &groups, int part, int line, QString &errText)
{
    const int type = r.s[2].toInt();
    const int no = r.s[5].toInt();
    const qint64 slip = r.s[4].toLongLong();
    if (type != m_lastType) {
        m_lastType = type;
        m_dateFlag = m_titleFlag = true;
    }
    // The hundreds of the number tell the blocks apart: 101 to 103 all give 1 and share one title,
    // while 201 starts another.
    if (no / 100 != m_lastNo) {
        m_lastNo = no / 100;
        m_titleFlag = true;
    }
    if (slip != m_lastSlip) {
        m_lastSlip = slip;
        m_dateFlag = true;
    }
    const auto slipDateAndNo = [&] {
        if (!m_dateFlag)
            return;
        set(part, 2, line, 1, 80515, slipDate(r.s[6]));
        if (m_info.dnpyNo == 1)
            set(part, 2, line, 1, 80516, r.s[7]);
        // Cleared even when slip numbers are switched off, so the date still prints once per slip.
        m_dateFlag = false;
    };
    const auto amount = [&] { setAmount(part, 2, line, 80518, r.s[9]); };
    const auto title = [&] {
        const QString t = GetTaxTitle(no - 100, r.s[10].toInt());
        set(part, 2, line, 52, 1088, t);
        set(part, 2, line, 52, 80437, QString());
    };
    const auto blockTitle = [&](const QString &text) {
        if (!m_titleFlag)
            return;
        set(part, 2, line, 52, 1087, text);
        m_titleFlag = false;
    };
    switch (type) {
    case 10:
        // Numbers 101 to 199 are totals of the slip, up to 100 its sales lines, and from 200 on
        // rows that carry a text only.
        if (no > 100 && no < 200) {
            slipDateAndNo();
            blockTitle(QStringLiteral("【売上伝票計】"));
            title();
            amount();
        } else if (no <= 100) {
            // Has to run first: the lines below blank or add to fields of the same line, and
            // PrintDetail would fill them again.
            if (!m_mgr->PrintDetail(20, r.s[4], r.s[5], line, part, &groups, errText))
                return false;
            // A unit price of 0 is blanked when the conditions do not want zeros; the text in s[8]
            // and the amount are not affected.
            if (isZero(r.s[11]) && m_info.tnkZero == 0) {
                set(part, 2, line, 51, 1088, QString());
                set(part, 2, line, 51, 80437, QString());
            }
            slipDateAndNo();
            set(part, 2, line, 1, 80517, r.s[8]);
            set(part, 2, line, 1, 80612, reducedLine(r) ? QStringLiteral("※") : QString());
            if (lineWork(r.s[3].toInt()) != 8)
                amount();
        } else {
            set(part, 2, line, 1, 80517, r.s[8]);
        }
        break;
    case 15:
        // Must stand before blockTitle, which lowers the flag: these two texts print on the first
        // row of a subtotal block and not on the rest.
        if (m_titleFlag) {
            set(part, 2, line, 1, 80516, r.s[32]);
            set(part, 2, line, 1, 80517, r.s[33]);
        }
        blockTitle(QStringLiteral("【売上小計】　"));
        title();
        amount();
        break;
    case 17:
        blockTitle(QStringLiteral("【売上合計】　"));
        title();
        amount();
        break;
    case 20:
        slipDateAndNo();
        set(part, 2, line, 1, 80517, r.s[8]);
        amount();
        break;
    // Rows of other types leave their line empty and do not fail the page.
    default:
        break;
    }
    return true;
}

int TD080Prn::PrintGoukeiPage(long page, QString &errText)
{
    if (!m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return 0;
    }
    if (!m_billing->OpenInvMeisai(m_kind, m_printTable, errText))
        return 0;
    // sheetCustomers comes to the same number for kind 2, so the pages counted in makePageList fit
    // the rows drawn here.
    const int parts = m_report.sPartCount > 0 ? m_report.sPartCount : 1;
    // Pages count from 1 and rows from 0: page 3 with 2 parts has first = 4 and prints rows 4 and
    // 5. The loop stops at m_rowCount, which leaves spare parts of the last sheet unfilled.
    const int first = int(page - 1) * parts;
    for (int p = 1; p <= parts && first + p <= m_rowCount; ++p) {
        StTmpPrintInfo r;
        if (!m_billing->FetchInvMeisai(first + p - 1, r, errText) || !PrintGoukeiPart(r, p, errText)) {
            m_billing->CloseInvMeisai();
            return 0;
        }
    }
    m_billing->CloseInvMeisai();
    return 1;
}

bool TD080Prn::PrintGoukeiPart(const StTmpPrintInfo &r, int part, QString &errText)
{
    if (!PrintPageHeader(r, part, errText))
        return false;
    set(part, 1, 0, 1, 80504, slipDate(QString::number(m_info.skyDay)));
    set(part, 1, 0, 1, 80512, TPrtMgr::EditComma(r.s[26], 80512));
    if (m_info.bikouFlag == 1)
        set(part, 1, 0, 1, 80513, m_info.bikou);
    printBalances(r, part);
    // The day of the month out of a yyyymmdd text, "31" of "20240331", printed when the search
    // conditions name a closing code other than 0.
    if (m_knsk && d080::atol(m_knsk->cTkskShmCd) != 0)
        set(part, 1, 0, 1, 80514, m_knsk->cSkyDay.mid(6, 2));
    // Group 9: groups 1 and 2 of the item hold the addressee's name.
    set(part, 1, 0, 9, 80523, QStringLiteral("（今回御買上額計）"));
    return true;
}
