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

} // namespace

bool TD020Proc::ReadMtsmr(long edp)
{
    QString err;
    m_mtsmrEdp = edp;
    return slipcopy::readKept(m_mtsmr, m_mtsmrBlock, edp, err);
}

void TD020Proc::CopyMtsmrHead()
{
    const QStringList &e = m_mtsmrBlock;
    slipcopy::copyHead(*this, estimateKind(), e, fromEstimate());
    if (!slipcopy::head(estimateKind(), e, 1062).isEmpty()) {
        SetData(1062, 0, 0, slipcopy::head(estimateKind(), e, 1062));
        SetData(1063, 0, 0, cp932::cut(slipcopy::head(estimateKind(), e, 18016), 60));
    }
    // The memo as the order's memo holds it: cut to its bytes, never inside a character.
    int digits = 0, decimals = 0;
    QString memo = slipcopy::head(estimateKind(), e, 18017);
    if (GetKetaSu(19006, digits, decimals) < 0 || digits <= 0)
        memo.clear();
    else if (cp932::byteLength(memo) > digits)
        memo = cp932::cut(memo, digits);
    m_mtsmrBlock[estimateKind().headPositionOf(18017)] = memo;
    SetData(19006, 0, 0, memo);
    SetHeadData(kMtsmrLinkPos, QString::number(m_mtsmrEdp));
    SetData(2036, 0, 0, QString::number(slipcopy::lineCount(estimateKind(), e, kMaxGyou)));
}

void TD020Proc::CopyMtsmrMeisai(int dst, int src)
{
    slipcopy::copyLine(*this, estimateKind(), m_mtsmrBlock, src, dst, fromEstimate());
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
        (void)slipcopy::readKept(m_mtsmr, m_mtsmrBlock, edp, errText);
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
        CopyMtsmrHead();
        const QString destination = GetData(19003, 0, 0);
        slipcopy::emptyLines(*this);
        int taken = 0;
        const int count = slipcopy::lineCount(estimateKind(), m_mtsmrBlock, kMaxGyou);
        for (int i = 0; i < count; ++i) {
            if (!slipcopy::skipsLine(*this, estimateKind(), m_mtsmrBlock, i, fromEstimate()))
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
        slipcopy::releaseSource(m_mtsmr, m_mtsmrBlock);
        return 0;
    default:
        slipcopy::releaseSource(m_mtsmr, m_mtsmrBlock);
        return 0;
    }
}
