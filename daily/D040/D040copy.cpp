// TD040Proc: copies from other slips into the sales slip (F7).

#include "daily/D040/D040proc.h"

#include "daily/SlipCopy.h"

#include "base/StdFunc.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TDBCommon.h"
#include "base/Cp932.h"
#include "daily/DailyLog.h"

namespace
{

// The sales slip's header position without an item code that holds the
// estimate the slip was made from.
constexpr int kD040HeadMtsmrEdp = 12;

// clang-format off
// Items a copy empties so that the slip starts afresh: invoice issued,
// shipped, the two notes, the billed mark and the collection mark.
const long kFreshItems[] = {20009, 2006, 1048, 1049, 2012, 20011};
// clang-format on

const slipcopy::Pair &pairFrom(const slip::Kind &source)
{
    // The pairs of the sales slip are in the copy tables; a missing one is a fault of the tables.
    const slipcopy::Pair *pair = slipcopy::pairOf(source, TqcomUrgDnpy::kind());
    Q_ASSERT(pair);
    return *pair;
}

} // namespace

// ---------------------------------------------------------------------------
// Common parts

void TD040Proc::emptyLines()
{
    slipcopy::emptyLines(*this);
}

// The byte length of the slip memo (20013); 0 when it cannot be read.
int TD040Proc::memoLength()
{
    TqcomGeneralHelper g;
    QString err;
    const QString table = QStringLiteral("Kmk");
    QStringList data = { QStringLiteral("iKetaSu") };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return 0;
    data = QStringList { QStringLiteral("iKmkCd = ?") };
    if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { 20013 }, err) < 0)
        return 0;
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return 0;
    return TStdFunc::WtoL(data.at(0));
}

void TD040Proc::releaseCopySources()
{
    slipcopy::releaseSource(m_mtsmr, m_mtsmrBlock);
    slipcopy::releaseSource(m_jchDnpy, m_jchBlock);
    slipcopy::releaseSource(m_htchDnpy, m_htchBlock);
    slipcopy::releaseSource(m_shirDnpy, m_shirBlock);
}

// ---------------------------------------------------------------------------
// Estimate

namespace
{

const slip::Kind &mtsmrKind()
{
    return TQcomMtsmr::kind();
}

const slip::Kind &jchKind()
{
    return TqcomJchDnpy::kind();
}

// The source's value of a sales header item, by the copy table of the pair.
QString fromMtsmr(const QStringList &block, int code)
{
    return slipcopy::headFrom(mtsmrKind(), block, pairFrom(mtsmrKind()), code);
}

QString fromJch(const QStringList &block, int code)
{
    return slipcopy::headFrom(jchKind(), block, pairFrom(jchKind()), code);
}

} // namespace

// The estimate's header: customer and its name, staff, ship-to (only when
// the estimate names one), memo, class and line count.
void TD040Proc::copyMtsmrHead()
{
    const QStringList &e = m_mtsmrBlock;
    SetData(1041, 0, 0, fromMtsmr(e, 1041));
    SetData(1042, 0, 0, fromMtsmr(e, 1042));
    // The estimate has no billing customer: the commit of the customer fills
    // in the one its master names (a copied commit keeps what is there, so
    // the customer's own code would stay even where the head office pays).
    SetData(1187, 0, 0, QString());
    SetData(1188, 0, 0, QString());
    slipcopy::takePartnersTax(*this, mtsmrKind());
    copyMtsmrShipTo();
    SetData(1009, 0, 0, fromMtsmr(e, 1009));
    // The memo as the slip's memo holds it: cut to its bytes, never inside a character.
    const int length = memoLength();
    QString memo = fromMtsmr(e, 20013);
    if (length <= 0)
        memo.clear();
    else if (cp932::byteLength(memo) > length)
        memo = cp932::cut(memo, length);
    m_mtsmrBlock[mtsmrKind().headPositionOf(18017)] = memo;
    SetData(20013, 0, 0, memo);
    SetData(2032, 0, 0, fromMtsmr(e, 2032));
    SetData(2036, 0, 0, fromMtsmr(e, 2036));
}

void TD040Proc::copyMtsmrShipTo()
{
    const QStringList &e = m_mtsmrBlock;
    if (!fromMtsmr(e, 1062).isEmpty()) {
        SetData(1062, 0, 0, fromMtsmr(e, 1062));
        SetData(1063, 0, 0, fromMtsmr(e, 1063));
    }
}

