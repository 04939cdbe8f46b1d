/*
 * Prints sales slips: keeps the print conditions, cuts the chosen slips into pages and fills a
 * page's fields when it is asked for. StartRun has MakePageList read the headers, cut the pages
 * into m_run and keep the first chunk, then starts the job. RequestNextData calls SetPageData,
 * which has m_run reach the page's chunk, loading it through loadChunk, and writes header, lines
 * and footer part by part. m_headers, m_lines and the slip reader's values describe the same slips
 * and are dropped together, while m_masters caches looked-up texts for a run.
 */
#include "daily/D040/D040prn.h"

#include "daily/D040/D040prnutil.h"
#include "daily/SlipPrnPages.h"
#include "daily/SlipPrnTax.h"

#include "base/CDecimal.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TFurikomiSetting.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"
#include "base/Cp932.h"
#include "platform/managers/TDateHpr.h"
#include "daily/DailyLog.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <exception>
#include <iterator>

using namespace d040prn;

namespace
{
QByteArray packJkn(const StD040PrntJkn &rec, int32_t reportNo, long &version)
{
    // Conditions are stamped as version 1, but unpackJkn is given no version, so it cannot tell an
    // older blob layout from this one by that number.
    version = 1;
    return d040jkn::Pack(rec, reportNo);
}

bool unpackJkn(const QByteArray &blob, StD040PrntJkn &rec, int32_t &reportNo, QString &errText)
{
    QString reason;
    // The detailed reason from Unpack stays local; the caller gets one fixed message id whatever
    // part of the blob could not be read.
    if (d040jkn::Unpack(blob, rec, reportNo, reason))
        return true;
    errText = QStringLiteral("D040E_JKN_BROKEN");
    return false;
}
} // namespace

TD040Prn::TD040Prn(TD040Proc *proc, HWND window)
    : TSlipJknPrn(proc, QStringLiteral("D040"), { packJkn, unpackJkn }, TPrtTableReader::SalesSlips())
    , m_sales(proc)
    , m_window(window)
    , m_dateHpr(std::make_unique<TDateHpr>())
{
    // The columns the form layouts use are handed to the logic object here, so that later header
    // and line reads bring their values along. readRunSlips and readLinesOf pass those values on
    // to the slip reader.
    if (m_sales) {
        m_sales->PrnDnpyExtra().columns = SlipReader()->HeaderColumns(QStringLiteral("UD"));
        m_sales->PrnMeisaiExtra().columns = SlipReader()->LineColumns();
    }
    // m_run decides when a chunk of slips is needed or finished; these callbacks do the reading
    // and dropping. They capture this, so m_run must not call them once this object is gone.
    m_run.SetReader([this](const QList<long> &slips, QString &errText) { return loadChunk(slips, errText); },
        [this] { dropChunk(); });
    m_run.SetAfterLast([this] { EndReads(); });
}

TD040Prn::~TD040Prn() = default;

// ---------------------------------------------------------------------------
// Conditions

QString TD040Prn::JknFunction() const
{
    return m_sales ? m_sales->PrintFunction() : QStringLiteral("D040");
}

QString TD040Prn::readLastName(QString &errText)
{
    // Without a logic object there is no saved condition to start from.
    if (!m_sales)
        return QString();
    return TSlipJknPrn::readLastName(errText);
}

void TD040Prn::ownDefaults()
{
    StD040PrntJkn &j = m_info;
    for (uint8_t *flag : { &j.jshInfo, &j.dnpyNo, &j.shhnCd, &j.tnkZero, &j.taxZero, &j.nhnshKngk,
             &j.skyRyoshusho, &j.ryoshuHikae, &j.hssZumiMark, &j.shosaiFlag, &j.postNo, &j.telNo, &j.tntshNm,
             &j.address, &j.faxNo, &j.furikomiFlag, &j.jshKoyu, &j.prtKngk, &j.prtDnpyNo, &j.prtDate,
             &j.prtTsushin, &j.prtShrKigen })
        *flag = 1;
    j.bikouIndex = 1;
    j.sryHsIndex = 1;
    j.skyDayIndex = 1;
    j.tkyIndex = 1;
    j.shrKigenIndex = 0;
    j.mtKshIndex = 0;
    j.shrKigenDay = 99999999;
    // cmp is used down to the end of this method. If the read fails, the fields of a default StCMP
    // feed the settings below and the method still goes on.
    StCMP cmp;
    if (m_sales && !m_sales->GetCmpData(cmp))
        qCWarning(lcDaily) << "D040 print: own-company data not read";
    // A batch run marks its slips shipped by default only where the company marks them.
    if (m_sales && m_sales->PrintFunction() != u"D040")
        j.hssZumiMark = cmp.iHssZumiMarkKb == 1 ? 1 : 0;
    if (m_sales) {
        QString err;
        long edp = 0;
        (void)m_sales->ReadJshKouza(0, edp, err);
        // The calls with 0 before and after frame the real read with 1. edp is zeroed again so
        // that nothing the framing call left there can pass for an account number.
        edp = 0;
        // Having no own account is a normal case: it ends with the Eof text and is not logged,
        // unlike other errors.
        if (m_sales->ReadJshKouza(1, edp, err).isEmpty() && !err.isEmpty() && !(err == Eof()))
            qCWarning(lcDaily) << "D040 print: own account not read:" << err;
        j.jshKouzaEDPNo = int32_t(edp);
        (void)m_sales->ReadJshKouza(0, edp, err);
    }
    // The user's own print setting of the payment form (slot 38).
    QByteArray block(165, '\0');
    // The block starts as zero bytes, so with nothing saved the payer choice below comes out as 0
    // and the texts come out empty.
    if (m_sales)
        (void)m_sales->LoadPrnSetting(block); // none saved yet: the defaults below
    // Reads one fixed-width text of the block. It ends at the first zero byte, or at width - 1 if
    // there is none, since the last byte of a field belongs to the terminator: text(0, 7) gives at
    // most 6 bytes.
    const auto text = [&](int offset, int width) {
        QByteArray b = block.mid(offset, width);
        const qsizetype nul = b.indexOf('\0');
        if (nul >= 0)
            b.truncate(nul);
        return cp932::cut(cp932::decode(b), width - 1);
    };
    int32_t choice = 0;
    memcpy(&choice, block.constData() + 44, 4);
    // Only the low 16 bits of the stored number hold the choice, so a stored 0x00010003 gives 3.
    j.kanyushaIndex = int16_t(choice & 0xFFFF);
    // Choices run from 1 to 3. Anything else, including the 0 of an unsaved block, falls back to 1
    // with the company's own names, cut to 40 and 20 bytes. Choice 3 is free text, so the saved
    // names also go into the free fields.
    if (j.kanyushaIndex < 1 || j.kanyushaIndex > 3) {
        j.kanyushaIndex = 1;
        j.kanyushaNm1Sel = cp932::cut(j.jshNm1, 40);
        j.kanyushaNm2Sel = cp932::cut(j.jshNm2, 20);
    } else {
        j.kanyushaNm1Sel = text(48, 41);
        j.kanyushaNm2Sel = text(89, 21);
        if (j.kanyushaIndex == 3) {
            j.kanyushaNm1Free = j.kanyushaNm1Sel;
            j.kanyushaNm2Free = j.kanyushaNm2Sel;
        }
    }
    j.todofuken = text(0, 7);
    j.kouzaNo1 = text(7, 6);
    j.kouzaNo2 = text(13, 2);
    j.kouzaNo3 = text(15, 8);
    j.shiseiNo1 = text(23, 3);
    j.shiseiNo2 = text(28, 7);
    // The company's payment-slip settings.
    j.kaishaCd = cp932::cut(cmp.cJshInfoNChr2.trimmed(), 5);
    j.printerMaker = cp932::cut(cmp.cJshInfoNChr4.trimmed(), 40);
    j.printerModel = cp932::cut(cmp.cJshInfoNChr5.trimmed(), 40);
    j.dataId = cp932::cut(cmp.cJshInfoNChr8.trimmed(), 2);
    const long threshold = long(cmp.mJshInfoNMny1.integerPart()) * cmp.mJshInfoNMny1.sign();
    // A company threshold of 0 counts as not set and becomes 31500; other amounts are taken over
    // with their sign.
    j.inshiKijun = int32_t(threshold == 0 ? 31500 : threshold);
    int width = 16, adj = 0;
    TFurikomiCode::UnpackModule(cmp.iJshInfoNInt6, width, adj);
    j.moduleWidth = width;
    j.moduleAdj = adj;
    // Three texts share one company field at fixed byte positions: 20, 6 and 20 bytes. It is cut
    // in its encoded form because a Japanese character takes two bytes there, and padded to 46 so
    // that a short text still yields all three slices.
    const QByteArray printer = cp932::encode(cmp.cJshInfoNChr7).leftJustified(46, ' ');
    j.kaizoudo = cp932::decode(cp932::cutBytes(printer.left(20), 20));
    j.kyushi = cp932::decode(cp932::cutBytes(printer.mid(20, 6), 6));
    j.toner = cp932::decode(cp932::cutBytes(printer.mid(26, 20), 20));
}

