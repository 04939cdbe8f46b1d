/*
 * Starts a print run inside one hold of the database reads, and gives the kinds' print objects
 * their fields, page numbers, years and PDF split. Start goes through startHeld to the kind's
 * StartRun; a successful start leaves the reads held, because the pages are still to be filled.
 * The split list, set whole or built up by addSplitEntry, is what splitPdfPages turns into sheet
 * ranges for the helper.
 */
#include "daily/SlipPrn.h"

#include "daily/SlipPrnPages.h"
#include "platform/managers/TDateHpr.h"
#include "platform/print/TPrtHelper.h"

TSlipPrn::TSlipPrn()
    : m_dateHpr(std::make_unique<TDateHpr>())
{
}

TSlipPrn::~TSlipPrn() = default;

bool THeldPrn::startHeld(const std::function<bool(QString &)> &start, QString &errText)
{
    if (!holdReads(errText))
        return false;
    if (start(errText))
        return true;
    EndReads();
    return false;
}

bool TSlipPrn::Start(int mode, QString &errText)
{
    return startHeld([this, mode](QString &e) { return StartRun(mode, e); }, errText);
}

void TSlipPrn::setField(int part, int section, int row, int group, int item, const QString &text)
{
    if (m_helper)
        m_helper->SetFieldData(prtfield::Id(part, section, row, group, item), text);
}

QString TSlipPrn::PageNoText(long page) const
{
    if (m_params.sPageNo == 0)
        return QString();
    // With a first page number of 5, page 3 of the run prints 7頁 (5 + 3 - 1).
    return QStringLiteral("%1頁").arg(long(m_params.sFirstPage) + page - 1);
}

QString TSlipPrn::YearText(int ymd, int style) const
{
    // The date is yyyymmdd, so 20240315 gives 2024.
    if (style == 2)
        return QString::number(ymd / 10000);
    if (style == 1) {
        QString era;
        if (!m_dateHpr->ConvWareki(era, ymd, 3))
            return QString();
        const qsizetype at = era.indexOf(QStringLiteral("年"));
        // Cut before 年, so that 令和6年 becomes 令和6; a text without 年 is returned whole.
        return at < 0 ? era : era.left(at);
    }
    return QString();
}

void TSlipPrn::addSplitEntry(long edp, const QString &slipNo, const QString &customer)
{
    FDKPDF_SPLITINFO s;
    s.bSelect = 1;
    s.lEDPNo = edp;
    s.cDnpyNo = slipNo;
    s.cTkskNm = customer;
    m_splitList.append(s);
}

bool TSlipPrn::splitPdfPages(const QList<long> &pageSlips, QString &errText, int perSheet)
{
    int files = 0;
    for (const slipprn::SplitRange &r : slipprn::SplitRanges(m_splitList, pageSlips, perSheet)) {
        m_helper->SetListDataSplitPdf(r.file, r.first, r.last);
        ++files;
    }
    // Ranges are counted, not list entries: chosen slips that all lack pages or a file name end
    // here too.
    if (files == 0) {
        errText = QStringLiteral("1000N_PRINT_DATA_NOTHING");
        return false;
    }
    return true;
}