// The estimate's lines into the emptied slip lines (headings, page breaks
// and subtotals are the estimate's own); 2036 the lines copied.
void TD040Proc::copyMtsmrLines()
{
    const int copied = slipcopy::copyLines(*this, mtsmrKind(), m_mtsmrBlock, pairFrom(mtsmrKind()));
    SetData(2036, 0, 0, QString::number(copied));
}

int TD040Proc::CopyFromMtsmr(short range, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    const QString billing = GetData(1187, 0, 0);
    if (startStep <= 0 && !slipcopy::readEstimate(m_mtsmr, m_mtsmrBlock, sourceNo, errText))
        return 1;
    const QStringList &e = m_mtsmrBlock;
    if (range != 1) {
        if (startStep <= 1) {
            copyMtsmrHead();
            if (!CommitCopied(1041, mode, errText))
                return 2;
        }
        if (startStep <= 2 && !billing.isEmpty()) {
            // The name comes with the code (a copied commit would keep the one there).
            SetData(1187, 0, 0, billing);
            SetData(1188, 0, 0, QString());
            if (!CommitCopied(1187, mode, errText))
                return 3;
        }
    }
    if (startStep <= 3) {
        if (range == 0) {
            // Again, for the commits may have changed them.
            copyMtsmrShipTo();
            for (long code : { 1009L, 20013L, 2032L })
                SetData(code, 0, 0, fromMtsmr(e, code));
        }
        copyMtsmrLines();
        if (range == 0) {
            for (long code : kFreshItems)
                SetData(code, 0, 0, QStringLiteral(""));
        }
        if (!SetAllData(mode, errText))
            return 4;
    }
    slipcopy::releaseSource(m_mtsmr, m_mtsmrBlock);
    return 0;
}

// ---------------------------------------------------------------------------
// Order received

// The order's header items of the copy table but the reference (20021).
void TD040Proc::copyJchDnpyHead()
{
    const slipcopy::Pair &pair = pairFrom(jchKind());
    for (int i = 0; i < pair.head.count; ++i) {
        const int code = pair.head.items[i].to;
        if (code != 20021)
            SetData(code, 0, 0, fromJch(m_jchBlock, code));
    }
}

int TD040Proc::CopyFromJchDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    if (startStep <= 0 && !slipcopy::readKept(m_jchDnpy, m_jchBlock, sourceNo, errText))
        return 1;
    const QStringList &o = m_jchBlock;
    if (range != 1) {
        if (startStep <= 1) {
            copyJchDnpyHead();
            slipcopy::takePartnersTax(*this, jchKind());
            if (!CommitCopied(1041, mode, errText))
                return 2;
        }
        if (startStep <= 2) {
            SetData(1187, 0, 0, fromJch(o, 1187));
            if (!CommitCopied(1187, mode, errText))
                return 3;
        }
    }
    if (startStep <= 3) {
        if (range == 0) {
            for (long code : { 1062L, 1063L, 1009L, 20013L, 2004L, 2032L })
                SetData(code, 0, 0, fromJch(o, code));
        }
        // The order's own line count stays (taken with the header).
        slipcopy::copyLines(*this, jchKind(), o, pairFrom(jchKind()));
        if (range == 0) {
            for (long code : kFreshItems)
                SetData(code, 0, 0, QStringLiteral(""));
            SetData(18001, 0, 0, QStringLiteral(""));
            SetHeadData(kD040HeadMtsmrEdp, QStringLiteral(""));
        }
        if (!SetAllData(mode, errText))
            return 4;
    }
    slipcopy::releaseSource(m_jchDnpy, m_jchBlock);
    return 0;
}

// ---------------------------------------------------------------------------
// Another sales slip

