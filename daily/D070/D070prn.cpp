/*
 * Prints address label sheets, tags and shipping forms for the records marked in a list, and packs
 * the print conditions into a blob and back. Start reads the marked keys, takes the form's class,
 * counts the pages and groups them into chunks; RequestNextData then fills one page at a time.
 * m_keys fixes which record lands on which page, while the row, customer, ship-to and item maps
 * hold the current chunk alone and are refilled by loadChunk through m_run. Start therefore has to
 * succeed before a page is requested. Failures return false with a message code or the missing
 * addressee in errText.
 */
#include "daily/D070/D070prn.h"

#include "base/Cp932.h"
#include "daily/PrintJknCodec.h"
#include "platform/managers/TDateHpr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"

#include <QSet>

#include <algorithm>

namespace
{

using D070Key = jkncodec::Key<StD070PrintInfo>;
// clang-format off
const D070Key kD070Keys[] = {
    { "条件名称", jkncodec::Text<StD070PrintInfo> { &StD070PrintInfo::cJknNm, 51 } },
    { "帳票番号", jkncodec::ReportNo {} },
    { "送り先Index", &StD070PrintInfo::iOkrskIdx },
    { "送り主Index", &StD070PrintInfo::iOkrnsIdx },
    { "送り主名称1", jkncodec::Text<StD070PrintInfo> { &StD070PrintInfo::cOkrnsNm1, 41 } },
    { "送り主名称2", jkncodec::Text<StD070PrintInfo> { &StD070PrintInfo::cOkrnsNm2, 41 } },
    { "発送日付Index", &StD070PrintInfo::iHssDayIdx },
    { "任意発送日", &StD070PrintInfo::iNiniHssDay },
    { "得意先電話番号Index", &StD070PrintInfo::iTkskTelIdx },
    { "ナマモノIndex", &StD070PrintInfo::iNmmnIdx },
    { "ワレモノIndex", &StD070PrintInfo::iWrmnIdx },
    { "1シート全てに同じ得意先を印刷ChBox", &StD070PrintInfo::iSameTksk },
    { "得意先コードを印刷しないChBox", &StD070PrintInfo::iNoTkskCd },
    { "発送済みをマークするChBox", &StD070PrintInfo::iHssZumiMark },
    { "敬称の印刷位置を固定する", &StD070PrintInfo::iKshFix },
    { "１ページ目の印刷開始位置を設定するChBox", &StD070PrintInfo::iStartPosOn },
    { "印刷開始位置Num", &StD070PrintInfo::iStartPos },
};
// clang-format on
const jkncodec::Table<StD070PrintInfo> kD070Table { kD070Keys };

QByteArray packJkn(const StD070PrintInfo &info, int32_t reportNo, long &version)
{
    // The version is handed back beside the blob and is not part of it.
    version = 1;
    return jkncodec::Pack(kD070Table, info, reportNo);
}

bool unpackJkn(const QByteArray &blob, StD070PrintInfo &info, int32_t &reportNo, QString &errText)
{
    // Works on a copy so that a blob that fails to unpack leaves the caller's conditions
    // untouched. Fields the key table does not name, such as iDispMode, keep the caller's values.
    StD070PrintInfo rec = info;
    // Keys a saved condition lacks take the defaults of the format.
    rec.iOkrskIdx = 1;
    // 3 means no sender is printed: fillSingle and fillForm both skip the sender's fields for it.
    rec.iOkrnsIdx = 3;
    rec.iHssDayIdx = 1;
    rec.iNiniHssDay = 0;
    rec.iTkskTelIdx = rec.iNmmnIdx = rec.iWrmnIdx = 1;
    rec.iSameTksk = rec.iNoTkskCd = rec.iHssZumiMark = rec.iKshFix = rec.iStartPosOn = 0;
    rec.iStartPos = 0;
    if (!jkncodec::UnpackFor(QStringLiteral("D070"), kD070Table, blob, rec, reportNo, errText))
        return false;
    info = rec;
    return true;
}

// The reason a label's addressee is missing: its customer or ship-to as the list shows it.
QString d070Missing(const TD070RowData &row, bool shipTo)
{
    if (shipTo)
        return QStringLiteral("発送先「%1」").arg(row.cRowHssskNm);
    // A row without a customer code is named by its customer name, so the message never shows
    // empty brackets.
    return QStringLiteral("得意先「%1」").arg(row.cRowTkskCd.isEmpty() ? row.cRowTkskNm : row.cRowTkskCd);
}

// The label items.
constexpr int kCode = 80091, kFree1 = 80565, kFree2 = 80566;

} // namespace