void TD040Prn::afterLoad()
{
    // The payment-slip settings the condition leaves empty come from the company.
    StCMP cmp;
    if (!m_sales || !m_sales->GetCmpData(cmp))
        return;
    // Only empty fields are filled, so a value saved with the condition wins over the company's.
    // If the company data cannot be read, the loaded condition stays as it is.
    if (m_info.kaishaCd.isEmpty())
        m_info.kaishaCd = cp932::cut(cmp.cJshInfoNChr2.trimmed(), 5);
    if (m_info.printerMaker.isEmpty())
        m_info.printerMaker = cp932::cut(cmp.cJshInfoNChr4.trimmed(), 40);
    if (m_info.printerModel.isEmpty())
        m_info.printerModel = cp932::cut(cmp.cJshInfoNChr5.trimmed(), 40);
    if (m_info.dataId.isEmpty())
        m_info.dataId = cp932::cut(cmp.cJshInfoNChr8.trimmed(), 2);
}

// ---------------------------------------------------------------------------
// Run

bool TD040Prn::InitPrtMgr(TPrtHelper *helper, QString &errText)
{
    if (!TSlipJknPrn::InitPrtMgr(helper, errText))
        return false;
    // The overflow counters belong to one run, so they restart only after the base class has set
    // up the print manager.
    m_overflow6 = 0;
    m_overflow30 = 0;
    return true;
}

void TD040Prn::ClearCache()
{
    TSlipJknPrn::ClearCache();
    clearRunCache();
}

void TD040Prn::clearRunCache()
{
    // Emptying m_masters here limits cached texts to one run: MakePageList calls this first, so a
    // master changed between two runs is read anew.
    m_run.Release();
    dropChunk();
    m_masters.clear();
}

void TD040Prn::dropChunk()
{
    // These three stores go together. If one were kept, lines or print values of an earlier chunk
    // could be matched with headers of the next.
    m_headers.clear();
    m_lines.clear();
    if (SlipReader())
        SlipReader()->Drop();
}

bool TD040Prn::loadChunk(const QList<long> &slips, QString &errText)
{
    dropChunk();
    // Headers come first, and lines only for forms that use them. The preceding drop means a
    // failed load leaves no slips of the previous chunk behind.
    return readRunSlips(slips, m_headers, errText) && (!readsLines() || readLinesOf(slips, m_lines, true, errText));
}

qsizetype TD040Prn::HeldSlips() const
{
    // Slips are counted by number over both maps, because slipLines can add the lines of a slip
    // whose header is not held. The slip reader keeps its own store, so the larger of the two
    // counts is returned.
    QSet<long> held;
    for (auto it = m_headers.constBegin(); it != m_headers.constEnd(); ++it)
        held.insert(it.key());
    for (auto it = m_lines.constBegin(); it != m_lines.constEnd(); ++it)
        held.insert(it.key());
    return std::max(qsizetype(held.size()), SlipReader() ? SlipReader()->Held() : 0);
}