// The header of the source slip, committing the customer, the billing
// customer and the transaction kind; false (errText set) when a commit
// stops the pass. A warning the operator has confirmed does not stop it.
bool TD040Proc::copyUrgDnpyHead(int mode, bool confirmed, QString &errText)
{
    const QStringList &s = m_urgSrcBlock;
    const slipcopy::Pair &pair = pairFrom(kind());
    auto commit = [&](long code) {
        QString err;
        if (CommitCopied(code, mode, err) || (confirmed && !TDBCommon::IsError(err)))
            return true;
        errText = err;
        return false;
    };
    auto copy = [&](long code) { SetData(code, 0, 0, slipcopy::headFrom(kind(), s, pair, int(code))); };
    copy(20003);
    copy(1041);
    if (!commit(1041))
        return false;
    copy(1187);
    if (!commit(1187))
        return false;
    copy(20003);
    if (TStdFunc::WtoL(GetData(20003, 0, 0)) == 1) {
        // A cash slip is not billed.
        for (long code : { 2008L, 2009L, 20009L, 2010L, 20010L })
            SetData(code, 0, 0, QStringLiteral(""));
    }
    if (!commit(20003))
        return false;
    // The rest of the table, after the three commits.
    for (int i = 0; i < pair.head.count; ++i) {
        const int code = pair.head.items[i].to;
        if (code != 20003 && code != 1041 && code != 1187)
            copy(code);
    }
    return true;
}