TD070Prn::TD070Prn(TD070Proc *proc)
    : TPrintJknKeeper(QStringLiteral("D070"), { packJkn, unpackJkn })
    , m_proc(proc)
{
    // m_run decides when a chunk is read and when it is let go; both callbacks work on this
    // object's maps, so nothing else should fill them.
    m_run.SetReader([this](const QList<long> &pages, QString &errText) { return loadChunk(pages, errText); },
        [this] { dropChunk(); });
    m_run.SetAfterLast([this] { EndReads(); });
}

TD070Prn::~TD070Prn() = default;

void TD070Prn::ClearCache()
{
    // The run's pages and the chunk's rows belong together, so both go; keeping one would leave
    // pages without their data.
    TPrnLink::ClearCache();
    m_run.Clear();
    dropChunk();
}

int TD070Prn::lead() const
{
    // The labels already used on the first sheet. Start position 4 gives 3 blank slots; position
    // 1, or the option switched off, gives 0. It reads m_class, so startRun must set the class
    // before it counts pages.
    return m_class == 'A' && m_info.iStartPosOn && m_info.iStartPos > 1 ? m_info.iStartPos - 1 : 0;
}

// The half-open range of m_keys indexes a page needs. With 12 labels a sheet, a lead of 3 and 20
// keys, page 1 gives -3 to 9, clamped to 0 to 9, and page 2 gives 9 to 21, clamped to 9 to 20.
// Where a page takes one record, page p simply needs index p - 1. fillSheet must work out its
// indexes the same way, or it looks for rows that were not read.
std::pair<int, int> TD070Prn::labelsOf(long page) const
{
    const int n = int(m_keys.size());
    if (m_class != 'A' || m_info.iSameTksk)
        return { int(page - 1), int(std::min<long>(page, n)) };
    const long first = (page - 1) * m_labels - lead();
    return { int(std::clamp<long>(first, 0, n)), int(std::clamp<long>(first + m_labels, 0, n)) };
}

void TD070Prn::dropChunk()
{
    // Pointers handed out by rowAt point into m_rows and are dead after this.
    m_rows.clear();
    m_customers.clear();
    m_shipTos.clear();
    m_slipItems.clear();
    m_customerItems.clear();
    // The reader exists only once a shipping form has been started, hence the test.
    if (m_reader)
        m_reader->Drop();
    // The print manager's master rows go with the chunk.
    if (m_mgr)
        m_mgr->ClearCache();
}