QString TD040Prn::master(char table, long key, short column)
{
    // The key joins table, row and column, so column 11 of customer 12 is "T12:11".
    // writeDetailLine puts its own entries in the same map under the letters X and P, so a new
    // table here must not use those.
    const QString id = QString::asprintf("%c%ld:%d", table, key, int(column));
    const auto hit = m_masters.constFind(id);
    if (hit != m_masters.constEnd())
        return *hit;
    QString v, err;
    const QString k = QString::number(key);
    bool ok = true;
    switch (table) {
    case 'T':
        ok = m_sales->ReadTksk(0, k, column, v, err);
        break;
    case 'H':
        ok = m_sales->ReadHsssk(0, k, column, v, err);
        break;
    case 'N':
        ok = m_sales->ReadTntsh(0, k, column, v, err);
        break;
    case 'S':
        ok = m_sales->ReadShhn(0, k, column, v, err);
        break;
    default:
        break;
    }
    // A master row that is gone prints empty; a failed read is logged.
    if (!ok && !err.isEmpty())
        qCWarning(lcDaily) << "D040 print: master" << table << "not read:" << err;
    // The result is cached even after a failed read, so the failure is logged once and the row is
    // not asked for again until clearRunCache.
    m_masters.insert(id, v);
    return v;
}

const QList<StPrnUrgDnpyMsInfo> *TD040Prn::slipLines(long edp, QString &errText)
{
    // The chunk of the page holds its slips' lines; another slip's are read and held with it.
    if (!readLinesOf({ edp }, m_lines, true, errText))
        return nullptr;
    // The pointer leads into m_lines. It goes stale when dropChunk runs or another slip's lines
    // are inserted, so use it before asking for a different slip.
    return &m_lines[edp]; // an entry of no slip (0) has none
}

bool TD040Prn::readsLines() const
{
    // A form without lines that prints a page a slip takes none.
    return !(isPayOnly() && isOnePagePerSlip());
}

bool TD040Prn::readLinesOf(
    const QList<long> &slips, QHash<long, QList<StPrnUrgDnpyMsInfo>> &into, bool keep, QString &errText)
{
    // Slips already in the map are left out, which makes repeated calls for the same slip cheap
    // and keeps their lines from being added twice.
    const QList<long> wanted = prtslips::Unread(slips, [&into](long edp) { return into.contains(edp); });
    for (const QList<long> &chunk : prtslips::Chunks(wanted)) {
        const QString sql = m_sales->MakePrnSql(1, chunk);
        // One query returns the lines of a whole chunk, so they are gathered by slip number first.
        // They reach the caller's map only when the chunk has been read to its end; an error
        // leaves none of that chunk's slips there.
        QHash<long, QList<StPrnUrgDnpyMsInfo>> lines;
        QHash<long, QList<QStringList>> printRows;
        QString err;
        (void)m_sales->ReadPrnMeisai(QStringLiteral("0"), nullptr, err, true);
        for (;;) {
            StPrnUrgDnpyMsInfo m;
            QString le;
            if (!m_sales->ReadPrnMeisai(sql, &m, le, false)) {
                // Eof is the normal end of the list; any other text is a real failure and goes to
                // the caller.
                if (!(le == Eof())) {
                    errText = le;
                    return false;
                }
                break;
            }
            lines[m.iUrgEDPNo].append(m);
            // The print values are appended in step with the lines, so position n in one list
            // belongs to position n in the other.
            if (keep)
                printRows[m.iUrgEDPNo].append(m_sales->PrnMeisaiExtra().values);
        }
        (void)m_sales->ReadPrnMeisai(QStringLiteral("0"), nullptr, err, true);
        for (const long edp : chunk) {
            if (keep)
                SlipReader()->KeepLines(edp, printRows.value(edp));
            // A slip without lines is stored with an empty list. Without that entry it would count
            // as unread and be queried again at every call.
            into.insert(edp, lines.value(edp));
        }
    }
    return true;
}