int TD040Proc::CopyFromUrgDnpy(
    short range, long sourceNo, int mode, QString &errText, short startStep, bool confirmed)
{
    errText.clear();
    if (startStep <= 0) {
        // A reader of its own beside the slip's object, for this read only.
        std::unique_ptr<TqcomUrgDnpy> source;
        bool existed = false;
        if (!slipcopy::makeSource(source, &existed, errText))
            return 1;
        const bool read = slipcopy::readSource(*source, true, m_urgSrcBlock, kSlotCount, sourceNo, errText);
        source.reset();
        if (!read)
            return 1;
    }
    if (startStep <= 1 && range != 1 && !copyUrgDnpyHead(mode, confirmed, errText))
        return 2;
    if (startStep <= 3) {
        if (range == 0 && !copyUrgDnpyHead(mode, confirmed, errText))
            return 2;
        const QStringList &s = m_urgSrcBlock;
        const slip::Kind &k = kind();
        const QString trKind = slipcopy::head(k, s, 20003);
        emptyLines();
        const int count = slipcopy::lineCount(k, s, kMaxGyou);
        for (int i = 0; i < count; ++i) {
            slipcopy::copyLine(*this, k, s, i, i, pairFrom(k));
            // The warehouse only on the lines that move stock.
            const int work = GetSgyCd(20014, slipcopy::lineItem(k, s, i, 20014));
            if (work == 1 || work == 2)
                SetData(1032, 1, i, slipcopy::lineItem(k, s, i, 1032));
        }
        if (range == 0) {
            SetData(20003, 0, 0, QStringLiteral(""));
            for (long code : kFreshItems)
                SetData(code, 0, 0, QStringLiteral(""));
            SetData(18001, 0, 0, QStringLiteral(""));
            SetHeadData(kD040HeadMtsmrEdp, QStringLiteral(""));
        }
        if (!trKind.isEmpty())
            SetData(20003, 0, 0, trKind);
        if (!SetAllData(mode, errText))
            return 4;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Purchase order and purchase slip: the lines only

int TD040Proc::CopyFromHtchDnpy(short, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    if (startStep <= 0 && !slipcopy::readKept(m_htchDnpy, m_htchBlock, sourceNo, errText))
        return 1;
    if (startStep <= 1) {
        slipcopy::copyLines(*this, TqcomHtchDnpy::kind(), m_htchBlock, pairFrom(TqcomHtchDnpy::kind()));
        if (!SetAllData(mode, errText))
            return 2;
    }
    slipcopy::releaseSource(m_htchDnpy, m_htchBlock);
    return 0;
}

int TD040Proc::CopyFromShirDnpy(short, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    if (startStep <= 0 && !slipcopy::readKept(m_shirDnpy, m_shirBlock, sourceNo, errText))
        return 1;
    if (startStep <= 1) {
        slipcopy::copyLines(*this, TqcomShirDnpy::kind(), m_shirBlock, pairFrom(TqcomShirDnpy::kind()));
        if (!SetAllData(mode, errText))
            return 2;
    }
    slipcopy::releaseSource(m_shirDnpy, m_shirBlock);
    return 0;
}

// ---------------------------------------------------------------------------
// An order or an estimate named by its number in the header

namespace
{

bool nonZero(const QString &text)
{
    const _CDecimal v = slipmath::value(text);
    return v > _CDecimal(QStringLiteral("0.001")) || v < _CDecimal(QStringLiteral("-0.001"));
}

// Items of an order line by code (the open quantity is the order's 2014).
QString orderLine(const QStringList &block, int line, int code)
{
    return slipcopy::lineItem(jchKind(), block, line, code);
}

} // namespace

short TD040Proc::CheckJyutyu(long edp, bool &openLines)
{
    openLines = false;
    QString err;
    if (!slipcopy::readKept(m_jchDnpy, m_jchBlock, edp, err))
        return 0;
    const QStringList &o = m_jchBlock;
    const int state = GetSgyCd(19004, slipcopy::head(jchKind(), o, 19004));
    if (state == 4)
        return -2;
    if (state == 3)
        return 1;
    if (GetSgyCd(19003, slipcopy::head(jchKind(), o, 19003)) == 2)
        return -1;
    // Only the lines the order uses are looked at (an empty line is not an open one).
    const int count = slipcopy::lineCount(jchKind(), o, kMaxGyou);
    for (int j = 0; j < count && !openLines; ++j)
        openLines = GetSgyCd(19007, orderLine(o, j, 19007)) != 1 || nonZero(orderLine(o, j, 2014));
    return 1;
}

bool TD040Proc::PasteJyutyuLine(int n, int j, long edp, long &formulaKept)
{
    const QStringList &o = m_jchBlock;
    auto src = [&](int code) { return orderLine(o, j, code); };
    SetData(20052, 1, n, QString::number(n + 1));
    const QString kind = slipcopy::lineKind(*this, jchKind(), pairFrom(jchKind()), src(19007));
    SetData(20014, 1, n, kind);
    if (GetSgyCd(20014, kind) <= 2) {
        SetMeisaiData(n, OrderLinkSlot(), QString::number(edp));
        SetData(19001, 1, n, slipcopy::head(jchKind(), o, 19001));
        SetData(19045, 1, n, src(19045));
    }
    SetData(1032, 1, n, src(1032));
    for (long code : { 1013L, 1014L, 1018L, 1019L, 1020L, 1089L })
        SetData(code, 1, n, src(code));
    // The line delivers what is still open; the quantity ordered (受注数)
    // shows that same open quantity beside it.
    const QString open = src(2014);
    SetData(2014, 1, n, open);
    SetData(1087, 1, n, open);
    bool marked = false;
    const long formula = src(1089).trimmed().toLong();
    if (GetKsnshkKb(formula) == 2 && slipmath::value(src(1087)) != slipmath::value(open)) {
        // The formula's inputs give the whole ordered quantity, not the open one:
        // the line takes the open quantity and the formula comes back after the hand-over.
        formulaKept = formula;
        marked = true;
        for (long code : { 1089L, 1091L, 1092L, 1093L })
            SetData(code, 1, n, QString());
    } else {
        for (long code : { 1091L, 1092L, 1093L })
            SetData(code, 1, n, src(code));
    }
    const QString pack = src(1028);
    SetData(1028, 1, n, pack);
    QString packs;
    if (nonZero(pack)) {
        // Packs to one decimal, cut; a count beyond the decimals' range stays empty.
        try {
            packs = slipmath::text(
                slipmath::round(slipmath::value(open) / slipmath::value(pack), 1, slipmath::Rounding::Down));
        } catch (...) {
            packs.clear();
        }
    }
    SetData(1086, 1, n, packs);
    for (long code : { 1021L, 1088L, 10024L, 1012L, 1129L, 2003L })
        SetData(code, 1, n, src(code));
    SetData(20015, 1, n, src(19008));
    for (long code : { 2023L, 2024L, 2025L, 2026L })
        SetData(code, 1, n, src(code));
    return marked;
}

int TD040Proc::PasteJyutyu(long edp, int mode, QString &errText, int step)
{
    errText.clear();
    const QStringList &o = m_jchBlock;
    switch (step) {
    case 0:
        (void)slipcopy::readKept(m_jchDnpy, m_jchBlock, edp, errText);
        return 1;
    case 1:
        SetData(1041, 0, 0, fromJch(o, 1041));
        slipcopy::takePartnersTax(*this, jchKind());
        (void)CommitCopied(1041, mode, errText);
        return 2;
    case 2:
        SetData(1187, 0, 0, fromJch(o, 1187));
        (void)CommitCopied(1187, mode, errText);
        return 3;
    case 3: {
        SetData(20007, 0, 0, QStringLiteral("1"));
        SetData(20006, 0, 0, QStringLiteral("0"));
        copyJchDnpyHead();
        SetData(20021, 0, 0, fromJch(o, 20021));
        const QString trKind = GetData(20003, 0, 0);
        emptyLines();
        QList<std::pair<int, long>> formulas;
        int taken = 0;
        int lastKind = 0;
        const int count = slipcopy::lineCount(jchKind(), o, kMaxGyou);
        for (int j = 0; j < count && taken < kMaxGyou; ++j) {
            const int k = GetSgyCd(19007, orderLine(o, j, 19007));
            if (k == 2 && lastKind != 1)
                continue;
            if (k == 1 && !nonZero(orderLine(o, j, 2014)))
                continue; // delivered in full
            long formula = 0;
            if (PasteJyutyuLine(taken, j, edp, formula))
                formulas.append({ taken, formula });
            if (k <= 2) {
                CommitLogged(1087, taken, 0, mode);
                CommitLogged(1088, taken, 0, mode);
            }
            lastKind = k;
            ++taken;
        }
        SetData(2036, 0, 0, QString::number(taken));
        SetData(20003, 0, 0, QString());
        SetHeadData(kD040HeadMtsmrEdp, QString());
        SetData(18001, 0, 0, QString());
        for (long code : kFreshItems)
            SetData(code, 0, 0, QString());
        if (!trKind.trimmed().isEmpty())
            SetData(20003, 0, 0, trKind);
        if (!SetAllData(mode, errText))
            return 4;
        for (const auto &[row, formula] : formulas) {
            SetData(1089, 1, row, QString::number(formula));
            CommitLogged(1089, row, 0, mode);
        }
        slipcopy::releaseSource(m_jchDnpy, m_jchBlock);
        return 0;
    }
    default:
        slipcopy::releaseSource(m_jchDnpy, m_jchBlock);
        return 0;
    }
}

short TD040Proc::CheckMtsmr(long edp)
{
    QString err;
    return slipcopy::readEstimate(m_mtsmr, m_mtsmrBlock, edp, err) ? 1 : 0;
}

int TD040Proc::PasteMtsmr(long edp, int mode, QString &errText, int step)
{
    errText.clear();
    const QStringList &e = m_mtsmrBlock;
    const QString billing = GetData(1187, 0, 0);
    switch (step) {
    case 0:
        (void)slipcopy::readEstimate(m_mtsmr, m_mtsmrBlock, edp, errText);
        return 1;
    case 1:
        copyMtsmrHead();
        SetHeadData(kD040HeadMtsmrEdp, QString::number(edp));
        SetData(18001, 0, 0, fromMtsmr(e, 18001));
        (void)CommitCopied(1041, mode, errText);
        return 2;
    case 2:
        if (!billing.trimmed().isEmpty()) {
            SetData(1187, 0, 0, billing);
            (void)CommitCopied(1187, mode, errText);
            return 3;
        }
        [[fallthrough]];
    case 3: {
        copyMtsmrShipTo();
        for (long code : { 1042L, 1009L, 20013L })
            SetData(code, 0, 0, fromMtsmr(e, code));
        SetHeadData(kD040HeadMtsmrEdp, QString::number(edp));
        for (long code : { 18001L, 2032L, 20021L })
            SetData(code, 0, 0, fromMtsmr(e, code));
        const QString trKind = GetData(20003, 0, 0);
        copyMtsmrLines();
        SetData(20003, 0, 0, QString());
        for (long code : kFreshItems)
            SetData(code, 0, 0, QString());
        if (!trKind.trimmed().isEmpty())
            SetData(20003, 0, 0, trKind);
        (void)SetAllData(mode, errText);
        return 4;
    }
    case 4:
        if (SetFieldAt(kD040HeadMtsmrEdp, 0, errText, 0, mode) != 0)
            return 5;
        slipcopy::releaseSource(m_mtsmr, m_mtsmrBlock);
        return 0;
    default:
        slipcopy::releaseSource(m_mtsmr, m_mtsmrBlock);
        return 0;
    }
}

QString TD040Proc::GetJyutyuNo() const
{
    const int count = LineCount();
    for (int row = 0; row < count; ++row) {
        const QString no = GetData(19001, 1, row).trimmed();
        if (!no.isEmpty())
            return no;
    }
    return QString();
}