// The rows of the chunk's labels, then their customers and (when labels go
// to the slips' ship-tos) ship-tos.
bool TD070Prn::loadChunk(const QList<long> &pages, QString &errText)
{
    // The old chunk goes first, so two chunks are never held together. This also empties the print
    // manager's cache, so it has to come before the ReadAhead calls below.
    dropChunk();
    QList<long> keys;
    for (long page : pages) {
        const auto [first, last] = labelsOf(page);
        // A page may need part of a sheet's worth of keys; mid with a length of zero adds nothing.
        keys.append(m_keys.mid(first, last - first));
    }
    QStringList codes;
    QList<long> shipTos;
    // Label sheets address customers only, so ship-tos are read just for the other classes.
    // addressee tests the same choice and the same positive number, so each ship-to it looks up
    // was asked for here.
    const bool toShipTos = m_class != 'A' && m_info.iOkrskIdx == 2;
    bool ok = m_proc->ReadRowsOf(m_listMode, keys, m_rows, errText);
    for (auto it = m_rows.cbegin(); ok && it != m_rows.cend(); ++it) {
        if (!it->cRowTkskCd.isEmpty())
            codes << it->cRowTkskCd;
        if (toShipTos && it->cRowHssskEDPNo.toLong() > 0)
            shipTos << it->cRowHssskEDPNo.toLong();
    }
    // The reads are chained on ok: the first failure skips the later ones and its errText stays.
    // Ship-tos are not queried when no row names one.
    ok = ok && m_proc->ReadCustomersOf(codes, m_customers, errText)
        && (shipTos.isEmpty() || m_proc->ReadShipTosOf(shipTos, m_shipTos, errText));
    // The shipping form's items; the slips' headers and lines handed to the
    // print manager's reader for their blocks.
    if (ok && m_class == 'D' && m_listMode == 1 && m_reader) {
        // The columns come from the reader itself, so the headers read here are the ones it
        // expects back in KeepSlip.
        ok = m_proc->ReadSlipItemsOf(keys, m_reader->HeaderColumns(), 4, m_slipItems, errText)
            && m_reader->ReadLinesOf(keys, errText);
        QStringList slips;
        for (auto it = m_slipItems.begin(); ok && it != m_slipItems.end(); ++it) {
            // The header is moved out to the reader, leaving an empty one behind; m_slipItems
            // keeps only what fillForm prints itself.
            m_reader->KeepSlip(it.key(), std::exchange(it->header, {}));
            slips << QString::number(it.key());
        }
        // The staff and payers of the slips' headers and the products of their lines.
        ok = ok
            && (m_info.iDispMode != 1
                || (m_mgr->ReadAhead(19, slips, errText) && m_mgr->ReadAhead(20, slips, errText)));
    }
    // The customers of the customer blocks.
    if (ok && m_class == 'D' && m_info.iDispMode != 1)
        ok = m_mgr->ReadAhead(10, codes, errText);
    // Read under the same condition under which fillForm demands an entry in m_customerItems;
    // loosening one without the other makes the form fail as a missing customer.
    if (ok && m_class == 'D' && m_info.iOkrskIdx == 1)
        ok = m_proc->ReadCustomerItemsOf(codes, m_customerItems, errText);
    // A half-read chunk is not kept, so later lookups cannot mix it with complete data.
    if (!ok)
        dropChunk();
    return ok;
}

// Looks up the chunk's row for an index into m_keys. A key without a row means the record has gone
// since the keys were read; the message depends on whether the list showed slips or customers. The
// pointer is valid until the next dropChunk.
const TD070RowData *TD070Prn::rowAt(int index, QString &errText) const
{
    const auto it = m_rows.constFind(m_keys.at(index));
    if (it != m_rows.cend())
        return &*it;
    errText = m_listMode == 1 ? QStringLiteral("D070E_DNPY_DELETED") : QStringLiteral("D070E_TKSK_DELETED");
    return nullptr;
}

// Copies the customer of a row from the chunk, or puts the customer's code or name in errText.
bool TD070Prn::customer(const TD070RowData &row, StD070PrintData &a, QString &errText) const
{
    const auto it = m_customers.constFind(row.cRowTkskCd);
    if (it == m_customers.cend()) {
        errText = d070Missing(row, false);
        return false;
    }
    a = *it;
    return true;
}

// Loads the form by its trimmed code and maps its family to a letter. 0 stands for a form that
// cannot be loaded or has another family; startRun then leaves the page count at 0 and reports
// nothing to print.
char TD070Prn::ReportClass(const tagStREPORTINFO &r)
{
    QString error;
    const auto form = prtform::Load(r.cYoshikiCd.trimmed(), error);
    if (!form)
        return 0;
    const QString &family = form->family;
    return family == u"labelSheet" ? 'A' : family == u"tag" ? 'B' : family == u"shippingForm" ? 'D' : 0;
}

int TD070Prn::LabelsPerSheet(const tagStREPORTINFO &r)
{
    // At least 1, because startRun divides by this count.
    return ReportClass(r) == 'A' ? qMax(1, int(r.sLineCount)) : 1;
}

