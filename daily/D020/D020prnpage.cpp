// The page builder of the order printing: the pages of a run and their fields.
#include "daily/D020/D020prn.h"

#include "base/CDecimal.h"
#include "daily/SlipPrnPages.h"
#include "daily/SlipPrnRead.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/TCnvMgr.h"

#include <QHash>

namespace
{

// The field groups the print manager fills for each section.
QStringList groupList(std::initializer_list<const char *> head, int size)
{
    QStringList g;
    for (const char *h : head)
        g << QString::fromLatin1(h);
    // Fills the list up to size with "0": { "52", "53" } with 16 gives the two names and fourteen
    // zeros. A longer list is not cut.
    while (g.size() < size)
        g << QStringLiteral("0");
    return g;
}

const QString kYen = QStringLiteral("¥");

} // namespace

slipprn::PageRule TD020Prn::pageRule() const
{
    // A form without a row count holds an order on one page; an order
    // without lines still prints its tax line.
    slipprn::PageRule rule;
    // A negative row count becomes 0 and so counts as a form without one.
    rule.linesPerPage = std::max<int>(m_report.sLineCount, 0);
    rule.taxLine = m_info.iPrnTax == 1;
    rule.taxPageOfEmptySlip = true;
    return rule;
}

bool TD020Prn::appendOrder(
    const StD020Dnpy &slip, const slipprn::PageRule &rule, const QStringList *printValues, QString &errText)
{
    // The cut needs only the line count, so an order read without its customer, date and amounts
    // can still be paged here.
    const QList<slipprn::SlipPage> pages
        = slipprn::SlipPages(slipprn::NumberedLines(slip.MsGyouSu), slip.MsGyouSu, rule);
    if (!m_run.Append(slip.DnpyEDPNo, pages, errText))
        return false;
    // After the append, Count() is the number of the order's last page. An order that ends past
    // the first chunk adds its pages to the list but its record is not held.
    if (pages.isEmpty() || m_run.ChunkOf(m_run.Count()) != 0)
        return true;
    m_orders.insert(slip.DnpyEDPNo, slip);
    // MakePages has the header values at hand from the same read and passes them on; BuildPages
    // passes null and nothing is kept for the slip reader.
    if (printValues)
        SlipReader()->KeepSlip(slip.DnpyEDPNo, *printValues);
    return true;
}

bool TD020Prn::holdFirstChunk(QString &errText)
{
    if (m_run.Chunks() == 0) {
        dropChunk(); // no pages: nothing to hold
        return true;
    }
    // The lines are read before the chunk is marked as held, so a failed read never leaves a chunk
    // that counts as held without its lines.
    if (!SlipReader()->ReadLinesOf(m_run.ChunkSlips(0), errText))
        return false;
    m_run.Hold(0);
    return true;
}

bool TD020Prn::startPages(QString &errText)
{
    m_run.Clear();
    dropChunk();
    // The company lines depend on the telephone, fax and staff conditions, which can differ in the
    // next run, so they must not outlive this one.
    m_staffLines.clear();
    StCMP cmp;
    // The record is not used here. Reading it now makes a failure show before any order is read,
    // not first at a page.
    if (m_proc && !m_proc->GetCmpData(cmp)) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    return true;
}

int TD020Prn::MakePages(long edp, QString &errText)
{
    if (!startPages(errText))
        return 0;
    const slipprn::PageRule rule = pageRule();
    // Every order is read once: those of the first chunk kept whole for its
    // pages, of the others the line count the page cut needs.
    const auto firstChunk = [this] {
        // True while the next order may still belong to the first chunk: no chunk yet, or one with
        // fewer than prtslips::kPerRead orders. It is asked before each order is appended. It must
        // stay in step with how PageRun cuts its chunks, since an order read after it turns false
        // lacks its customer, date and amounts, and would be held that way if it landed in chunk
        // 0.
        return m_run.Chunks() == 0
            || (m_run.Chunks() == 1 && m_run.ChunkSlips(0).size() < prtslips::kPerRead);
    };
    const auto take = [&](const StD020Dnpy &d, const QStringList &values, QString &err) {
        return appendOrder(d, rule, &values, err);
    };
    // The first chunk is held only once every order is read. If either step fails the run is
    // emptied, so no partial page list remains. A selection without orders is no failure and gives
    // 1 with no pages.
    if (!m_read.ReadPrnDnpys(m_read.MakePrnSql(edp), firstChunk, take, errText, SlipReader())
        || !holdFirstChunk(errText)) {
        m_run.Clear();
        dropChunk();
        return 0;
    }
    return 1;
}

