// The page builder of the estimate printing: page list, header, lines, tax line and footer.
#include "daily/D010/D010prn.h"

#include "base/Cp932.h"
#include "daily/SlipPrnPages.h"
#include "daily/SlipPrnRead.h"
#include "daily/SlipPrnTax.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/CConvYmd.h"
#include "platform/text/TCnvMgr.h"

#include <algorithm>
#include <tuple>

namespace
{

// The readers return false both at the end of the rows and on a failure. Only this text tells them
// apart, so each reading loop compares with it before it reports an error.
const QString &eofOf()
{
    static const QString eof = QStringLiteral("0-0-Z000N_READ_EOF");
    return eof;
}

// Lines of these kinds end their page (page break, subtotal).
const QList<int> &pageBreakKinds()
{
    static const QList<int> kinds = { 10, 12 };
    return kinds;
}

// Asked for the last line of a page: after a page break or subtotal line no tax line may follow,
// even if rows are free.
bool endsPage(int kind)
{
    return pageBreakKinds().contains(kind);
}

// An amount as whole yen with separators, or the overflow mark.
QString yenText(const _CDecimal &amount, int mode = 0)
{
    // The limit is 10 to the 14th: 99,999,999,999,999 is still printed with separators, one yen
    // more gives the mark.
    if (amount.integerPart() >= 100000000000000ULL)
        return TCnvMgr::MakeOverFlow(14, 0, 1);
    _CDecimal d = amount;
    return TPrtMgr::EditComma(d.toQString(0, mode));
}

QString overflowMark()
{
    return TCnvMgr::MakeOverFlow(14, 0, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Page list

short TD010Prn::MakePageList(QString &errText)
{
    // Everything of an earlier run goes first, since the caches are keyed by estimate number and
    // would otherwise answer with rows read before.
    m_run.Clear();
    m_pageCount = 0;
    clearRunCache();
    m_read.SendList().clear();
    // An estimate number of 0 leaves the number out of the query, so the whole selection is
    // printed. That also happens when the current screen is asked for but none is held (-1).
    const long edp = (m_info.iGenzaiGamen == 1 && m_curDnpy != -1) ? m_curDnpy : 0;
    const StPrnSql dnpySql = m_read.MakePrnSql(0, edp, 0, 0);
    slipprn::PageRule rule;
    // MakePage decides with the same line count, kinds and tax setting whether a tax line fits.
    // Change the two together, or the cut pages and the printed ones drift apart.
    rule.linesPerPage = m_report.sLineCount;
    rule.breakKinds = pageBreakKinds();
    rule.taxLine = m_info.iPrnTax == 1;
    // Every header is read once: those of the first chunk kept for its
    // pages, of the others the line count the page cut needs. A run past
    // the pages it can number is refused before any line is read.
    QString err;
    (void)m_read.ReadPrnDnpy(dnpySql, nullptr, err, true);
    // The list keeps the print order of the query, which the hash of line counts cannot.
    QList<long> keys;
    QHash<long, int> lineCounts;
    long fewest = 0;
    for (;;) {
        StPrnMtsmrInfo h;
        err.clear();
        if (!m_read.ReadPrnDnpy(dnpySql, &h, err, false)) {
            if (err == eofOf())
                break;
            errText = err;
            clearRunCache();
            return -1;
        }
        // Headers after the first chunk are not kept here, which bounds the memory of a long run;
        // loadChunk reads them again.
        if (keys.size() < prtslips::kPerRead) {
            m_headers.insert(h.iMtsmrEDPNo, h);
            // The extra values belong to the row just read, so they are handed over before the
            // next read replaces them.
            SlipReader()->KeepSlip(h.iMtsmrEDPNo, m_read.HeaderExtra().values);
        }
        lineCounts.insert(h.iMtsmrEDPNo, h.iMsGyouSu);
        fewest += slipprn::FewestPages(h.iMsGyouSu, rule);
        // One customer number per estimate in print order, so a customer with several estimates
        // appears several times.
        m_read.SendList().append(QString::number(h.iTkskEDPNo));
        keys << h.iMtsmrEDPNo;
    }
    (void)m_read.ReadPrnDnpy(dnpySql, nullptr, err, true);
    // The sum is a lower bound taken from the headers' line counts. Append still checks the real
    // cut below and can refuse the run as well.
    if (!slipprn::PagesFit(0, fewest, errText)) {
        clearRunCache();
        return -1;
    }
    const QList<QList<long>> chunks = prtslips::Chunks(keys);
    for (qsizetype c = 0; c < chunks.size(); ++c) {
        // The first chunk's estimates stay held for the first pages.
        QHash<long, QList<StPrnMtsmrMsInfo>> passing;
        // Later chunks are read only to cut their pages: their lines go into a local hash that is
        // freed at the end of each round, and are not given to the slip reader.
        QHash<long, QList<StPrnMtsmrMsInfo>> &lines = c == 0 ? m_lines : passing;
        if (!readLinesOf(chunks.at(c), lines, c == 0, errText)) {
            clearRunCache();
            return -1;
        }
        // Opens a new chunk in the run before its estimates are appended, so that the pages are
        // grouped the way their rows were read.
        m_run.NextChunk();
        for (const long estimate : chunks.at(c)) {
            QList<slipprn::PageLine> cut;
            for (const StPrnMtsmrMsInfo &m : lines.value(estimate))
                cut.append({ m.iMtsmrMsNo, m.iMtsmrMsKb, false });
            // An estimate without line rows passes an empty cut here, together with the line count
            // from its header.
            if (!m_run.Append(estimate, slipprn::SlipPages(cut, lineCounts.value(estimate), rule), errText)) {
                clearRunCache();
                return -1;
            }
        }
        // The rows of the first chunk are already in the caches, so the run is told that chunk 0
        // is held. If the run has no chunk at this point, the rows serve no page and are dropped.
        if (c == 0 && m_run.Chunks() > 0)
            m_run.Hold(0);
        else if (c == 0)
            dropChunk();
    }
    m_pageCount = long(m_run.Count());
    // Zero means there is nothing to print; failures have returned -1 before this.
    return short(m_run.Count());
}

QList<StD010PageInfo> TD010Prn::PageList() const
{
    QList<StD010PageInfo> pages;
    pages.reserve(m_run.Count());
    for (long n = 1; n <= m_run.Count(); ++n) {
        // Pages count from 1, and the loop stays within the run, so the entry is dereferenced
        // without a test.
        const slipprn::PageRun::Entry &e = *m_run.At(n);
        pages.append(StD010PageInfo { int16_t(n), e.slip, e.first, e.last });
    }
    return pages;
}

// A page outside the run gives a cleared entry and the end-of-rows text, so a caller can walk the
// pages until it fails, as with the readers.
bool TD010Prn::GetPageInfo(short page, StD010PageInfo &entry, QString &errText) const
{
    if (const slipprn::PageRun::Entry *e = m_run.At(page)) {
        entry = StD010PageInfo { page, e->slip, e->first, e->last };
        return true;
    }
    entry = StD010PageInfo();
    errText = eofOf();
    return false;
}

// False when either page is outside the run, so callers may ask about the page before the first or
// after the last.
bool TD010Prn::sameEstimateAs(long page, long other) const
{
    const slipprn::PageRun::Entry *a = m_run.At(page);
    const slipprn::PageRun::Entry *b = m_run.At(other);
    return a && b && a->slip == b->slip;
}

// Headers, lines and the slip reader's rows describe the same estimates and are released together;
// dropping only one would leave the others answering for a chunk that is gone.
void TD010Prn::dropChunk()
{
    m_headers.clear();
    m_lines.clear();
    if (SlipReader())
        SlipReader()->Drop();
}

// Replaces the held chunk by the given estimates. The old one is dropped before reading, so two
// chunks are never held at once.
bool TD010Prn::loadChunk(const QList<long> &estimates, QString &errText)
{
    dropChunk();
    const StPrnSql sql = m_read.MakeHeadersSql(estimates);
    QString err;
    (void)m_read.ReadPrnDnpy(sql, nullptr, err, true);
    for (;;) {
        StPrnMtsmrInfo h;
        err.clear();
        if (!m_read.ReadPrnDnpy(sql, &h, err, false)) {
            if (err == eofOf())
                break;
            errText = err;
            return false;
        }
        // The query has no order of its own, which does no harm because the headers are found by
        // number.
        m_headers.insert(h.iMtsmrEDPNo, h);
        SlipReader()->KeepSlip(h.iMtsmrEDPNo, m_read.HeaderExtra().values);
    }
    (void)m_read.ReadPrnDnpy(sql, nullptr, err, true);
    return readLinesOf(estimates, m_lines, true, errText);
}

// The larger of the two counts, since headers and slip reader rows are filled separately and one
// may hold more than the other.
qsizetype TD010Prn::HeldSlips() const
{
    return std::max(qsizetype(m_headers.size()), SlipReader() ? SlipReader()->Held() : 0);
}

// Answers from the held headers and queries only for an estimate not among them. An estimate that
// is not found is no failure: the caller gets a blank header and true.
bool TD010Prn::readHeader(long edp, StPrnMtsmrInfo &h, QString &errText)
{
    const auto known = m_headers.constFind(edp);
    if (known != m_headers.constEnd()) {
        h = *known;
        return true;
    }
    h = StPrnMtsmrInfo();
    const StPrnSql sql = m_read.MakePrnSql(0, edp, 0, 0);
    QString err;
    (void)m_read.ReadPrnDnpy(sql, nullptr, err, true);
    if (!m_read.ReadPrnDnpy(sql, &h, err, false)) {
        h = StPrnMtsmrInfo();
        if (err != eofOf()) {
            errText = err;
            return false;
        }
    } else {
        SlipReader()->KeepSlip(edp, m_read.HeaderExtra().values);
    }
    (void)m_read.ReadPrnDnpy(sql, nullptr, err, true);
    // The blank header of a missing estimate is kept too, so the next part or the footer does not
    // query for it again.
    m_headers.insert(edp, h);
    return true;
}

// The result points into m_lines and lasts until that hash gains an entry or is cleared. Asking
// again for the same estimate adds nothing, so GetTaxKngk may do so while writeTaxLine still uses
// its own pointer.
const QList<StPrnMtsmrMsInfo> *TD010Prn::estimateLines(long edp, QString &errText)
{
    // The chunk of the page holds its estimates' lines; another estimate's are read and held with it.
    if (!readLinesOf({ edp }, m_lines, true, errText))
        return nullptr;
    return &m_lines[edp]; // an entry of no estimate (0) has none
}

// Reads the lines of those estimates that the target hash lacks, in chunks, and groups them by
// estimate. With keep set, the raw values of each line also go to the slip reader.
bool TD010Prn::readLinesOf(
    const QList<long> &estimates, QHash<long, QList<StPrnMtsmrMsInfo>> &into, bool keep, QString &errText)
{
    const QList<long> wanted = prtslips::Unread(estimates, [&into](long edp) { return into.contains(edp); });
    for (const QList<long> &chunk : prtslips::Chunks(wanted)) {
        const StPrnSql sql = m_read.MakeLinesSql(chunk);
        QHash<long, QList<StPrnMtsmrMsInfo>> lines;
        QHash<long, QList<QStringList>> printRows;
        for (const long edp : chunk) {
            // Each estimate gets an empty list first. One without lines then counts as read and is
            // not queried for again.
            lines.insert(edp, {});
            printRows.insert(edp, {});
        }
        QString err;
        (void)m_read.ReadPrnMeisai(sql, nullptr, err, true);
        for (;;) {
            StPrnMtsmrMsInfo m;
            QString e;
            if (!m_read.ReadPrnMeisai(sql, &m, e, false)) {
                if (e != eofOf()) {
                    errText = e;
                    return false;
                }
                break;
            }
            // The query sorts by estimate and line number, so appending keeps each list in line
            // order.
            lines[m.iMtsmrEDPNo].append(m);
            if (keep)
                printRows[m.iMtsmrEDPNo].append(m_read.LineExtra().values);
        }
        // The lists are handed over only after the whole chunk has been read. A read that fails
        // halfway leaves no short list that would later pass for complete.
        for (const long edp : chunk) {
            if (keep)
                SlipReader()->KeepLines(edp, printRows.value(edp));
            into.insert(edp, lines.value(edp));
        }
    }
    return true;
}

// Department lines come first, then the staff member's name. Results are kept by staff number
// alone, so the department level has to stay the same while they are held.
QStringList TD010Prn::staffLines(long staff, int deptLevel)
{
    if (const auto known = m_staffLines.constFind(staff); known != m_staffLines.constEnd())
        return *known;
    long department = 0;
    QString err;
    const QString name = m_read.ReadTntsh(staff, department, err).trimmed();
    QStringList lines;
    // Even when this fails, the lines obtained so far are returned and printed.
    const bool read = slipprn::DeptLines(department, deptLevel, lines, err) && err.isEmpty();
    if (!name.isEmpty())
        lines << QStringLiteral("担当者：%1").arg(name);
    // A failed read is tried again on the next page rather than kept.
    if (read)
        m_staffLines.insert(staff, lines);
    return lines;
}

// ---------------------------------------------------------------------------
// A page

bool TD010Prn::MakePage(long page, QString &errText)
{
    if (!m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    StCMP cmp;
    if (!m_proc->GetCmpData(cmp)) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    const bool e4 = TD010PrnRead::IsEdition4();
    // The groups a detail row takes its fields from, padded with "0" to twelve places. Edition 4
    // leaves out group 52.
    QStringList groups
        = { QStringLiteral("51"), QStringLiteral("0"), e4 ? QStringLiteral("0") : QStringLiteral("52") };
    while (groups.size() < 12)
        groups << QStringLiteral("0");
    StD010PageInfo e;
    // An unknown page ends here before the run is asked to reach it. Reach has to come before the
    // header and line reads below, which rely on the held chunk.
    if (!GetPageInfo(short(page), e, errText) || !m_run.Reach(page, errText))
        return false;
    const int perPage = m_report.sLineCount;
    // A report that states no parts is still printed once. Each part repeats the same header,
    // lines and footer.
    for (short part = 1; part <= std::max<short>(1, m_report.sPartCount); ++part) {
        if (!MakeHeader(part, 0, errText, page))
            return false;
        if (m_helper)
            m_helper->SetFieldAttr(tagPFONTINFO());
        StPrnMtsmrInfo h;
        if (!readHeader(e.lEDPNo, h, errText))
            return false;
        int row = 0, lastKind = 0;
        // A first line number of 0 marks a page without lines. It still gets its header and footer
        // and, if set, the tax line.
        if (e.lFirst > 0) {
            const QList<StPrnMtsmrMsInfo> *lines = estimateLines(e.lEDPNo, errText);
            if (!lines)
                return false;
            for (const StPrnMtsmrMsInfo &m : *lines) {
                if (m.iMtsmrMsNo < e.lFirst || m.iMtsmrMsNo > e.lLast)
                    continue;
                ++row;
                // The row is filled from the data first; writeLine then replaces or blanks single
                // fields, so the two cannot be swapped.
                if (!m_mgr->PrintDetail(16, QString::number(e.lEDPNo), QString::number(m.iMtsmrMsNo), row,
                        part, &groups, errText))
                    return false;
                writeLine(part, row, m, h, cmp);
                lastKind = m.iMtsmrMsKb;
            }
        }
        // The tax line takes the row after the last one, if there is one: with 10 rows per page, 9
        // lines put it on row 10 and 10 lines leave no place. On a page without lines it goes on
        // row 1. A line count of 0 or less sets no limit.
        if (m_info.iPrnTax == 1 && (perPage <= 0 || row < perPage) && !endsPage(lastKind)
            && !writeTaxLine(part, row + 1, h, errText))
            return false;
        if (!MakeFooter(part, 0, errText, page))
            return false;
    }
    return true;
}

// Corrects one printed row for the settings, the edition and the kind of line. Several fields are
// written more than once and the last write counts, so the tests that blank a field stand after
// those that fill it.
void TD010Prn::writeLine(
    short part, int row, const StPrnMtsmrMsInfo &m, const StPrnMtsmrInfo &h, const StCMP &cmp)
{
    const auto set
        = [&](int group, int item, const QString &text) { setField(part, 2, row, group, item, text); };
    const int kind = m.iMtsmrMsKb;
    QString amount;
    // Kind 7 has no amount, kind 8 shows its tax instead. The overflow flag covers all amounts of
    // the line, so a quantity or price out of range also brings the mark here.
    if (kind != 7)
        amount = m.overflow ? overflowMark() : yenText(kind == 8 ? m.mChsTaxYn : m.mKngk);
    set(1, 80528, amount);
    set(1, 80529, DelComma(amount));
    // No pack figures to show: none printed rather than a 0.
    if (m.iHnbIriSu == 0)
        set(51, 80410, QString());
    // The pack fields are blanked again by the settings below, there together with a second field
    // each.
    if (m.iHakoSu == 0)
        set(51, 80412, QString());
    if (m_info.iPrnIriSu == 0) {
        set(51, 80410, QString());
        set(51, 1028, QString());
    }
    if (m_info.iPrnHakoSu == 0) {
        set(51, 80412, QString());
        set(51, 1086, QString());
    }
    const bool e4 = TD010PrnRead::IsEdition4();
    const bool whole = e4 && cmp.iJshInfoNInt3 == 0 && kind == 1;
    // A line without goods shows no zero quantity or price.
    const bool goods = kind == 1;
    // A whole quantity is written without decimals, 12.000 as 12. One with a fraction, such as
    // 12.5, keeps the text PrintDetail gave it.
    if (whole && m.mSry.fraction() == 0) {
        _CDecimal q = m.mSry;
        set(1, 1087, TPrtMgr::EditComma(q.toQString(0, 2)));
    }
    // A zero quantity stays visible only on a goods line with the zero setting on. A quantity
    // other than zero depends on the quantity setting alone.
    if (m_info.iPrnSry == 0 || (m.mSry.isZero() && (m_info.iPrnSry0 == 0 || !goods)))
        set(1, 1087, QString());
    // The whole price goes into one field and the second price field is emptied, so that the price
    // does not appear twice.
    if (whole && m.mTnk.fraction() == 0) {
        _CDecimal t = m.mTnk;
        set(51, 1088, TPrtMgr::EditComma(t.toQString(0, 2)));
        set(51, 80437, QString());
    }
    // The same rule as for the quantity, applied to both price fields.
    if (m_info.iPrnTnk == 0 || (m.mTnk.isZero() && (m_info.iPrnTnk0 == 0 || !goods))) {
        set(51, 1088, QString());
        set(51, 80437, QString());
    }
    // Edition 4 takes the code from the line itself. The setting below can still blank it, so it
    // is tested afterwards.
    if (e4 && kind == 1)
        set(51, 1013, m.cMtsmrMsNChr1);
    if (m_info.iPrnShhnCd == 0)
        set(51, 1013, QString());
    // A reduced-rate line is marked as on the sales slips.
    const int cls = m.iTaxRateKbCd != 0 ? m.iTaxRateKbCd : h.iTaxRateKbCd;
    const int day = h.iMtsmrDay > 0 ? h.iMtsmrDay : CConvYmd::GetNowDate();
    const bool taxed = (m.iTaxKb == 1 || m.iTaxKb == 2) && kind != 7 && kind != 8;
    set(1, 80612, taxed && slipprn::IsReducedClass(cls, day) ? QStringLiteral("※") : QString());
}

// Finds when tax is calculated and how it is rounded: from the company data in edition 4,
// otherwise from columns 11 and 12 of the customer, kept per customer for the run.
bool TD010Prn::taxOf(const StPrnMtsmrInfo &h, int &timing, int &rounding, QString &errText)
{
    if (TD010PrnRead::IsEdition4()) {
        StCMP cmp;
        if (!m_proc->GetCmpData(cmp))
            return false;
        timing = cmp.iHnbTaxKsnHsShr;
        rounding = cmp.iTaxHsShr;
        return true;
    }
    if (const auto known = m_customerTax.constFind(h.iTkskEDPNo); known != m_customerTax.constEnd()) {
        std::tie(timing, rounding) = *known;
        return true;
    }
    QString t, r;
    const QString key = QString::number(h.iTkskEDPNo);
    if (!m_read.ReadTksk(0, key, 11, t, errText) || !m_read.ReadTksk(0, key, 12, r, errText))
        return false;
    // An empty or non-numeric column becomes 0, which GetTaxKngk rounds half up.
    timing = t.trimmed().toInt();
    rounding = r.trimmed().toInt();
    m_customerTax.insert(h.iTkskEDPNo, { timing, rounding });
    return true;
}

// Gives the tax as plain digits without separators, or an empty text when there is no header or a
// read failed. Callers catch an int around it for amounts that cannot be calculated.
QString TD010Prn::GetTaxKngk(const StPrnMtsmrInfo *h, QString &errText)
{
    if (!h)
        return QString();
    int timing = 0, rounding = 0;
    if (!taxOf(*h, timing, rounding, errText))
        return QString();
    // Unless the timing is 3, the tax stored in the header is shown as it is.
    _CDecimal tax = h->mZnkTaxTtl;
    if (timing == 3) {
        // Taxed per invoice: the estimate shows the tax its tax-excluded
        // lines will bear, once per tax class at that class's rate.
        const QList<StPrnMtsmrMsInfo> *lines = estimateLines(h->iMtsmrEDPNo, errText);
        if (!lines)
            return QString();
        QList<slipprn::TaxLine> added;
        // Only lines of tax kind 1 count, and kinds 7 and 8 are left out as they carry no goods
        // amount of their own.
        for (const StPrnMtsmrMsInfo &m : *lines)
            if (m.iTaxKb == 1 && m.iMtsmrMsKb != 7 && m.iMtsmrMsKb != 8)
                added.append(
                    { m.iTaxRateKbCd != 0 ? m.iTaxRateKbCd : h->iTaxRateKbCd, 1, m.mKngk, m.mZnkTaxYn });
        const int day = h->iMtsmrDay > 0 ? h->iMtsmrDay : CConvYmd::GetNowDate();
        // The stored tax is discarded and built anew from the classes: taxes of 100 and 40 yen
        // give 140.
        tax = _CDecimal();
        for (const slipprn::RateTotal &r : slipprn::RateTotals(added, 3, rounding, day, true))
            tax = tax + r.taxAmount;
    }
    // Codes 1 down, 2 up, 3 half up; a code not set rounds half up.
    return tax.toQString(0, rounding >= 1 && rounding <= 3 ? slipprn::ModeOf(rounding) : 0);
}

// Writes the label and amount of the tax line into the given row. A tax that cannot be read leaves
// the amount empty and a calculation error shows the overflow mark; only unreadable lines fail the
// page.
bool TD010Prn::writeTaxLine(short part, int row, const StPrnMtsmrInfo &h, QString &errText)
{
    // The rates of the tax-excluded lines, the standard one first.
    const QList<StPrnMtsmrMsInfo> *lines = estimateLines(h.iMtsmrEDPNo, errText);
    if (!lines)
        return false;
    QList<slipprn::TaxLine> added;
    for (const StPrnMtsmrMsInfo &m : *lines)
        if (m.iTaxKb == 1 && m.iMtsmrMsKb != 7 && m.iMtsmrMsKb != 8)
            added.append({ m.iTaxRateKbCd != 0 ? m.iTaxRateKbCd : h.iTaxRateKbCd, 1, m.mKngk, m.mZnkTaxYn });
    const int day = h.iMtsmrDay > 0 ? h.iMtsmrDay : CConvYmd::GetNowDate();
    QStringList rates;
    try {
        // Only the rates are taken from these totals, so the timing and rounding passed here do
        // not affect the printed amount. Rates of 10 and 8 are joined as 10％・8％.
        for (const slipprn::RateTotal &r : slipprn::RateTotals(added, 2, 3, day, false))
            rates << QString::number(r.tax.mTaxRatePct.integerPart()) + QStringLiteral("％");
    } catch (int) {
        rates.clear(); // the rate of the estimate's class names the line
    }
    // Also the case for an estimate without tax-excluded lines, which then shows the rate of its
    // own class.
    if (rates.isEmpty()) {
        QString err;
        rates << QString::number(m_read.ReadTaxRate(h.iTaxRateKbCd, err)) + QStringLiteral("％");
    }
    // The tax line's label, also in the product name's place of a form that has no field of its own.
    const QString label = QStringLiteral("【 消費税　%1（税抜分） 】").arg(rates.join(QStringLiteral("・")));
    setField(part, 2, row, 51, 1014, label);
    setField(part, 2, row, 1, 1014, label);
    QString err, shown;
    try {
        const QString tax = GetTaxKngk(&h, err);
        shown = tax.isEmpty() ? QString() : TPrtMgr::EditComma(tax);
    } catch (int) {
        shown = overflowMark();
    }
    setField(part, 2, row, 51, 2026, shown);
    setField(part, 2, row, 1, 80528, shown);
    setField(part, 2, row, 1, 80529, shown);
    return true;
}

// The grand total as text. Header and footer both use it, so the two amounts agree.
QString TD010Prn::total(const StPrnMtsmrInfo &h, QString &errText)
{
    if (h.overflow)
        return overflowMark();
    try {
        _CDecimal sum = h.mZnkTtl + h.mZkmTtl + h.mZeigaiTtl + h.mChsTaxTtl;
        // The tax-excluded lines' tax joins the sum only when the tax line is printed, so that the
        // total matches the lines above it.
        if (m_info.iPrnTax == 1)
            sum = sum + _CDecimal(GetTaxKngk(&h, errText));
        return yenText(sum);
    } catch (int) {
        return overflowMark();
    }
}

// ---------------------------------------------------------------------------
// Header and footer

bool TD010Prn::MakeHeader(short part, short row, QString &errText, long page)
{
    // Company data is needed further down for the year style, telephone, fax and department level,
    // so a failed read ends the page before anything is printed.
    StCMP cmp;
    if (!m_proc->GetCmpData(cmp)) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    const QStringList own = { QStringLiteral("51") };
    if (!m_mgr->PrintHeader(1, QString(), QString(), row, part, &own, errText))
        return false;
    // Padding to nine places puts group 61 in the tenth, where edition 4 adds it.
    QStringList head = { QStringLiteral("52"), QStringLiteral("53") };
    while (head.size() < 9)
        head << QStringLiteral("0");
    if (TD010PrnRead::IsEdition4())
        head << QStringLiteral("61");
    StD010PageInfo e;
    if (!GetPageInfo(short(page), e, errText))
        return false;
    if (!m_mgr->PrintHeader(15, QString::number(e.lEDPNo), QString(), row, part, &head, errText))
        return false;
    StPrnMtsmrInfo h;
    if (!readHeader(e.lEDPNo, h, errText))
        return false;
    // The second argument of setField is 1 for the header, 2 for the lines and 9 for the footer.
    // All fields set from here on come after the PrintHeader calls and override them.
    const auto set
        = [&](int group, int item, const QString &text) { setField(part, 1, row, group, item, text); };
    // Without a page number text the field is left as it is rather than blanked.
    if (const QString no = PageNoText(page); !no.isEmpty())
        set(1, 80029, no);
    // Dates: 1 the estimate's, 2 the one given in the dialog.
    struct DateField {
        int16_t choice;
        int32_t given;
        int32_t own;
        int item;
        bool always; // the state date: every choice but 3 sets its fields
    };
    const DateField dates[] = { { m_info.iSttDayIdx, m_info.iSttDay, h.iJoutaiKktDay, 80115, true },
        { m_info.iNnyKjtIdx, m_info.iNnyKjt, h.iNouki, 80118, false },
        { m_info.iYkKgnIdx, m_info.iYkKgn, h.iMtsmrKgn, 80121, false } };
    for (const DateField &d : dates) {
        // With choice 1 and no date in the estimate, the state date's fields are blanked, while
        // the other two dates are not touched. Choice 2 without a given date blanks the fields of
        // all three.
        const bool apply = d.always ? d.choice != 3 : (d.choice == 1 && d.own != 0) || d.choice == 2;
        if (!apply)
            continue;
        // Year, month and day go into three consecutive items: 20250307 gives month 3 and day 7,
        // without leading zeros.
        const int ymd = d.choice == 1 ? d.own : d.choice == 2 ? d.given : 0;
        set(1, d.item, ymd > 0 ? YearText(ymd, cmp.iDayHyjKb) : QString());
        set(1, d.item + 1, ymd > 0 ? QString::number(ymd % 10000 / 100) : QString());
        set(1, d.item + 2, ymd > 0 ? QString::number(ymd % 100) : QString());
    }
    // A name longer than 40 bytes goes on in the same item of group 2.
    const auto name = slipprn::SplitBytes(h.cTkskNm, 40);
    set(1, 80114, name.first);
    set(2, 80114, name.second);
    if (m_info.iPrnJshInfo == 1) {
        const bool none = m_info.iJshNmIdx == 2;
        set(1, 80302, none ? QString() : m_info.cJshNmU);
        set(1, 80303, none ? QString() : m_info.cJshNmD);
        QStringList lines;
        QString contact;
        if (m_info.iPrnTel == 1 && !cmp.cTelNo.trimmed().isEmpty())
            contact += QStringLiteral("TEL:%1　").arg(cmp.cTelNo.trimmed());
        if (m_info.iPrnFax == 1 && !cmp.cFaxNo.trimmed().isEmpty())
            contact += QStringLiteral("FAX:%1").arg(cmp.cFaxNo.trimmed());
        lines << contact;
        if (m_info.iPrnTntshNm == 1)
            lines << staffLines(h.iJshTntshEDPNo, cmp.iBmnHyjKb);
        const int items[] = { 80107, 80108, 80109, 80124 };
        int next = 0;
        // Empty lines are skipped, so the rest move up. Without telephone and fax, two department
        // lines and the staff name fill the first three items and the fourth is cleared below.
        // Lines beyond four are not printed.
        for (const QString &l : std::as_const(lines))
            if (!l.trimmed().isEmpty() && next < 4)
                set(1, items[next++], l);
        while (next < 4)
            set(1, items[next++], QString());
    } else {
        // Empties the fields that the company group 51 brought in with the first PrintHeader call.
        setField(part, 1, row, 51, 1002, QString());
        setField(part, 1, row, 51, 3005, QString());
        setField(part, 1, row, 51, 3006, QString());
    }
    if (m_info.iPrnHeadGkei == 1) {
        // An estimate on pages 4 and 5 shows its total on page 4, because page 3 belongs to
        // another one, and leaves it empty on page 5.
        const bool later = m_info.iPrnTopGkei == 1 && page > 1 && sameEstimateAs(page, page - 1);
        QString err;
        const QString t = later ? QString() : total(h, err);
        set(1, 2022, t);
        set(2, 2022, DelComma(t));
    }
    if (m_info.iPrnMtsmrNo == 0)
        set(52, 18001, QString());
    if (m_info.iPrnNnyBasho == 0)
        set(52, 18016, QString());
    return true;
}

bool TD010Prn::MakeFooter(short part, short row, QString &errText, long page)
{
    StD010PageInfo e;
    if (!GetPageInfo(short(page), e, errText))
        return false;
    const auto set
        = [&](int group, int item, const QString &text) { setField(part, 9, row, group, item, text); };
    // True while the next page continues the same estimate. The last page of the run has no next
    // page and closes its estimate.
    const bool goesOn = page < m_pageCount && sameEstimateAs(page, page + 1);
    StPrnMtsmrInfo h;
    if (!readHeader(e.lEDPNo, h, errText))
        return false;
    if (m_info.iPrnMsGkei == 1) {
        QString err;
        const QString t = total(h, err);
        set(1, 2022, t);
        set(2, 2022, DelComma(t));
    }
    // The continuation text replaces a total written just above, and the tax field is cleared,
    // since the figures by rate belong on the last page only.
    if (goesOn) {
        set(1, 2022, QStringLiteral("次ページに続く"));
        set(2, 2022, QStringLiteral("次ページに続く"));
        set(1, 80613, QString());
        return true;
    }
    // The amount and tax of each rate, on the estimate's last page.
    const QList<StPrnMtsmrMsInfo> *lines = estimateLines(h.iMtsmrEDPNo, errText);
    if (!lines)
        return false;
    QList<slipprn::TaxLine> taxed;
    // Unlike the tax line, this takes lines of every tax kind. Kind 1 brings its tax-excluded tax
    // amount, the others the tax-included one.
    for (const StPrnMtsmrMsInfo &m : *lines)
        if (m.iMtsmrMsKb != 7 && m.iMtsmrMsKb != 8)
            taxed.append({ m.iTaxRateKbCd != 0 ? m.iTaxRateKbCd : h.iTaxRateKbCd, m.iTaxKb, m.mKngk,
                m.iTaxKb == 1 ? m.mZnkTaxYn : m.mZkmTaxYn });
    int timing = 0, rounding = 0;
    QString err;
    QString text;
    // When the timing or rounding cannot be read, the field stays empty and the page is printed
    // all the same.
    if (taxOf(h, timing, rounding, err)) {
        try {
            const int day = h.iMtsmrDay > 0 ? h.iMtsmrDay : CConvYmd::GetNowDate();
            text = slipprn::RateTotalsText(slipprn::RateTotals(taxed, timing, rounding, day, true));
        } catch (int) {
            text = overflowMark();
        }
    }
    set(1, 80613, text);
    return true;
}