void TD070Prn::ownDefaults()
{
    m_info.iHssZumiMark = m_proc->ShippedMarkAllowed() ? 1 : 0;
}

bool TD070Prn::MarkShipped() const
{
    // The option alone is not enough: the list must be in slip mode and marking must be allowed at
    // the time of the call, as a saved condition can carry the option from elsewhere.
    return m_info.iHssZumiMark != 0 && m_info.iDispMode == 1 && m_proc->ShippedMarkAllowed();
}

bool TD070Prn::Start(const TD070Selection &sel, int mode, QString &errText)
{
    // The lambda holds sel by reference, so it must run before Start returns.
    return startHeld([this, &sel, mode](QString &e) { return startRun(sel, mode, e); }, errText);
}

bool TD070Prn::startRun(const TD070Selection &sel, int mode, QString &errText)
{
    // Everything left from an earlier run is cleared before the first possible failure, so a
    // refused start cannot show old pages, missing keys or filled slips.
    m_run.Clear();
    dropChunk();
    m_keys.clear();
    m_missing.clear();
    m_filled.clear();
    m_pages = 0;
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    if (!m_proc->ReadMarkedKeys(sel, m_keys, errText))
        return false;
    m_listMode = sel.mode;
    // Marked records that are no longer in the selection (deleted or changed by another user).
    {
        const QSet<long> read(m_keys.cbegin(), m_keys.cend());
        for (long key : m_proc->MarkedKeys())
            if (!read.contains(key))
                m_missing.append(key);
    }
    // Class and label count come before the page count, since lead() and the formula below use
    // them.
    m_class = ReportClass(m_report);
    m_labels = LabelsPerSheet(m_report);
    m_info.iLabelsPerSheet = m_labels;
    const int n = int(m_keys.size());
    // One page a record in same-customer mode, otherwise the labels and blank slots rounded up to
    // whole sheets. 20 labels after 3 blanks at 12 a sheet give (20 + 3 + 11) / 12 = 2 pages. No
    // keys give 0 pages even with blanks set, so an empty sheet is not printed.
    if (m_class == 'A') {
        m_pages = m_info.iSameTksk ? n : (n == 0 ? 0 : (n + lead() + m_labels - 1) / m_labels);
    } else if (m_class != 0) {
        m_pages = n;
    }
    if (m_pages <= 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    // A page an entry; a chunk the pages of kPerRead labels at most.
    const int perPage = m_class == 'A' && !m_info.iSameTksk ? m_labels : 1;
    // At least one page a chunk, even if a single sheet holds more labels than kPerRead. In
    // same-customer mode a sheet needs one row, so it counts as one.
    const long pagesPerChunk = std::max<long>(1, long(prtslips::kPerRead) / perPage);
    for (long page = 1; page <= m_pages; ++page) {
        if ((page - 1) % pagesPerChunk == 0)
            m_run.NextChunk();
        // Pages are entered empty, in ascending order; their contents are set when they are
        // requested.
        if (!m_run.Append(page, { slipprn::SlipPage {} }, errText)) {
            m_run.Clear();
            return false;
        }
    }
    // The sender's fields are filled from m_company, so it is read before the job starts.
    if (TCmpMgr::Instance()->GetCmpData(m_company) != 0) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    QStringList kinds;
    if (m_class == 'D') {
        // The shipping form prints the print manager's company, slip and customer blocks.
        if (!m_reader)
            m_reader = TPrtTableReader::SalesSlips();
        // The reader is made once and kept for later runs; loadChunk reads slip items and lines
        // only when it exists.
        m_mgr->SetSlipReader(m_reader.get());
        // These are the block numbers fillBlocks passes to PrintHeader and PrintDetail; a block
        // added there belongs here too.
        kinds = QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("19"),
            QStringLiteral("20"), QStringLiteral("10") };
    }
    m_mode = mode;
    return startJob(mode, m_pages, kinds, errText);
}