int TD020Prn::BuildPages(const QList<StD020Dnpy> &slips, QString &errText)
{
    if (!startPages(errText))
        return 0;
    const slipprn::PageRule rule = pageRule();
    for (const StD020Dnpy &slip : slips) {
        if (!appendOrder(slip, rule, nullptr, errText)) {
            m_run.Clear();
            dropChunk();
            return 0;
        }
    }
    // The records were handed in by the caller, so the chunk is marked as held directly; unlike
    // MakePages, this path reads no lines.
    if (m_run.Chunks() > 0)
        m_run.Hold(0);
    return 1;
}

bool TD020Prn::companyLines(
    const StD020Dnpy &slip, const StCMP &cmp, std::array<QString, 4> &out, QString &errText)
{
    // The lines are gathered in printing order: telephone and fax on one line, the department
    // lines, then the staff member. Only four fit, so with a telephone line and three department
    // lines the staff name is the one dropped.
    QStringList lines;
    const QString tel = m_info.iPrnTel == 1 ? cmp.cTelNo.trimmed() : QString();
    const QString fax = m_info.iPrnFax == 1 ? cmp.cFaxNo.trimmed() : QString();
    if (!tel.isEmpty() && !fax.isEmpty())
        lines << QStringLiteral("TEL:%1　FAX:%2").arg(tel, fax);
    else if (!fax.isEmpty())
        lines << QStringLiteral("FAX:%1").arg(fax);
    else if (!tel.isEmpty())
        lines << QStringLiteral("TEL:%1").arg(tel);
    if (m_info.iPrnTntshNm == 1) {
        long department = 0;
        QString err;
        const QString staff = slipprn::ReadTntsh(slip.TntshEDPNo, department, err).trimmed();
        // DeptLines needs the department that ReadTntsh returns, so a read error is checked first.
        // An empty staff name without an error only leaves out its own line.
        if (!err.isEmpty() || !slipprn::DeptLines(department, cmp.iBmnHyjKb, lines, err)) {
            errText = err;
            return false;
        }
        if (!staff.isEmpty())
            lines << QStringLiteral("担当者:") + staff;
    }
    // Blank lines are skipped and the later ones move up, so the filled entries of out stand
    // together at the front.
    out = {};
    int next = 0;
    for (const QString &l : std::as_const(lines))
        if (!l.trimmed().isEmpty() && next < 4)
            out[size_t(next++)] = l;
    return true;
}

