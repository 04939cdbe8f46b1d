// The order's copies from other slips: the estimate take-over.

#include "daily/D020/D020proc.h"

#include "base/Cp932.h"
#include "daily/SlipCopy.h"
#include "platform/bizobj/TQcomMtsmr.h"

namespace
{

const slip::Kind &estimateKind()
{
    return TQcomMtsmr::kind();
}

const slipcopy::Pair &fromEstimate()
{
    return *slipcopy::pairOf(estimateKind(), TqcomJchDnpy::kind());
}

// Header position of the order's estimate link (no item code).
constexpr int kMtsmrLinkPos = 6;

const slipcopy::Pair &orderPair(const slip::Kind &source)
{
    // The pairs into the order are in the copy tables; a missing one is a fault of the tables.
    const slipcopy::Pair *pair = slipcopy::pairOf(source, TqcomJchDnpy::kind());
    Q_ASSERT(pair);
    return *pair;
}

// Header items taken again after the commits (range 0), which may have changed them.
const long kAfterCommits[] = { 2004, 1062, 1063, 1009, 19006, 2032 };

} // namespace

int TD020Proc::copySteps(const slip::Kind &src, QStringList &block, long sourceNo, short range, int mode,
    QString &errText, short step)
{
    const slipcopy::Pair &pair = orderPair(src);
    const bool estimate = &src == &estimateKind();
    if (estimate)
        m_mtsmrEdp = sourceNo;
    if (pair.head.count == 0) {
        // Purchase kinds: lines only.
        slipcopy::emptyLines(*this);
        SetData(2036, 0, 0, QString::number(slipcopy::copyLines(*this, src, block, pair)));
        return SetAllData(mode, errText) ? 0 : 2;
    }
    const QString billing = GetData(1187, 0, 0);
    if (step <= 1) {
        if (estimate)
            CopyMtsmrHead();
        else
            slipcopy::copyHead(*this, src, block, pair);
        if (!CommitCopied(1041, mode, errText))
            return 2;
    }
    if (step <= 2 && (!estimate || !billing.trimmed().isEmpty())) {
        if (estimate)
            SetData(1187, 0, 0, billing);
        if (!CommitCopied(1187, mode, errText))
            return 3;
    }
    if (range == 0) {
        if (estimate) {
            recopyMtsmrHead(false);
        } else {
            for (long code : kAfterCommits)
                SetData(code, 0, 0, slipcopy::headFrom(src, block, pair, int(code)));
        }
    }
    slipcopy::emptyLines(*this);
    const int copied = slipcopy::copyLines(*this, src, block, pair);
    for (int row = 0; row < copied; ++row) {
        if (GetSgyCd(19007, GetData(19007, 1, row)) == 1)
            SetData(2005, 1, row, GetData(19002, 0, 0));
    }
    SetData(2036, 0, 0, QString::number(copied));
    if (range == 0) {
        for (long code : { 2006L, 1048L, 1049L })
            SetData(code, 0, 0, QString());
        if (!estimate) {
            SetData(18001, 0, 0, QString());
            SetHeadData(kMtsmrLinkPos, QString());
        }
    }
    return SetAllData(mode, errText) ? 0 : 4;
}

QStringList &TD020Proc::mtsmrBlock()
{
    return copySources().block(SrcMtsmr);
}

bool TD020Proc::ReadMtsmr(long edp)
{
    QString err;
    m_mtsmrEdp = edp;
    return copySources().read(SrcMtsmr, edp, err);
}

void TD020Proc::CopyMtsmrHead()
{
    QStringList &block = mtsmrBlock();
    slipcopy::copyHead(*this, estimateKind(), block, fromEstimate());
    // The memo as the order's memo holds it: cut to its bytes, never inside a character.
    int digits = 0, decimals = 0;
    QString memo = slipcopy::head(estimateKind(), block, 18017);
    if (GetKetaSu(19006, digits, decimals) < 0 || digits <= 0)
        memo.clear();
    else if (cp932::byteLength(memo) > digits)
        memo = cp932::cut(memo, digits);
    block[estimateKind().headPositionOf(18017)] = memo;
    recopyMtsmrHead(false);
    SetHeadData(kMtsmrLinkPos, QString::number(m_mtsmrEdp));
    SetData(2036, 0, 0, QString::number(slipcopy::lineCount(estimateKind(), block, kMaxGyou)));
}