void TD070Prn::set(int part, int section, int row, int group, int item, const QString &text)
{
    m_helper->SetFieldData(prtfield::Id(part, section, row, group, item), text);
}

void TD070Prn::filled(const TD070RowData &row)
{
    // Collects the slips that were filled in, each once, in print order. Customer mode gives 0 and
    // adds nothing.
    const long slip = m_info.iDispMode == 1 ? row.cRowUrgEDPNo.toLong() : 0;
    if (slip > 0 && !m_filled.contains(slip))
        m_filled.append(slip);
}

// The postal-code digits one a field: one item with the digit number as
// group (sameItem), or item firstItem + k.
void TD070Prn::digits(int part, int firstItem, bool sameItem, const QString &postNo)
{
    // Anything but 0 to 9 is skipped and the eighth digit onwards ignored: "123-4567" fills seven
    // fields. With firstItem 80034 and sameItem false these are items 80035 to 80041, since k is
    // raised before use.
    int k = 0;
    for (const QChar c : postNo) {
        if (k == 7)
            break;
        if (c < u'0' || c > u'9')
            continue;
        ++k;
        if (sameItem)
            set(part, 1, 0, k, firstItem, QString(c));
        else
            set(part, 1, 0, 1, firstItem + k, QString(c));
    }
}

bool TD070Prn::RequestNextData(long page, QString &errText)
{
    m_helper->SetFormName(QString());
    if (page < 1 || page > m_pages) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    // Brings in the page's chunk if needed, so it must come before any row lookup.
    if (!m_run.Reach(page, errText))
        return false;
    if (m_class == 'A') {
        if (!fillSheet(page, errText))
            return false;
    } else {
        const TD070RowData *row = rowAt(int(page - 1), errText);
        if (!row)
            return false;
        // Each part of the form is filled from the same row; a part count of 0 still fills one.
        for (int part = 1; part <= qMax(1, int(m_report.sPartCount)); ++part) {
            const bool ok = m_class == 'D' ? fillForm(part, *row, errText) : fillSingle(part, *row, errText);
            if (!ok)
                return false;
        }
        // Reached only when all parts succeeded, so a record that failed is not listed as filled.
        // It uses row and must stay ahead of Drawn, which can let go of the chunk row points into.
        filled(*row);
    }
    // The chunk whose last page this was is let go.
    m_run.Drawn(page);
    return true;
}

bool TD070Prn::fillSheet(long page, QString &errText)
{
    const int lead = this->lead();
    for (int part = 1; part <= qMax(1, int(m_report.sPartCount)); ++part) {
        for (int slot = 1; slot <= m_labels; ++slot) {
            // Blank slots of a partly used first sheet.
            const bool blank = page == 1 && slot <= lead;
            // -1 marks a slot to leave empty. With 12 labels and a lead of 3, page 1 slot 4 takes
            // index 0 and page 2 slot 1 takes 12 + 1 - 1 - 3 = 9, matching labelsOf.
            int index = -1;
            if (m_info.iSameTksk)
                index = blank ? -1 : int(page - 1);
            else if (!blank)
                index = int((page - 1) * m_labels + slot - 1 - lead);
            // Indexes rise with the slot, so the first one past the keys ends the part and the
            // rest of the last sheet stays blank.
            if (index >= int(m_keys.size()))
                break;
            if (index < 0)
                continue;
            const TD070RowData *at = rowAt(index, errText);
            if (!at)
                return false;
            const TD070RowData &row = *at;
            StD070PrintData a;
            if (!customer(row, a, errText))
                return false;
            // The name is taken from the list's row, the address and the other details from the
            // customer as read for the chunk.
            StATESAKIINFO info { a.cPostNo, a.cAddress1, a.cAddress2, row.cRowTkskNm, a.cShzkNm, a.cTntshNm,
                a.cKsh };
            if (!m_mgr->PrintAteSaki(2, info, part, slot, 1, m_info.iKshFix, errText))
                return false;
            if (!m_info.iNoTkskCd)
                set(part, 2, slot, 1, kCode, a.cCd);
            set(part, 2, slot, 1, kFree1, a.cFChr1);
            set(part, 2, slot, 1, kFree2, a.cFChr2);
            // In same-customer mode every slot shows one record, so noting it at the first printed
            // and the last slot is enough; filled ignores the repeat.
            if (!m_info.iSameTksk || slot == m_labels || (page == 1 && slot == lead + 1))
                filled(row);
        }
    }
    return true;
}