bool TD020Prn::PageAt(long n, StD020PrnPage &page, QString &errText)
{
    page = StD020PrnPage();
    // This has to come before m_orders is used: it brings in the page's chunk when that is not
    // held, and with it the order's record.
    const slipprn::PageRun::Entry *e = m_run.Reached(n, errText);
    if (!e)
        return false;
    StCMP cmp;
    if (m_proc && !m_proc->GetCmpData(cmp)) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    // value() gives a default record when the order is not held, so the number is set again from
    // the page entry; it is the key for the print manager's reads.
    StD020Dnpy slip = m_orders.value(e->slip);
    slip.DnpyEDPNo = e->slip;
    slip.DnpyEDPNoStr = QString::number(e->slip);
    const bool tax = m_info.iPrnTax == 1;
    // The total with the tax when its line is printed, whole yen half up.
    // Beyond the decimal range the total stays the mark.
    QString total = TCnvMgr::MakeOverFlow(14, 0, 1);
    // With an amount of 1000 and a tax of 100 the total is 1100 when the tax line is printed and
    // 1000 when it is not. An order already marked as overflowing skips the sum, and a sum that
    // throws leaves the mark set above.
    try {
        if (!slip.overflow) {
            _CDecimal t(slip.GoukeiKngk.isEmpty() ? QStringLiteral("0") : slip.GoukeiKngk);
            const QString taxText = slip.TaxKngk.trimmed();
            if (tax)
                t += _CDecimal(taxText.isEmpty() ? QStringLiteral("0") : taxText);
            total = TPrtMgr::EditComma(t.toQString(0, 0), 2022);
        }
    } catch (int) {
    }
    page.DnpyEDPNo = slip.DnpyEDPNo;
    page.DnpyEDPNoStr = slip.DnpyEDPNoStr;
    // Index 3 prints no date, 1 takes the order's own, and any other value the date of the
    // conditions. A date of 0, as from an empty text, leaves the three fields blank.
    if (m_info.iJchDnpyDayIdx != 3) {
        const int ymd = m_info.iJchDnpyDayIdx == 1 ? slip.DnpyDayStr.toInt() : m_info.iJchDnpyDay;
        if (ymd > 0) {
            page.DateNen = YearText(ymd, cmp.iDayHyjKb == 1 ? 1 : 2);
            // The date is a number of the form yyyymmdd: for 20240305, % 10000 gives 305 and / 100
            // gives month 3, while % 100 gives day 5, both without a leading zero.
            page.DateTuki = QString::number(ymd % 10000 / 100);
            page.DateHi = QString::number(ymd % 100);
        }
    }
    const auto name = slipprn::SplitBytes(slip.TkskNmStr, 40);
    page.TkskNm1 = name.first;
    page.TkskNm2 = name.second;
    if (m_info.iPrnJshInfo == 1) {
        // The lines depend on the staff member only: read once per run.
        auto known = m_staffLines.constFind(slip.TntshEDPNo);
        if (known == m_staffLines.constEnd()) {
            std::array<QString, 4> lines;
            // A failed read fails the page and is not remembered, so the next request for this
            // staff member reads again.
            if (!companyLines(slip, cmp, lines, errText))
                return false;
            known = m_staffLines.insert(slip.TntshEDPNo, lines);
        }
        page.JisyaLine = *known;
    }
    // With iPrnTopGkei at 1 only the order's first page carries the header total; otherwise each
    // of its pages does.
    if (m_info.iPrnHeadGkei == 1 && (m_info.iPrnTopGkei != 1 || m_run.OpensSlip(n))) {
        page.HeadGoukei3 = total;
        page.HeadGoukei4 = NotComma(total);
        page.HeadGoukei1 = kYen + page.HeadGoukei3;
        page.HeadGoukei2 = kYen + page.HeadGoukei4;
    }
    page.StartGyou = e->first;
    page.EndGyou = e->last;
    page.PageGyouSu = (e->first < 0 ? 0 : e->last - e->first + 1) + (e->taxLine ? 1 : 0);
    // The continuation text does not depend on iPrnMsGkei; that condition governs only the total
    // on the order's last page.
    if (!m_run.ClosesSlip(n)) {
        page.FootGoukei1 = page.FootGoukei2 = QStringLiteral("次ページに続く");
    } else {
        if (tax) {
            page.TaxRitu = slip.TaxRitu;
            page.TaxKngk1 = TPrtMgr::EditComma(slip.TaxKngk, 2017);
            page.TaxKngk2 = NotComma(page.TaxKngk1);
        }
        if (m_info.iPrnMsGkei == 1) {
            page.FootGoukei1 = total;
            page.FootGoukei2 = NotComma(total);
        }
    }
    return true;
}

QList<StD020PrnPage> TD020Prn::PageList()
{
    // Each page goes through PageAt, so listing a long run also reads its chunks on the way.
    return slipprn::EveryPage<StD020PrnPage>(
        m_run, [this](long n, StD020PrnPage &page, QString &err) { return PageAt(n, page, err); });
}

int TD020Prn::meaningOf(int lineKind)
{
    // Each line kind is looked up once and then answered from the hash. Without a proc the kind
    // itself serves as its meaning.
    auto known = m_meanings.constFind(lineKind);
    if (known == m_meanings.constEnd())
        known = m_meanings.insert(
            lineKind, m_proc ? m_proc->GetSgyCd(19007, QString::number(lineKind)) : lineKind);
    return *known;
}

void TD020Prn::taxLine(short part, int row, const StD020PrnPage &page)
{
    setField(part, 2, row, 51, 1014, QStringLiteral("【 消費税　%1％（税抜分） 】").arg(page.TaxRitu));
    // The same amount goes to two groups, so a form can use either: group 1 with separators, group
    // 2 plain.
    setField(part, 2, row, 1, 80524, page.TaxKngk1);
    setField(part, 2, row, 2, 80524, page.TaxKngk2);
}