// The estimate's header items the commits of the customer may have changed:
// the ship-to (when the estimate names one), the staff, the memo (already
// cut) and the class; the take-over also the customer's name, the link,
// the estimate number and the sixth additional item.
void TD020Proc::recopyMtsmrHead(bool takeOver)
{
    const QStringList &e = mtsmrBlock();
    const slip::Kind &k = estimateKind();
    if (!slipcopy::head(k, e, 1062).isEmpty()) {
        SetData(1062, 0, 0, slipcopy::head(k, e, 1062));
        SetData(1063, 0, 0, slipcopy::head(k, e, 18016));
    }
    SetData(1009, 0, 0, slipcopy::head(k, e, 1009));
    SetData(19006, 0, 0, slipcopy::head(k, e, 18017));
    SetData(2032, 0, 0, slipcopy::head(k, e, 2032));
    if (takeOver) {
        SetData(1042, 0, 0, slipcopy::head(k, e, 1042));
        SetHeadData(kMtsmrLinkPos, QString::number(m_mtsmrEdp));
        SetData(18001, 0, 0, slipcopy::head(k, e, 18001));
        SetData(19014, 0, 0, slipcopy::head(k, e, 18029));
    }
}

void TD020Proc::CopyMtsmrMeisai(int dst, int src)
{
    slipcopy::copyLine(*this, estimateKind(), mtsmrBlock(), src, dst, fromEstimate());
    if (GetSgyCd(19007, GetData(19007, 1, dst)) == 1)
        SetData(2005, 1, dst, GetData(19002, 0, 0));
}

int TD020Proc::SetMtsmrData(long edp, long newFlag, short step, QString &errText)
{
    errText.clear();
    const QString billing = GetData(1187, 0, 0);
    switch (step) {
    case 0:
        m_mtsmrEdp = edp;
        (void)copySources().read(SrcMtsmr, edp, errText);
        return 1;
    case 1:
        CopyMtsmrHead();
        // An empty text: the commit is not skipped as unchanged.
        (void)SetField(1041, 0, errText, 0, 0, QString(), newFlag);
        return 2;
    case 2:
        if (!billing.trimmed().isEmpty()) {
            SetData(1187, 0, 0, billing);
            (void)SetField(1187, 0, errText, 0, 0, QString(), newFlag);
            return 3;
        }
        [[fallthrough]];
    case 3: {
        // Again, over what the commits changed.
        recopyMtsmrHead(true);
        const QString destination = GetData(19003, 0, 0);
        slipcopy::emptyLines(*this);
        int taken = 0;
        const int count = slipcopy::lineCount(estimateKind(), mtsmrBlock(), kMaxGyou);
        for (int i = 0; i < count; ++i) {
            if (!slipcopy::skipsLine(*this, estimateKind(), mtsmrBlock(), i, fromEstimate()))
                CopyMtsmrMeisai(taken++, i);
        }
        SetData(2036, 0, 0, QString::number(taken));
        for (long code : { 19003L, 2006L, 1048L, 1049L })
            SetData(code, 0, 0, QString());
        if (!destination.trimmed().isEmpty())
            SetData(19003, 0, 0, destination);
        (void)SetAllData(newFlag, errText);
        return 4;
    }
    case 4:
        // The estimate link, not the ship-to name, is what the take-over commits last.
        if (SetFieldAt(kMtsmrLinkPos, 0, errText, 0, int(newFlag)) != 0)
            return 5;
        copySources().release(SrcMtsmr);
        return 0;
    default:
        copySources().release(SrcMtsmr);
        return 0;
    }
}