bool TD070Prn::addressee(const TD070RowData &row, bool &shipTo, StD070PrintData &a, QString &errText)
{
    // A row without a ship-to falls back to its customer even when ship-tos were chosen. shipTo
    // tells the caller which one it got, and with it which name and telephone number to print.
    shipTo = m_info.iOkrskIdx == 2 && !row.cRowHssskNm.isEmpty() && row.cRowHssskEDPNo.toLong() > 0;
    if (!shipTo)
        return customer(row, a, errText);
    const auto it = m_shipTos.constFind(row.cRowHssskEDPNo.toLong());
    if (it == m_shipTos.cend()) {
        errText = d070Missing(row, true);
        return false;
    }
    a = *it;
    return true;
}

bool TD070Prn::fillSingle(int part, const TD070RowData &row, QString &errText)
{
    bool shipTo = false;
    StD070PrintData a;
    if (!addressee(row, shipTo, a, errText))
        return false;
    digits(part, 80085, true, a.cPostNo);
    // Counts the digits that digits() has placed, with the same limit of seven; the code's field
    // takes this count as its group.
    int placed = 0;
    for (const QChar c : a.cPostNo)
        placed += (c >= u'0' && c <= u'9' && placed < 7) ? 1 : 0;
    // The postal code is left empty here because its digits have their own fields, filled above.
    StATESAKIINFO info { QString(), a.cAddress1, a.cAddress2, shipTo ? row.cRowHssskNm : row.cRowTkskNm,
        a.cShzkNm, a.cTntshNm, a.cKsh };
    if (!m_mgr->PrintAteSaki(0, info, part, 0, 1, m_info.iKshFix, errText))
        return false;
    set(part, 1, 0, placed, kCode, a.cCd);
    if (m_info.iOkrnsIdx != 3) {
        digits(part, 80092, true, m_company.cPostNo);
        set(part, 1, 0, 1, 80093, m_company.cAddress1);
        set(part, 1, 0, 1, 80094, m_company.cAddress2);
        set(part, 1, 0, 1, 80095, m_info.cOkrnsNm1);
        set(part, 1, 0, 2, 80095, m_info.cOkrnsNm2);
    }
    set(part, 1, 0, 1, kFree1, a.cFChr1);
    set(part, 1, 0, 1, kFree2, a.cFChr2);
    return true;
}

namespace
{
// Pieces of at most `bytes` CP932 bytes, never inside a character: each
// piece starts right after the bytes the one before took.
QStringList d070Pieces(const QString &text, int bytes, int count)
{
    // The result has exactly count entries, so callers may index it without a test; short text
    // gives empty ones. The last piece takes all that remains, uncut: 100 single-byte characters
    // in three pieces of 30 give 30, 30 and 40.
    QStringList out;
    QString rest = text;
    for (int i = 0; i < count; ++i) {
        const QString piece = i == count - 1 ? rest : cp932::cut(rest, bytes);
        out << piece;
        rest = rest.mid(piece.size());
    }
    return out;
}
} // namespace