bool TD040Prn::StartRun(int mode, QString &errText)
{
    if (!m_helper || !m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    m_filledSet.clear();
    // A negative result means errText is already set; zero means that nothing matched and gets its
    // own message.
    const short entries = MakePageList(errText);
    if (entries < 0)
        return false;
    if (entries == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    long sheets = entries;
    if (IsTwoUp()) {
        const int parts = std::max<int>(1, m_report.sPartCount);
        // Rounds up so that an odd last slip still gets a sheet: 5 entries on forms of 2 parts
        // make (5 + 2 - 1) / 2 = 3 sheets. m_pageCount still counts entries.
        sheets = (entries + parts - 1) / parts;
    }
    m_pageCount = entries;
    if (mode == 3) {
        // The split needs the finished page list, since SetSplitPages works from m_run.Slips(), so
        // it cannot move ahead of MakePageList.
        if (m_split && !SetSplitPages(errText))
            return false;
        m_helper->SetSplitPdf(m_split ? 1 : 0);
    }
    return startJob(mode, sheets,
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("19"), QStringLiteral("20") }, errText);
}

bool TD040Prn::RequestNextData(long page, QString &errText)
{
    if (m_helper)
        m_helper->SetFormName(QString());
    if (!SetPageData(page, errText))
        return false;
    // The slips of the page's parts, for the issued flags of a batch run;
    // a chunk whose last page this was is let go.
    for (short p = 1; p <= std::max<short>(1, m_report.sPartCount); ++p) {
        // Reached only when the whole page was filled, so a failed page adds no slip. On a two-up
        // form the last sheet may lack an entry: with 5 entries, page 3 part 2 asks for entry 6
        // and gets null.
        const long entry = SheetEntry(page, p);
        const slipprn::PageRun::Entry *e = m_run.At(entry);
        if (e && e->slip != 0)
            m_filledSet.insert(e->slip);
    }
    for (short p = 1; p <= std::max<short>(1, m_report.sPartCount); ++p)
        m_run.Drawn(SheetEntry(page, p));
    return true;
}

// In run order, whatever order a preview asked for them in.
QList<long> TD040Prn::FilledSlips() const
{
    QList<long> slips;
    QSet<long> seen;
    // A slip can appear here more than once, for instance when it has several pages; seen keeps
    // its first place only.
    for (const long slip : m_run.Slips())
        if (m_filledSet.contains(slip) && !seen.contains(slip)) {
            seen.insert(slip);
            slips.append(slip);
        }
    return slips;
}

bool TD040Prn::MarkShipped() const
{
    StCMP cmp;
    // Both the print condition and the company setting must ask for the mark. The company data is
    // read at each call, so a change there counts at once.
    return m_info.hssZumiMark == 1 && m_sales && m_sales->GetCmpData(cmp) && cmp.iHssZumiMarkKb == 1;
}

bool TD040Prn::CountUpFurikomiPrint(QString &errText)
{
    // Only forms with a barcode payment part are counted; for the others there is nothing to do
    // and that is a success.
    if (Layout().slip.payment != u"barcode")
        return true;
    // CountUpPrint is called in three phases: 0 before the slips, 1 for a slip and 2 after them.
    // Phase 2 also follows a failed slip, so a started count is always ended; after a failed phase
    // 0 nothing more is called.
    if (!m_sales->CountUpPrint(0, 0, errText))
        return false;
    // Once per printed slip, whatever number of pages it took.
    bool ok = true;
    QSet<int32_t> done;
    for (const long slip : m_run.Slips()) {
        // Slip number 0 stands for an entry without a slip and is never counted.
        if (slip == 0 || done.contains(int32_t(slip)))
            continue;
        done.insert(int32_t(slip));
        if (!m_sales->CountUpPrint(1, slip, errText)) {
            ok = false;
            break;
        }
    }
    (void)m_sales->CountUpPrint(2, 0, errText);
    return ok;
}

bool TD040Prn::MakeSplitList(QString &errText)
{
    m_splitList.clear();
    for (const QList<long> &chunk : prtslips::Chunks(m_runSlips)) {
        QHash<long, StPrnUrgDnpyInfo> headers;
        // Passing false for keep leaves the slip reader alone, so listing the split files does not
        // add to the slips held for the pages.
        if (!readRunSlips(chunk, headers, errText, false))
            return false;
        for (const long edp : chunk) {
            const auto h = headers.constFind(edp);
            if (h != headers.constEnd()) // a slip that is gone gets no file
                addSplitEntry(h->iUrgEDPNo, h->cUrgDnpyNo, h->cTkskNm);
        }
    }
    if (!m_runSlips.isEmpty())
        return true;
    // Same choice as in MakePageList: the current slip alone if the condition asks for it and one
    // is known, otherwise "0", which leaves the selection to the condition. The two must agree, or
    // the files would not match the pages.
    const QString edp
        = (m_info.genzaiGamen == 1 && m_curDnpy != -1) ? QString::number(m_curDnpy) : QStringLiteral("0");
    const QString sql = m_sales->MakePrnSql(0, edp, QStringLiteral("0"), QStringLiteral("0"));
    StPrnDnpyKey key;
    (void)m_sales->ReadPrnDnpyList(QStringLiteral("0"), key, true, errText);
    for (;;) {
        QString err;
        if (!m_sales->ReadPrnDnpyList(sql, key, false, err)) {
            if (!(err == Eof())) {
                // A list broken off by an error is emptied, so that no partial list is used for
                // the split.
                m_splitList.clear();
                errText = err;
                return false;
            }
            break;
        }
        addSplitEntry(key.iUrgEDPNo, key.cUrgDnpyNo, key.cTkskNm);
    }
    return true;
}

bool TD040Prn::SetSplitPages(QString &errText)
{
    if (IsTwoUp()) {
        // Two slips share a sheet: a file per slip cannot be cut from them.
        errText = QStringLiteral("D040E_PDF_SPLIT_TWOUP");
        return false;
    }
    return splitPdfPages(m_run.Slips(), errText);
}

// ---------------------------------------------------------------------------
// Form families and pages

short TD040Prn::LayoutKind(const prtform::Form &form, short part)
{
    // The position in this array is the kind number that callers test: "delivery" is 3, which
    // writeDetailLine compares with, so the order must not change. A part without a kind name uses
    // its part number instead, and an unknown name gives 5.
    static const char *const kinds[] = { "copy", "bill", "receipt", "delivery", "goods" };
    const QString kind = form.partKind(part);
    if (kind.isEmpty())
        return part;
    for (short k = 0; k < short(std::size(kinds)); ++k)
        if (kind == QLatin1String(kinds[k]))
            return k;
    return 5;
}

short TD040Prn::GetLayoutKind(short part) const
{
    return LayoutKind(Layout(), part);
}

const prtform::Form &TD040Prn::Layout() const
{
    return m_layout.Get(formCode());
}

// Decides, with isUnified, how writeDetailLine treats a line. A form has one style, so at most one
// of the two holds; for other styles that method writes nothing.
bool TD040Prn::isDelivery() const
{
    const QString &style = Layout().slip.style;
    return style == u"A" || style == u"B" || style == u"C" || style == u"D";
}

bool TD040Prn::isUnified() const
{
    return Layout().slip.style == u"unified";
}

bool TD040Prn::isPayOnly() const
{
    return !Layout().slip.details;
}

bool TD040Prn::isOnePagePerSlip() const
{
    return Layout().slip.onePagePerSlip;
}

bool TD040Prn::isPayPart(short part) const
{
    return Layout().partKind(part) == u"pay";
}

// Depends on the condition as well as on the form: some forms share a sheet only while ryoshuHikae
// is 0. Page numbers from SheetEntry therefore change if that flag changes after the page list was
// made.
bool TD040Prn::IsTwoUp() const
{
    using C = prtform::SlipLayout::Consecutive;
    const C c = Layout().slip.consecutive;
    return c == C::Always || (c == C::WithoutStub && m_info.ryoshuHikae == 0);
}

int TD040Prn::SheetEntry(long page, short part) const
{
    if (!IsTwoUp())
        return int(page);
    const int parts = std::max<int>(1, m_report.sPartCount);
    // Pages and parts count from 1: with 2 parts, page 3 holds entries 5 and 6. On forms that are
    // not two-up the parts of a page all show the same entry.
    return int((page - 1) * parts + part);
}

slipprn::PageRule TD040Prn::pageRule() const
{
    // The unified slip prints no tax lines of its own: the tax line below
    // the last line stands for them.
    slipprn::PageRule rule;
    rule.linesPerPage = m_report.sLineCount;
    rule.onePagePerSlip = isOnePagePerSlip();
    rule.taxLine = true;
    rule.taxNeedsTaxedLine = true;
    // A tax line may get a page of its own only where SetPageData would print one, that is on the
    // unified slip with znkTaxMeisai set.
    rule.taxOwnPage = isUnified() && m_info.znkTaxMeisai;
    // Kind 8 lines are skipped here and again in SetPageData. Both places must agree, or the cut
    // would count rows that are not printed.
    if (isUnified())
        rule.skipKinds = { 8 };
    return rule;
}

bool TD040Prn::appendSlipPages(
    const StPrnUrgDnpyInfo &h, const QHash<long, QList<StPrnUrgDnpyMsInfo>> &read, QString &errText)
{
    const slipprn::PageRule rule = pageRule();
    QList<slipprn::PageLine> lines;
    // A form with one page a slip passes no lines at all, because readsLines may have kept them
    // from being read; the line count of the header goes along in either case.
    if (!rule.onePagePerSlip)
        for (const StPrnUrgDnpyMsInfo &m : read.value(h.iUrgEDPNo))
            lines.append({ m.iUrgMsNo, m.iUrgMsKb, m.iTaxKb == 1 });
    return m_run.Append(h.iUrgEDPNo, slipprn::SlipPages(lines, h.iMsGyouSu, rule), errText);
}

// Reads the headers of the given slips with one query. A slip that no longer exists is no error:
// it is simply missing from headers, and callers have to check for that. With keep set, the print
// values go to the slip reader too.
bool TD040Prn::readRunSlips(
    const QList<long> &slips, QHash<long, StPrnUrgDnpyInfo> &headers, QString &errText, bool keep)
{
    headers.clear();
    const QString sql = m_sales->MakePrnSql(0, slips);
    QString err;
    (void)m_sales->ReadPrnDnpy(QStringLiteral("0"), nullptr, err, true);
    bool ok = true;
    for (;;) {
        StPrnUrgDnpyInfo h;
        err.clear();
        if (!m_sales->ReadPrnDnpy(sql, &h, err, false)) {
            ok = err == Eof();
            break;
        }
        if (keep)
            SlipReader()->KeepSlip(h.iUrgEDPNo, m_sales->PrnDnpyExtra().values);
        headers.insert(h.iUrgEDPNo, h);
    }
    (void)m_sales->ReadPrnDnpy(QStringLiteral("0"), nullptr, errText, true);
    // Set only after the closing call, which is handed errText as well. Success always leaves it
    // empty, so earlier text does not survive this method.
    errText = ok ? QString() : err;
    return ok;
}

bool TD040Prn::appendChunk(
    const QList<long> &slips, QHash<long, StPrnUrgDnpyInfo> &headers, bool first, QString &errText)
{
    // The first chunk's slips are held for the first pages; a later
    // chunk's lines serve its pages' cut only.
    QHash<long, QList<StPrnUrgDnpyMsInfo>> passing;
    QHash<long, QList<StPrnUrgDnpyMsInfo>> &lines = first ? m_lines : passing;
    QList<long> present;
    // Lines are asked for only where a header was found, so deleted slips cost no read.
    for (const long edp : slips)
        if (headers.contains(edp))
            present << edp;
    if (readsLines() && !readLinesOf(present, lines, first, errText))
        return false;
    // Comes before the slips are appended, so that their pages are counted to this chunk and m_run
    // can later load the right slips for them.
    m_run.NextChunk();
    for (const long edp : slips) {
        const auto h = headers.constFind(edp);
        if (h == headers.constEnd())
            continue;
        if (!appendSlipPages(*h, lines, errText))
            return false;
    }
    if (!first)
        return true;
    if (m_run.Chunks() == 0) {
        dropChunk(); // no pages: the pages' first chunk is read when it is reached
        return true;
    }
    // Moving the headers completes the first chunk: its lines went straight into m_lines above.
    // Hold(0) then tells m_run that this chunk is in memory. The caller's map must not be used
    // afterwards.
    m_headers = std::move(headers);
    m_run.Hold(0);
    return true;
}

// Builds the page list for either named slips or the condition's selection. Returns the number of
// entries, 0 if there are none, or -1 with errText set; the failure paths also clear what was read
// so far.
short TD040Prn::MakePageList(QString &errText)
{
    m_run.Clear();
    m_pageCount = 0;
    m_missing.clear();
    clearRunCache();
    const slipprn::PageRule rule = pageRule();
    // Every header is read once: those of the first chunk kept for its
    // pages, of the others the line count the page cut needs. A run past
    // the pages it can number is refused by the headers, before any line
    // is read.
    QList<long> keys;
    QHash<long, StPrnUrgDnpyInfo> firstHeaders;
    QHash<long, int> lineCounts; // of the slips after the first chunk
    long fewest = 0;
    const auto take = [&](const StPrnUrgDnpyInfo &h, bool first) {
        // Adds up a lower limit from the line counts alone. The real cut can need more pages, so a
        // run that passes the check below can still be refused while its pages are appended.
        fewest += slipprn::FewestPages(h.iMsGyouSu, rule);
        if (first)
            firstHeaders.insert(h.iUrgEDPNo, h);
        else
            lineCounts.insert(h.iUrgEDPNo, h.iMsGyouSu);
    };
    if (!m_runSlips.isEmpty()) {
        // Named slips: one deleted since it was listed is skipped and
        // reported instead of ending the list.
        keys = m_runSlips;
        const QList<QList<long>> chunks = prtslips::Chunks(keys);
        for (qsizetype c = 0; c < chunks.size(); ++c) {
            QHash<long, StPrnUrgDnpyInfo> headers;
            if (!readRunSlips(chunks.at(c), headers, errText, c == 0)) {
                clearRunCache();
                return -1;
            }
            for (const long edp : chunks.at(c)) {
                const auto h = headers.constFind(edp);
                if (h == headers.constEnd())
                    m_missing.append(edp);
                else
                    take(*h, c == 0);
            }
        }
    } else {
        const QString edp = (m_info.genzaiGamen == 1 && m_curDnpy != -1) ? QString::number(m_curDnpy)
                                                                          : QStringLiteral("0");
        const QString slipSql = m_sales->MakePrnSql(0, edp, QStringLiteral("0"), QStringLiteral("0"));
        (void)m_sales->ReadPrnDnpy(QStringLiteral("0"), nullptr, errText, true);
        for (;;) {
            StPrnUrgDnpyInfo h;
            QString err;
            if (!m_sales->ReadPrnDnpy(slipSql, &h, err, false)) {
                if ((err == Eof()))
                    break;
                errText = err;
                clearRunCache();
                return -1;
            }
            // The first kPerRead slips are taken as the first chunk. This has to match how Chunks
            // cuts keys further down, and the test must come before the slip is added to keys.
            const bool first = keys.size() < prtslips::kPerRead;
            if (first)
                SlipReader()->KeepSlip(h.iUrgEDPNo, m_sales->PrnDnpyExtra().values);
            take(h, first);
            keys << h.iUrgEDPNo;
        }
        (void)m_sales->ReadPrnDnpy(QStringLiteral("0"), nullptr, errText, true);
    }
    if (!slipprn::PagesFit(0, fewest, errText)) {
        clearRunCache();
        return -1;
    }
    const QList<QList<long>> chunks = prtslips::Chunks(keys);
    for (qsizetype c = 0; c < chunks.size(); ++c) {
        QHash<long, StPrnUrgDnpyInfo> headers;
        if (c == 0) {
            headers = std::move(firstHeaders);
        } else {
            // The page cut needs only the key and the line count of a header.
            for (const long edp : chunks.at(c)) {
                const auto count = lineCounts.constFind(edp);
                if (count == lineCounts.constEnd())
                    continue;
                StPrnUrgDnpyInfo h;
                h.iUrgEDPNo = int32_t(edp);
                h.iMsGyouSu = *count;
                headers.insert(h.iUrgEDPNo, h);
            }
        }
        if (!appendChunk(chunks.at(c), headers, c == 0, errText)) {
            clearRunCache();
            return -1;
        }
    }
    m_pageCount = long(m_run.Count());
    return short(m_run.Count());
}

QList<StD040PrnPage> TD040Prn::PageList() const
{
    QList<StD040PrnPage> pages;
    pages.reserve(m_run.Count());
    for (long n = 1; n <= m_run.Count(); ++n) {
        // Entries are numbered from 1 to Count(), so At gives a valid entry for every n of this
        // loop.
        const slipprn::PageRun::Entry &e = *m_run.At(n);
        pages.append(StD040PrnPage { int16_t(n), e.slip, e.first, e.last, uint8_t(e.taxLine ? 1 : 0) });
    }
    return pages;
}

bool TD040Prn::GetPageInfo(short page, StD040PrnPage &entry, QString &errText) const
{
    if (const slipprn::PageRun::Entry *e = m_run.At(page)) {
        entry = StD040PrnPage { page, e->slip, e->first, e->last, uint8_t(e->taxLine ? 1 : 0) };
        return true;
    }
    // A number outside the list gives a blank entry and false. SetPageData takes that text into a
    // local variable, so an empty half of a sheet does not fail the page.
    entry = StD040PrnPage();
    errText = QStringLiteral("0-0-Z000N_READ_EOF");
    return false;
}

bool TD040Prn::readHeader(long edp, StPrnUrgDnpyInfo &h, QString &errText)
{
    const auto known = m_headers.constFind(edp);
    if (known != m_headers.constEnd()) {
        h = *known;
        return true;
    }
    h = StPrnUrgDnpyInfo();
    const QString sql = m_sales->MakePrnSql(0, QString::number(edp), QStringLiteral("0"), QStringLiteral("0"));
    QString err;
    (void)m_sales->ReadPrnDnpy(QStringLiteral("0"), nullptr, err, true);
    if (!m_sales->ReadPrnDnpy(sql, &h, err, false)) {
        // A slip that is not found returns true with a blank header; only a real read error
        // returns false. The reset removes anything the failed read may have put into h.
        h = StPrnUrgDnpyInfo();
        if (!(err == Eof())) {
            errText = err;
            return false;
        }
    } else {
        // A single slip read here is not added to m_headers, but its print values are kept, so the
        // fields of the form can still be filled from them.
        SlipReader()->KeepSlip(edp, m_sales->PrnDnpyExtra().values);
    }
    (void)m_sales->ReadPrnDnpy(QStringLiteral("0"), nullptr, err, true);
    return true;
}

// ---------------------------------------------------------------------------
// Page building

bool TD040Prn::SetPageData(long page, QString &errText)
{
    if (!m_mgr) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    StCMP cmp;
    if (!m_sales->GetCmpData(cmp)) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    const bool groupsUsed = Layout().slip.style != u"pay";
    const QStringList groups = { QStringLiteral("51"), QStringLiteral("0"), QStringLiteral("52") };
    for (short p = 1; p <= m_report.sPartCount; ++p) {
        const short kind = GetLayoutKind(p);
        // The part's slip is read with its chunk before anything of it is filled.
        if (!m_run.Reach(SheetEntry(page, p), errText))
            return false;
        if (!SetHeaderData(p, 0, page, errText))
            return false;
        // Forms without details are finished after their header data; they take neither lines nor
        // SetFooterData.
        if (isPayOnly())
            continue;
        if (m_helper)
            m_helper->SetFieldAttr(tagPFONTINFO());
        StD040PrnPage e;
        QString err;
        // The sums start again for every part. Otherwise the second part of a sheet would add to
        // the amounts of the first.
        m_hakoSu = 0;
        m_sumSry = m_sumKngk = m_sumKouri = m_sumYobi = 0;
        // A missing entry prints no lines: its zero slip number would select every slip.
        const bool hasEntry = GetPageInfo(short(SheetEntry(page, p)), e, err);
        if (hasEntry && e.lFirst > 0) {
            StPrnUrgDnpyInfo h;
            if (!readHeader(e.lEDPNo, h, errText))
                return false;
            const QList<StPrnUrgDnpyMsInfo> *lines = slipLines(e.lEDPNo, errText);
            if (!lines)
                return false;
            int r = 0;
            for (const StPrnUrgDnpyMsInfo &m : *lines) {
                // A bound of 0 is no limit, so an entry with only a first line runs to the end of
                // the slip.
                if ((e.lFirst != 0 && m.iUrgMsNo < e.lFirst) || (e.lLast != 0 && m.iUrgMsNo > e.lLast))
                    continue;
                // Skipped before the row is counted, so the omitted line leaves no gap on the
                // page.
                if (isUnified() && m.iUrgMsKb == 8)
                    continue;
                ++r;
                QString de;
                // PrintDetail fills the row in general and writeDetailLine then blanks or replaces
                // single fields, so the two calls must stay in this order.
                if (!m_mgr->PrintDetail(20, QString::number(e.lEDPNo), QString::number(m.iUrgMsNo), r, p,
                        groupsUsed ? &groups : nullptr, de)) {
                    errText = de;
                    return false;
                }
                writeDetailLine(p, r, kind, h, m, cmp);
            }
            // The tax line follows directly below the last printed line and adds to m_sumKngk, so
            // it has to be written before SetFooterData.
            if (isUnified() && e.bTaxLine == 1 && m_info.znkTaxMeisai == 1
                && !writeTaxLine(p, r + 1, e.lEDPNo, cmp, errText))
                return false;
        } else if (hasEntry && e.bTaxLine == 1 && isUnified() && m_info.znkTaxMeisai == 1) {
            // An entry with no first line but a tax line is the page that holds the tax line
            // alone, so it goes to row 1.
            if (!writeTaxLine(p, 1, e.lEDPNo, cmp, errText))
                return false;
        }
        if (!SetFooterData(p, 0, errText, page))
            return false;
    }
    // Text left in errText counts as a failure unless it is the Eof text, even if every step
    // returned true. Callers should therefore pass an empty errText.
    return errText.isEmpty() || (errText == Eof());
}

void TD040Prn::writeDetailLine(
    short p, int n, short kind, const StPrnUrgDnpyInfo &h, const StPrnUrgDnpyMsInfo &m, const StCMP &cmp)
{
    const auto set = [&](int group, int item, const QString &text) { setField(p, 2, n, group, item, text); };
    QString err;
    // The delivery styles are done completely in this block and leave before the sums, so m_hakoSu
    // and the m_sum fields stay 0 for them.
    if (isDelivery()) {
        if (!m_info.shhnCd)
            set(51, 1013, QString());
        // A unit price of 0 is hidden unless tnkZero is set. On the delivery part (kind 3), prices
        // are hidden as a whole while nhnshKngk is off, and the amount below follows the same
        // flag.
        if ((m.mTnk == 0 && !m_info.tnkZero) || (kind == 3 && !m_info.nhnshKngk)) {
            set(51, 1088, QString());
            set(51, 80437, QString());
        }
        if ((kind != 3 || m_info.nhnshKngk) && m.iUrgMsKb != 8) {
            // Kind 9 lines carry their amount in mChsTaxYn, the others in mKngk. It is written
            // with commas and again without, such as "1,234" and "1234".
            const QString a = TPrtMgr::EditComma(Yen(m.iUrgMsKb == 9 ? m.mChsTaxYn : m.mKngk), 80545);
            set(1, 80545, a);
            set(2, 80545, DelComma(a));
        }
        // A line without goods (discount, comment) has no quantity or unit price to show.
        const bool goods = m.iUrgMsKb == 1 || m.iUrgMsKb == 2;
        if (!goods && m.mSry == 0)
            set(1, 1087, QString());
        if (!goods && m.mTnk == 0) {
            set(51, 1088, QString());
            set(51, 80437, QString());
        }
        const bool taxed = m.iUrgMsKb != 8 && m.iTaxKb != 0;
        // The mark for the reduced rate depends on the day of the slip as well as on the class, so
        // a reprint of an old slip is judged by its own date.
        if (taxed && isReducedClass(lineClass(h, m), h.iUrgDnpyDay))
            set(1, 80612, QStringLiteral("※"));
        if (m_info.bikouIndex == 1) {
            // The tax kind the line holds (外税, 内税, …); a comment line has none.
            const QString id = QStringLiteral("X%1").arg(m.iTaxKb);
            // Cached under keys such as "X2". The lookup is made once for a tax kind, and an empty
            // name is remembered too.
            QString name = m_masters.value(id);
            if (taxed && !m_masters.contains(id)) {
                QString msg;
                (void)m_sales->ChkKoteiKbn(1, QString::number(m.iTaxKb), 1, name, msg);
                m_masters.insert(id, name);
            }
            set(1, 80546, taxed ? name.trimmed() : QString());
            // The tax amount in brackets is shown only for tax kind 2. An amount of 0 also needs
            // taxZero, and the delivery part needs nhnshKngk; a tax of 80 prints as "(80)".
            const bool none
                = (kind == 3 && !m_info.nhnshKngk) || m.iTaxKb != 2 || (m.mZkmTaxYn == 0 && !m_info.taxZero);
            if (none) {
                set(2, 80546, QString());
            } else {
                const QString t = TPrtMgr::EditComma(Yen(m.mZkmTaxYn), 80546);
                set(2, 80546, QStringLiteral("(") + t + QStringLiteral(")"));
                set(3, 80546, QStringLiteral("(") + DelComma(t) + QStringLiteral(")"));
            }
        } else if (m_info.bikouIndex != 3) {
            // Every choice but 1 and 3 prints the line's remark in two pieces, split at 15 bytes.
            // With 3 this method leaves the field as PrintDetail filled it.
            const auto parts = SplitBytes(m.cBikou, 15);
            set(1, 80546, parts.first.trimmed());
            set(2, 80546, parts.second.trimmed());
        }
        return;
    }
    if (!isUnified())
        return;
    // The code belongs to a pair of customer and product, so both numbers are in the key, as in
    // "P12:345".
    const QString id = QStringLiteral("P%1:%2").arg(h.iTkskEDPNo).arg(m.iShhnEDPNo);
    QString code = m_masters.value(id);
    if (!m_masters.contains(id)) {
        // No row clears the error text: the line prints without the customer's code.
        if (!m_sales->ReadTkskbtsShhnTnk(
                QString::number(h.iTkskEDPNo), QString::number(m.iShhnEDPNo), err, code, 2)
            && !err.isEmpty())
            qCWarning(lcDaily) << "D040 print: customer product code not read:" << err;
        m_masters.insert(id, code);
    }
    set(1, 11001, code.trimmed());
    if (m.iHnbIriSu == 0) {
        set(51, 80410, QString());
        set(51, 80412, QString());
    }
    m_hakoSu = int16_t(m_hakoSu + m.iHakoSu);
    if (!m_info.shhnCd)
        set(51, 1013, QString());
    const int amountMode = ModeOf(cmp.iHnbHsSyr);
    if (m.iUrgMsKb == 1 || m.iUrgMsKb == 2) {
        m_sumSry += m.mSry;
        _CDecimal q = Dec(m.mSry);
        // The quantity is rounded to one decimal and printed in two fields: 12.5 gives "12" and
        // "5". For 12.0 the second field is "0" or a blank, as the company setting says.
        const QString s = q.toQString(1, ModeOf(m_info.sryHsIndex));
        const QString d = s.section(QLatin1Char('.'), 1);
        set(1, 80536, s.section(QLatin1Char('.'), 0, 0));
        set(2, 80536,
            d == QLatin1String("0") ? (cmp.iSryZeroDecKb == 1 ? QStringLiteral("0") : QStringLiteral(" "))
                                    : d);
        if (m.mTnk != 0 || m_info.tnkZero) {
            _CDecimal t = Dec(m.mTnk);
            const QString ts = t.toQString(2, ModeOf(cmp.iTnkHsShr));
            QString g2 = ts.section(QLatin1Char('.'), 1);
            // Trailing zeros of the price are replaced by blanks, not removed, so the digits keep
            // their places. With the setting off, 120.50 prints "5 " and 120.00 two blanks, while
            // 120.05 keeps "05".
            if (g2 == QLatin1String("00"))
                g2 = cmp.iTnkZeroDecKb == 1 ? QStringLiteral("00") : QStringLiteral("  ");
            else if (cmp.iTnkZeroDecKb != 1 && g2.endsWith(QLatin1Char('0')))
                g2 = g2.left(1) + QLatin1Char(' ');
            set(1, 80537, ts.section(QLatin1Char('.'), 0, 0));
            set(2, 80537, g2);
        }
    }
    const qint64 a = m.iUrgMsKb == 9 ? m.mChsTaxYn : m.mKngk;
    // The sum takes the amount as stored, while the field shows it after the company's rounding
    // mode has been applied.
    m_sumKngk += a;
    set(1, 80538, Yen(a, amountMode));
    QString v;
    v = master('S', long(m.iShhnEDPNo), 2);
    // A missing or empty master value counts as 0, so it adds nothing to the sum, and the price
    // itself shows only if tnkZero is set.
    const _CDecimal s(v.trimmed().isEmpty() ? QStringLiteral("0") : v.trimmed());
    if (!s.isZero() || m_info.tnkZero) {
        _CDecimal c = s;
        set(1, 10019, c.toQString(0, 2));
    }
    // The product uses the master price itself, not the rounded text printed above: 150 times a
    // quantity of 2.5 gives 375. The sum takes the value before it is formatted for the field.
    _CDecimal kouri = s * Dec(m.mSry);
    m_sumKouri += Units(kouri);
    set(1, 80539, kouri.toQString(0, amountMode));
    v.clear();
    v = master('S', long(m.iShhnEDPNo), 3);
    const _CDecimal t(v.trimmed().isEmpty() ? QStringLiteral("0") : v.trimmed());
    if (!t.isZero() || m_info.tnkZero) {
        _CDecimal c = t;
        set(1, 10064, c.toQString(0, 2));
    }
    _CDecimal yobi = t * Dec(m.mSry);
    m_sumYobi += Units(yobi);
    set(1, 80611, yobi.toQString(0, amountMode));
    const auto bikou = SplitBytes(m.cBikou, 15);
    set(1, 80540, bikou.first);
    set(2, 80540, bikou.second);
    set(1, 80542, m.cShhnNm);
    // The name is written whole and also in two pieces split at 20 bytes, in separate groups.
    const auto name = SplitBytes(m.cShhnNm, 20);
    set(2, 80542, name.first);
    set(3, 80542, name.second);
    if (m_info.shhnCd) {
        QString cd;
        cd = master('S', long(m.iShhnEDPNo), 1);
        const auto c = SplitBytes(cd.trimmed(), 17);
        set(1, 1013, c.first);
        set(2, 1013, c.second);
    }
}

int TD040Prn::lineClass(const StPrnUrgDnpyInfo &h, const StPrnUrgDnpyMsInfo &m)
{
    // The line's own class wins; 0 means it has none and the slip's class applies. The
    // reduced-rate mark and rateTotals both use this, so they agree on the rate of a line.
    return m.iTaxRateKbCd != 0 ? m.iTaxRateKbCd : h.iTaxRateKbCd;
}

bool TD040Prn::isReducedClass(int cls, int day)
{
    return slipprn::IsReducedClass(cls, day);
}

// Adds up the slip's lines by tax rate and returns them as text. An empty result with errText set
// means the lines could not be read, so callers need to look at errText.
QString TD040Prn::rateTotals(const StPrnUrgDnpyInfo &h, QString &errText)
{
    const QList<StPrnUrgDnpyMsInfo> *lines = slipLines(h.iUrgEDPNo, errText);
    if (!lines)
        return QString();
    QList<slipprn::TaxLine> taxed;
    for (const StPrnUrgDnpyMsInfo &m : *lines) {
        // Kinds 8 and 9 are left out. Kind 9 carries its amount in mChsTaxYn, not in the fields
        // added up here.
        if (m.iUrgMsKb == 8 || m.iUrgMsKb == 9)
            continue;
        // Tax kind 1 takes its tax from mZnkTaxYn, the other kinds from mZkmTaxYn.
        taxed.append(
            { lineClass(h, m), m.iTaxKb, Dec(m.mKngk), Dec(m.iTaxKb == 1 ? m.mZnkTaxYn : m.mZkmTaxYn) });
    }
    return slipprn::RateTotalsText(
        slipprn::RateTotals(taxed, h.iTaxKsnTmng, h.iTaxHsShr, h.iUrgDnpyDay, false));
}

bool TD040Prn::writeTaxLine(short p, int row, long edp, const StCMP &cmp, QString &errText)
{
    StPrnUrgDnpyInfo h;
    if (!readHeader(edp, h, errText))
        return false;
    setField(p, 2, row, 1, 80542, QStringLiteral("税抜分消費税"));
    setField(p, 2, row, 2, 80542, QStringLiteral("税抜分消費税"));
    QString timing, err;
    timing = master('T', long(h.iSkyTkskEDPNo), 11);
    // The header's stored tax is the normal case. An empty master text converts to 0, so a
    // customer whose row is missing also keeps this value.
    qint64 tax = h.mZnkTaxTtl;
    if (timing.trimmed().toInt() == 3) {
        const short rate = m_sales->ReadTaxRate(short(h.iTaxRateKbCd), err);
        // For timing 3 the tax is worked out from the slip's total instead: 10,000 at a rate of 10
        // gives 1,000. Multiplying before dividing keeps the fraction until Units converts the
        // result.
        _CDecimal t = Dec(h.mZnkTtl) * int(rate) / 100;
        tax = Units(t);
    }
    // The tax joins the page's amount sum here, so calling this method twice for one part would
    // count it twice.
    m_sumKngk += tax;
    setField(p, 2, row, 1, 80538, Yen(tax, ModeOf(cmp.iHnbHsSyr)));
    return true;
}

QString TD040Prn::DelComma(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(','));
    return s;
}
