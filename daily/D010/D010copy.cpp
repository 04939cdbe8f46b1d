// TD010Proc: copies from other slips into the estimate (F7).

#include "daily/D010/D010proc.h"

#include "daily/SlipCopy.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/bizobj/TqcomUrgDnpy.h"

namespace
{

const slipcopy::Pair &estimatePair(const slip::Kind &source)
{
    // The pairs into the estimate are in the copy tables; a missing one is a fault of the tables.
    const slipcopy::Pair *pair = slipcopy::pairOf(source, TQcomMtsmr::kind());
    Q_ASSERT(pair);
    return *pair;
}

// Header items taken again after the customer's commit, which may have changed them.
const long kAfterCustomer[] = { 1062, 1009, 18017, 2032 };
// Items a copy empties so that the estimate starts afresh: the two notes.
const long kFreshItems[] = { 1048, 1049 };

// A copy from a source kept between its steps: read at step 0, released
// when the copy is complete; steps() runs the copy's other steps.
template <class Obj, class Steps>
int fromKept(std::unique_ptr<Obj> &obj, QStringList &block, long sourceNo, short startStep, QString &errText,
    Steps steps)
{
    errText.clear();
    if (startStep <= 0 && !slipcopy::readKept(obj, block, sourceNo, errText))
        return 1;
    const int next = steps();
    if (next == 0)
        slipcopy::releaseSource(obj, block);
    return next;
}

} // namespace

void TD010Proc::releaseCopySources()
{
    slipcopy::releaseSource(m_jchDnpy, m_jchBlock);
    slipcopy::releaseSource(m_urgDnpy, m_urgBlock);
    slipcopy::releaseSource(m_htchDnpy, m_htchBlock);
    slipcopy::releaseSource(m_shirDnpy, m_shirBlock);
}

// Steps 1 and 2 of the copies that take a header (estimate, order, sales slip).
int TD010Proc::copyWithHead(
    const slip::Kind &src, QStringList &block, short range, int mode, QString &errText, short startStep)
{
    const slipcopy::Pair &pair = estimatePair(src);
    if (range != 1 && startStep <= 1) {
        slipcopy::copyHead(*this, src, block, pair);
        if (!CommitCopied(1041, mode, errText))
            return 2;
    }
    if (range == 0) {
        for (long code : kAfterCustomer)
            SetData(code, 0, 0, slipcopy::headFrom(src, block, pair, int(code)));
    }
    const int copied = slipcopy::copyLines(*this, src, block, pair);
    if (range == 0) {
        // An estimate gives every header item of its table once more.
        if (&src == &m_mtsmr->engine().kind())
            slipcopy::copyHead(*this, src, block, pair);
        for (long code : kFreshItems)
            SetData(code, 0, 0, QStringLiteral(""));
    }
    // The lines in use are the lines copied, whatever the source's header says.
    SetData(2036, 0, 0, QString::number(copied));
    return SetAllData(mode, errText) ? 0 : 3;
}

// Step 1 of the copies that take lines only (purchase order, purchase slip).
int TD010Proc::copyLinesOnly(const slip::Kind &src, QStringList &block, int mode, QString &errText, short)
{
    const int copied = slipcopy::copyLines(*this, src, block, estimatePair(src));
    SetData(2036, 0, 0, QString::number(copied));
    return SetAllData(mode, errText) ? 0 : 2;
}

int TD010Proc::CopyFromMtsmr(short range, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    if (startStep <= 0) {
        // A second estimate object of its own, for this read only.
        std::unique_ptr<TQcomMtsmr> source;
        bool existed = false;
        if (!slipcopy::makeSource(source, &existed, errText, ConsumerEdition()))
            return 1;
        const bool read
            = slipcopy::readSource(*source, true, m_mtsmrCopyBlock, kSlotCount, sourceNo, errText);
        slipcopy::releaseSource(source, m_mtsmrCopyBlock);
        if (!read)
            return 1;
    }
    return copyWithHead(m_mtsmr->engine().kind(), m_mtsmrCopyBlock, range, mode, errText, startStep);
}

int TD010Proc::CopyFromJchDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
{
    return fromKept(m_jchDnpy, m_jchBlock, sourceNo, startStep, errText,
        [&] { return copyWithHead(TqcomJchDnpy::kind(), m_jchBlock, range, mode, errText, startStep); });
}

int TD010Proc::CopyFromUrgDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
{
    return fromKept(m_urgDnpy, m_urgBlock, sourceNo, startStep, errText,
        [&] { return copyWithHead(TqcomUrgDnpy::kind(), m_urgBlock, range, mode, errText, startStep); });
}

int TD010Proc::CopyFromHtchDnpy(short, long sourceNo, int mode, QString &errText, short startStep)
{
    return fromKept(m_htchDnpy, m_htchBlock, sourceNo, startStep, errText,
        [&] { return copyLinesOnly(TqcomHtchDnpy::kind(), m_htchBlock, mode, errText, startStep); });
}

int TD010Proc::CopyFromShirDnpy(short, long sourceNo, int mode, QString &errText, short startStep)
{
    return fromKept(m_shirDnpy, m_shirBlock, sourceNo, startStep, errText,
        [&] { return copyLinesOnly(TqcomShirDnpy::kind(), m_shirBlock, mode, errText, startStep); });
}

int TD010Proc::CopyFrom(int source, short range, long sourceNo, int mode, QString &errText, short startStep)
{
    switch (source) {
    case SrcMtsmr:
        return CopyFromMtsmr(range, sourceNo, mode, errText, startStep);
    case SrcJchDnpy:
        return CopyFromJchDnpy(range, sourceNo, mode, errText, startStep);
    case SrcUrgDnpy:
        return CopyFromUrgDnpy(range, sourceNo, mode, errText, startStep);
    case SrcHtchDnpy:
        return CopyFromHtchDnpy(range, sourceNo, mode, errText, startStep);
    case SrcShirDnpy:
        return CopyFromShirDnpy(range, sourceNo, mode, errText, startStep);
    default:
        return -1;
    }
}