bool TD070Prn::fillForm(int part, const TD070RowData &row, QString &errText)
{
    bool shipTo = false;
    StD070PrintData a;
    if (!addressee(row, shipTo, a, errText))
        return false;
    const bool slips = m_info.iDispMode == 1;
    // The slip's items as its chunk read them (none: the slip is gone).
    const auto read = m_slipItems.constFind(row.cRowUrgEDPNo.toLong());
    // Stands in for the items in customer mode or when the slip was not read, so the code below
    // needs no null test. It must outlive items, which may refer to it.
    const TD070SlipItems none;
    const TD070SlipItems &items = slips && read != m_slipItems.cend() ? *read : none;
    const auto one
        = [&](int item, const QString &text, int group = 1) { set(part, 1, 0, group, item, text); };
    if (!fillBlocks(part, row, errText))
        return false;
    one(80447, a.cKsh);
    if (slips) {
        // The slip's fixed-kind line (送料): with separators, and as read.
        one(80571, TPrtMgr::EditComma(items.shipping, 80571));
        one(80571, items.shipping, 2);
    }
    digits(part, 80034, false, a.cPostNo);
    one(80042, a.cAddress1);
    one(80042, a.cAddress2, 2);
    const QStringList address = d070Pieces(a.cAddress1 + a.cAddress2, 30, 3);
    for (int g = 0; g < 3; ++g)
        one(80043, address.at(g), g + 1);
    const QStringList name = d070Pieces(shipTo ? row.cRowHssskNm : row.cRowTkskNm, 40, 2);
    one(80045, name.at(0));
    one(80045, name.at(1), 2);
    // The choice between the two telephone numbers applies to customers; a ship-to prints its
    // first.
    one(80047, shipTo || m_info.iTkskTelIdx == 1 ? a.cTelNo1 : a.cTelNo2);
    one(80048, a.cShzkNm);
    one(80049, a.cTntshNm);
    // The sender: the own company, or the customer sending to its ship-to.
    if (m_info.iOkrnsIdx != 3) {
        // A customer is the sender only when the goods go to a ship-to. With the customer itself
        // as addressee, choice 2 prints the own company instead.
        const bool customerSends = m_info.iOkrnsIdx == 2 && shipTo;
        StD070PrintData c;
        if (customerSends && !customer(row, c, errText))
            return false;
        const QString post = customerSends ? c.cPostNo : m_company.cPostNo;
        const QString a1 = customerSends ? c.cAddress1 : m_company.cAddress1;
        const QString a2 = customerSends ? c.cAddress2 : m_company.cAddress2;
        int k = 0;
        // Unlike digits(), this starts at the item itself: the seven digits go to 80050 to 80056,
        // just before the address at 80057.
        for (const QChar ch : post)
            if (ch >= u'0' && ch <= u'9' && k < 7)
                one(80050 + k++, QString(ch));
        one(80057, a1);
        one(80057, a2, 2);
        const QStringList lines = d070Pieces(a1 + a2, 30, 3);
        for (int g = 0; g < 3; ++g)
            one(80058, lines.at(g), g + 1);
        const QStringList sender = customerSends ? d070Pieces(row.cRowTkskNm, 40, 2)
                                                 : QStringList { m_info.cOkrnsNm1, m_info.cOkrnsNm2 };
        one(80060, sender.at(0));
        one(80060, sender.at(1), 2);
        one(80062, customerSends ? (m_info.iTkskTelIdx == 1 ? c.cTelNo1 : c.cTelNo2) : m_company.cTelNo);
        one(80063, customerSends ? c.cTntshNm : row.cRowTntshNm);
    }
    one(80064, a.cChktnCd);
    // Fragile and perishable marks.
    const struct {
        int item, lines;
        int16_t choice;
    } marks[] = { { 80066, items.fragile, m_info.iWrmnIdx }, { 80067, items.perishable, m_info.iNmmnIdx } };
    for (const auto &m : marks) {
        // Choice 2 marks every form, choice 3 only a slip with at least one such line; otherwise
        // the field is set to empty text.
        const bool on = m.choice == 2 || (m.choice == 3 && m.lines > 0);
        one(m.item, on ? QStringLiteral("○") : QString());
    }
    // Choice 1 takes the row's planned date, 2 the date entered by the operator; any other gives 0
    // and the date fields are not set.
    const long date = m_info.iHssDayIdx == 1 ? row.cRowHssYoteiDay.toLong()
        : m_info.iHssDayIdx == 2             ? long(m_info.iNiniHssDay)
                                             : 0;
    if (date > 0) {
        // The date is a number in year, month, day order: 20240315 gives 2024, then 315 / 100 = 3,
        // then 15. The year is replaced by the Japanese one only when the company uses that
        // calendar and the conversion succeeds.
        QString year = QString::number(date / 10000);
        QString era;
        if (m_company.iWarekiFlg == 1 && TDateHpr().ConvWareki(era, QString::number(date), 0))
            year = era.section(u'/', 0, 0);
        one(80068, year);
        one(80069, QString::number(date % 10000 / 100));
        one(80070, QString::number(date % 100));
    }
    // The addressee is the customer: the accounts it pays to and its own items.
    const auto own = m_customerItems.constFind(row.cRowTkskCd);
    // Checked before own is used in the two blocks below. A row that fell back from a ship-to to
    // its customer does not get here, as iOkrskIdx is still 2, and prints neither accounts nor own
    // items.
    if (m_info.iOkrskIdx == 1 && own == m_customerItems.cend()) {
        errText = d070Missing(row, false);
        return false;
    }
    if (m_info.iOkrskIdx == 1) {
        for (int i = 0; i < 4; ++i)
            one(80079 + i, own->accounts.at(i));
    }
    if (slips) {
        for (int n = 0; n < items.products.size(); ++n) {
            // Product n takes items 80071 + 2n and 80072 + 2n. The fourth ends at 80078, right
            // before the accounts at 80079; a fifth would overwrite them.
            one(80071 + 2 * n, items.products.at(n).first);
            one(80072 + 2 * n, TPrtMgr::EditComma(items.products.at(n).second));
        }
        // A slip that was not read leaves its number and total unset rather than printing blanks
        // or zeros.
        if (read != m_slipItems.cend()) {
            one(80083, items.number);
            one(80084, TPrtMgr::EditComma(items.total));
        }
    }
    if (m_info.iOkrskIdx == 1) {
        for (int i = 0; i < 10; ++i)
            one(13041 + i, own->texts.at(i));
        for (int i = 0; i < 5; ++i)
            one(13051 + i, TPrtMgr::EditComma(own->numbers.at(i), 13051 + i));
    }
    return true;
}