bool TD020Prn::SetPageData(long n, short part, QString &errText)
{
    if (!m_mgr) {
        errText = slipprn::Eof();
        return false;
    }
    StD020PrnPage page;
    if (!PageAt(n, page, errText))
        return false;
    const QString &key = page.DnpyEDPNoStr;
    QString err;
    // The print manager's answers leave a field empty at worst.
    if (m_info.iPrnJshInfo == 1) {
        const QStringList own = { QStringLiteral("51") };
        (void)m_mgr->PrintHeader(1, key, QString(), 0, part, &own, err);
    }
    // The print manager fills its fields first and the settings below come after. That order
    // matters where a field is blanked, as with item 19001 when the order number is not to be
    // printed.
    const QStringList head = groupList({ "52", "53" }, 16);
    (void)m_mgr->PrintHeader(17, key, QString(), 0, part, &head, err);
    // Section 1 takes the head fields, 2 the rows and 9 the foot. Rows count from 1 in section 2;
    // the other two pass row 0.
    const auto set
        = [&](int group, int item, const QString &text) { setField(part, 1, 0, group, item, text); };
    if (const QString no = PageNoText(n); !no.isEmpty())
        set(1, 80029, no);
    set(1, 2022, page.HeadGoukei1);
    set(2, 2022, page.HeadGoukei2);
    set(52, 2022, page.HeadGoukei3);
    set(52, 80421, page.HeadGoukei4);
    set(1, 80213, page.DateNen);
    set(1, 80214, page.DateTuki);
    set(1, 80215, page.DateHi);
    set(1, 80212, page.TkskNm1);
    set(2, 80212, page.TkskNm2);
    const bool own = m_info.iPrnJshInfo == 1;
    set(1, 80329, own ? m_info.cJshNmU : QString());
    set(1, 80330, own ? m_info.cJshNmD : QString());
    for (int i = 0; i < 4; ++i)
        set(1, 80220 + i, page.JisyaLine[size_t(i)]);
    if (m_info.iPrnJchNo != 1)
        set(52, 19001, QString());

    if (page.StartGyou == -1) {
        taxLine(part, 1, page);
    } else {
        const QStringList detail = groupList({ "51", "0", "52" }, 19);
        const int last = page.StartGyou + page.PageGyouSu - 1;
        int row = 1;
        for (int i = page.StartGyou; i <= last; ++i) {
            if (i > page.EndGyou) {
                if (m_info.iPrnTax == 1)
                    taxLine(part, row, page);
                break;
            }
            // The print manager reads the order's lines once; a failed read fails the page.
            if (!m_mgr->PrintDetail(18, key, QString::number(i), row, part, &detail, errText))
                return false;
            const QHash<QString, QString> *m = m_mgr->LineOf(page.DnpyEDPNo, i);
            // A line that is not there leaves no gap: the next takes its row.
            if (!m)
                continue;
            // An empty value reads as "0", so the tests below blank the pack fields for a missing
            // figure and for a 0 alike.
            const auto value = [m](const char *name) {
                const QString v = m->value(QLatin1String(name)).trimmed();
                return v.isEmpty() ? QStringLiteral("0") : v;
            };
            const auto line = [&](int group, int item, const QString &text) {
                setField(part, 2, row, group, item, text);
            };
            // No pack figures: none printed rather than a 0.
            if (m_info.iPrnIriSu != 1 || value("perPack") == QLatin1String("0"))
                for (int item : { 80219, 1028, 80410 })
                    line(51, item, QString());
            if (m_info.iPrnHakoSu != 1 || value("packs") == QLatin1String("0"))
                for (int item : { 80208, 1086, 80412 })
                    line(51, item, QString());
            if (m_info.iPrnSry != 1) {
                line(51, 1087, QString());
                line(51, 80436, QString());
                line(1, 1087, QString());
            }
            if (m_info.iPrnTnk != 1) {
                line(51, 1088, QString());
                line(51, 80437, QString());
            }
            if (m_info.iPrnShhnCd != 1)
                line(51, 1013, QString());
            // The memo is split at 16 bytes over the same item in groups 1 and 2.
            const auto memo = slipprn::SplitBytes(m->value(QStringLiteral("memo")), 16);
            line(1, 19008, memo.first);
            line(2, 19008, memo.second);
            // Line kinds meaning 7 print no amount, 8 their tax.
            const int meaning = meaningOf(value("kind").toInt());
            // For meaning 7 the empty text is still set below, so an amount that PrintDetail may
            // have put in the field does not stay.
            QString amount;
            if (meaning != 7)
                amount = TPrtMgr::EditComma(value(meaning == 8 ? "lineTax" : "amount"), 80524);
            line(1, 80524, amount);
            line(2, 80524, NotComma(amount));
            ++row;
        }
    }
    const auto foot
        = [&](int group, int item, const QString &text) { setField(part, 9, 0, group, item, text); };
    foot(1, 2022, page.FootGoukei1);
    foot(2, 2022, page.FootGoukei2);
    return true;
}
