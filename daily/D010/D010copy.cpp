// TD010Proc: copies from other slips into the estimate (F7).

#include "daily/D010/D010proc.h"

#include "daily/SlipCopy.h"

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

} // namespace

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

int TD010Proc::copySteps(
    const slip::Kind &src, QStringList &block, long, short range, int mode, QString &errText, short startStep)
{
    if (estimatePair(src).head.count == 0)
        return copyLinesOnly(src, block, mode, errText, startStep);
    return copyWithHead(src, block, range, mode, errText, startStep);
}