// The print manager's blocks of a shipping form: the own company; in slip
// mode the slip's header and its lines (one detail row a line, until the
// slip has no next line), in customer mode the customer.
bool TD070Prn::fillBlocks(int part, const TD070RowData &row, QString &errText)
{
    // Builds a block's list of group numbers, padded with "0" entries to the length wanted.
    const auto list = [](std::initializer_list<const char *> groups, int zeros) {
        QStringList l;
        for (const char *g : groups)
            l << QLatin1String(g);
        for (int i = 0; i < zeros; ++i)
            l << QStringLiteral("0");
        return l;
    };
    // Static because the print manager gets their addresses; they are built once and do not
    // change.
    static const QStringList kCompany = list({ "51" }, 0);
    static const QStringList kHeader
        = list({ "53", "54", "0", "0", "0", "0", "0", "0", "56", "55", "52" }, 5);
    static const QStringList kLine = list({ "51", "0", "52" }, 17);
    static const QStringList kCustomer = list({ "54", "52" }, 5);
    if (!m_mgr->PrintHeader(1, QString(), QString(), 0, part, &kCompany, errText))
        return false;
    if (m_info.iDispMode != 1) {
        if (m_mgr->PrintHeader(10, row.cRowTkskCd, QString(), 0, part, &kCustomer, errText))
            return true;
        // The print manager's own message wins; only a failure without one is reported as a
        // missing customer.
        if (errText.isEmpty())
            errText = d070Missing(row, false);
        return false;
    }
    const QString slip = row.cRowUrgEDPNo;
    if (!m_mgr->PrintHeader(19, slip, QString(), 0, part, &kHeader, errText))
        return false;
    // Row k is printed before LineOf is asked about it, so even a slip without lines gets one
    // detail call. 99 caps the loop.
    for (int k = 1; k <= 99; ++k) {
        if (!m_mgr->PrintDetail(20, slip, QString::number(k), k, part, &kLine, errText))
            return false;
        if (!m_mgr->LineOf(slip.toLong(), k))
            break;
    }
    return true;
}
