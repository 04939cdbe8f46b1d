// TD040Proc: copies from other slips into the sales slip (F7).

#include "daily/D040/D040proc.h"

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

#include <exception>
#include <iterator>
#include <new>

namespace
{

const QString kOutOfMemory = QStringLiteral("0000E_OUTOFMEMORY");

// Header positions of the sales slip that have no item code of their own.
constexpr int kHeadMtsmrEdp = 12; // the estimate the slip was made from

// A span of line positions copied from a source line: sales position `to`
// onwards from source position `from` onwards.
struct CopySpan {
    int to;
    int from;
    int count;
};

// clang-format off
// Sales line positions filled from a source line, by source kind.
const CopySpan kMtsmrLine[] = {{8, 2, 18}, {26, 20, 1}, {28, 21, 4}};
const CopySpan kJchLine[] = {{2, 2, 1}, {8, 6, 18}, {26, 24, 1}, {28, 25, 4}};
const CopySpan kUrgLine[] = {{8, 8, 19}, {28, 28, 4}};
const CopySpan kHtchLine[] = {{2, 2, 1}, {8, 7, 14}, {23, 21, 2}, {26, 24, 1}, {28, 25, 4}};
const CopySpan kShirLine[] = {{2, 2, 1}, {8, 10, 14}, {23, 24, 2}, {26, 26, 1}, {28, 27, 4}};

// Items a copy empties so that the slip starts afresh: invoice issued,
// shipped, the two notes, the billed mark and the collection mark.
const long kFreshItems[] = {20009, 2006, 1048, 1049, 2012, 20011};
// clang-format on

QString at(const QStringList &block, int pos)
{
    return pos >= 0 && pos < block.size() && !block.at(pos).isNull() ? block.at(pos) : QStringLiteral("");
}

// The line count a source block gives: 0 for an empty text or no number, at most 99.
int countOf(const QStringList &block, int pos)
{
    return qBound(0, TStdFunc::WtoL(at(block, pos)), TD040Proc::kMaxGyou);
}

template <class Obj> bool makeSource(std::unique_ptr<Obj> &obj, bool *existed, QString &errText)
{
    *existed = bool(obj);
    if (obj)
        return true;
    try {
        obj = std::make_unique<Obj>();
    } catch (const std::bad_alloc &) {
        errText = kOutOfMemory;
        return false;
    }
    return true;
}

// Reads the slip with the EDP number into the block of its business object.
template <class Obj>
bool readSource(Obj &obj, bool existed, QStringList &block, int slots, long sourceNo, QString &errText)
{
    if (block.size() < slots)
        block = QStringList(slots, QString());
    QString sError;
    long ret = 0;
    if (existed)
        obj.DoProc(6, 50, 0, 0, block, sError, ret);
    obj.DoProc(6, 49, 0, 0, block, sError, ret);
    block[0] = QString::asprintf("[=%ld]", sourceNo);
    try {
        for (long sub : { 0L, 3L }) {
            sError.clear();
            obj.DoProc(0, sub, 0, 0, block, sError, ret);
            if (TD040Proc::HasErrMsg(sError)) {
                errText = sError;
                return false;
            }
        }
    } catch (const std::exception &e) {
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

template <class Obj>
bool readKept(std::unique_ptr<Obj> &obj, QStringList &block, long sourceNo, QString &errText)
{
    bool existed = false;
    return makeSource(obj, &existed, errText)
        && readSource(*obj, existed, block, Obj::kSlotCount, sourceNo, errText);
}

template <class Obj> void releaseSource(std::unique_ptr<Obj> &obj, QStringList &block)
{
    if (!obj)
        return;
    QString sError;
    long ret = 0;
    obj->DoProc(6, 50, 0, 0, block, sError, ret);
    obj.reset();
}

// The sales line kind of a source line kind, by their work codes: the
// estimate and the order lack the sales return (2), the purchase order and
// the purchase slip lack the advance and the shipping kinds.
QString salesLineKind(TD040Proc &p, long kindItem, const QString &sourceKind)
{
    const int m = p.GetSgyCd(kindItem, sourceKind);
    int sales = m;
    if (kindItem == 18022 || kindItem == 19007) {
        sales = m < 2 ? m : m + 1;
    } else if (kindItem == 23008) {
        static const int kOrderToSales[] = { 0, 1, 3, 4, 7, 8, 9 };
        if (m >= 0 && m < int(std::size(kOrderToSales)))
            sales = kOrderToSales[m];
    } else if (kindItem == 24010) {
        static const int kPurchaseToSales[] = { 0, 1, 2, 3, 4, 7, 8, 9 };
        if (m >= 0 && m < int(std::size(kPurchaseToSales)))
            sales = kPurchaseToSales[m];
    }
    return QString::number(p.GetKoteiKbnCd(20014, sales));
}

// Source line srcLine of a block (head positions, items a line) into sales
// line dstLine; kindItem 0 takes the line kind as it is.
template <size_t N>
void copyLine(TD040Proc &p, const QStringList &src, int srcHead, int srcItems, int srcLine, int dstLine,
    long kindItem, const CopySpan (&spans)[N])
{
    const int base = srcHead + srcLine * srcItems;
    p.SetMeisaiData(dstLine, 0, QString::number(dstLine + 1));
    const QString kind = at(src, base + 1);
    p.SetMeisaiData(dstLine, 1, kindItem == 0 ? kind : salesLineKind(p, kindItem, kind));
    for (const CopySpan &s : spans) {
        for (int i = 0; i < s.count; ++i)
            p.SetMeisaiData(dstLine, s.to + i, at(src, base + s.from + i));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Common parts

void TD040Proc::emptyLines()
{
    const QString empty = QStringLiteral("");
    for (int row = 0; row < kMaxGyou; ++row) {
        for (int pos = 0; pos < kMeisaiCount; ++pos)
            SetMeisaiData(row, pos, empty);
    }
}

// A header item committed as a copied item (names and other values that
// the master gives are then taken only where the slip has none).
bool TD040Proc::commitCopied(long code, int mode, QString &errText)
{
    return SetField(code, 0, errText, 1, 0, QString(), mode) == 0;
}

// A line item committed on the way, the step going on either way: a refusal
// is only logged.
void TD040Proc::commitLogged(long code, long row, short copyFlag, int mode)
{
    QString err;
    if (SetField(code, 1, err, copyFlag, row, QString(), mode) != 0)
        qCWarning(lcDaily) << "slip field" << code << "not set:" << err;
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
    releaseSource(m_mtsmr, m_mtsmrBlock);
    releaseSource(m_jchDnpy, m_jchBlock);
    releaseSource(m_htchDnpy, m_htchBlock);
    releaseSource(m_shirDnpy, m_shirBlock);
}

// ---------------------------------------------------------------------------
// Estimate

// Estimate header positions: 11 customer, 12 its name, 19 staff, 20 ship-to,
// 21 its name, 24 memo, 25 class, 58 line count.
void TD040Proc::copyMtsmrHead()
{
    const QStringList &e = m_mtsmrBlock;
    SetData(1041, 0, 0, at(e, 11));
    SetData(1042, 0, 0, at(e, 12));
    // The estimate has no billing customer: the commit of the customer fills
    // in the one its master names (a copied commit keeps what is there, so
    // the customer's own code would stay even where the head office pays).
    SetData(1187, 0, 0, QString());
    SetData(1188, 0, 0, QString());
    if (!at(e, 20).isEmpty()) {
        SetData(1062, 0, 0, at(e, 20));
        SetData(1063, 0, 0, at(e, 21));
    }
    SetData(1009, 0, 0, at(e, 19));
    // The memo as the slip's memo holds it: cut to its bytes, never inside a character.
    const int length = memoLength();
    QString memo = at(e, 24);
    if (length <= 0)
        memo.clear();
    else if (cp932::byteLength(memo) > length)
        memo = cp932::cut(memo, length);
    m_mtsmrBlock[24] = memo;
    SetData(20013, 0, 0, memo);
    SetData(2032, 0, 0, at(e, 25));
    SetData(2036, 0, 0, at(e, 58));
}

// The estimate's lines into the emptied slip lines; 2036 the lines copied.
void TD040Proc::copyMtsmrLines()
{
    const QStringList &e = m_mtsmrBlock;
    emptyLines();
    const int count = countOf(e, 58);
    int copied = 0;
    for (int i = 0; i < count; ++i) {
        // Headings, page breaks and subtotals (work codes 9 on) are the estimate's own.
        const int base = TQcomMtsmr::kHeadCount + i * TQcomMtsmr::kLineItems;
        if (GetSgyCd(18022, at(e, base + 1)) >= 9)
            continue;
        copyLine(*this, e, TQcomMtsmr::kHeadCount, TQcomMtsmr::kLineItems, i, copied, 18022, kMtsmrLine);
        ++copied;
    }
    SetData(2036, 0, 0, QString::number(copied));
}

int TD040Proc::CopyFromMtsmr(short range, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    const QString billing = GetData(1187, 0, 0);
    if (startStep <= 0 && !readKept(m_mtsmr, m_mtsmrBlock, sourceNo, errText))
        return 1;
    const QStringList &e = m_mtsmrBlock;
    if (range != 1) {
        if (startStep <= 1) {
            copyMtsmrHead();
            if (!commitCopied(1041, mode, errText))
                return 2;
        }
        if (startStep <= 2 && !billing.isEmpty()) {
            // The name comes with the code (a copied commit would keep the one there).
            SetData(1187, 0, 0, billing);
            SetData(1188, 0, 0, QString());
            if (!commitCopied(1187, mode, errText))
                return 3;
        }
    }
    if (startStep <= 3) {
        if (range == 0) {
            // Again, for the commits may have changed them.
            if (!at(e, 20).isEmpty()) {
                SetData(1062, 0, 0, at(e, 20));
                SetData(1063, 0, 0, at(e, 21));
            }
            SetData(1009, 0, 0, at(e, 19));
            SetData(20013, 0, 0, at(e, 24));
            SetData(2032, 0, 0, at(e, 25));
        }
        copyMtsmrLines();
        if (range == 0) {
            for (long code : kFreshItems)
                SetData(code, 0, 0, QStringLiteral(""));
        }
        if (!SetAllData(mode, errText))
            return 4;
    }
    releaseSource(m_mtsmr, m_mtsmrBlock);
    return 0;
}

// ---------------------------------------------------------------------------
// Order received

// Order header positions: 5 direct delivery 2004, 8 customer, 9 its name,
// 11 ship-to, 12 its name, 13 staff, 14 billing customer, 15 its name,
// 19 memo 19006, 20 class, 52 line count.
void TD040Proc::copyJchDnpyHead()
{
    const QStringList &o = m_jchBlock;
    // clang-format off
    static const struct { long code; int pos; } kHead[] = {
        {1041, 8}, {1042, 9}, {1062, 11}, {1063, 12}, {1009, 13}, {1187, 14}, {1188, 15}, {2004, 5},
        {20013, 19}, {2032, 20}, {2036, 52},
    };
    // clang-format on
    for (const auto &h : kHead)
        SetData(h.code, 0, 0, at(o, h.pos));
}

int TD040Proc::CopyFromJchDnpy(short range, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    if (startStep <= 0 && !readKept(m_jchDnpy, m_jchBlock, sourceNo, errText))
        return 1;
    const QStringList &o = m_jchBlock;
    if (range != 1) {
        if (startStep <= 1) {
            copyJchDnpyHead();
            SetData(1041, 0, 0, at(o, 8));
            if (!commitCopied(1041, mode, errText))
                return 2;
        }
        if (startStep <= 2) {
            SetData(1187, 0, 0, at(o, 14));
            if (!commitCopied(1187, mode, errText))
                return 3;
        }
    }
    if (startStep <= 3) {
        if (range == 0) {
            SetData(1062, 0, 0, at(o, 11));
            SetData(1063, 0, 0, at(o, 12));
            SetData(1009, 0, 0, at(o, 13));
            SetData(20013, 0, 0, at(o, 19));
            SetData(2004, 0, 0, at(o, 5));
            SetData(2032, 0, 0, at(o, 20));
        }
        emptyLines();
        const int count = countOf(o, 52);
        for (int i = 0; i < count; ++i) {
            copyLine(*this, o, TqcomJchDnpy::kHeadCount, TqcomJchDnpy::kLineItems, i, i, 19007, kJchLine);
        }
        if (range == 0) {
            for (long code : kFreshItems)
                SetData(code, 0, 0, QStringLiteral(""));
            SetData(18001, 0, 0, QStringLiteral(""));
            SetHeadData(kHeadMtsmrEdp, QStringLiteral(""));
        }
        if (!SetAllData(mode, errText))
            return 4;
    }
    releaseSource(m_jchDnpy, m_jchBlock);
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
    auto commit = [&](long code) {
        QString err;
        if (commitCopied(code, mode, err) || (confirmed && !TDBCommon::IsError(err)))
            return true;
        errText = err;
        return false;
    };
    auto copy = [&](long code) {
        const int pos = GetHeadIndex(code) - 1;
        SetHeadData(pos, at(s, pos));
    };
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
    for (long code :
        { 1188L, 2004L, 20004L, 20005L, 1053L, 20006L, 20013L, 2032L, 2036L, 1042L, 1062L, 1063L, 1009L })
        copy(code);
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
        if (!makeSource(source, &existed, errText))
            return 1;
        const bool read = readSource(*source, true, m_urgSrcBlock, kSlotCount, sourceNo, errText);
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
        const QString trKind = at(s, GetHeadIndex(20003) - 1);
        emptyLines();
        const int count = countOf(s, GetHeadIndex(2036) - 1);
        for (int i = 0; i < count; ++i) {
            copyLine(*this, s, kHeadCount, kMeisaiCount, i, i, 0, kUrgLine);
            // The warehouse only on the lines that move stock.
            const int base = kHeadCount + i * kMeisaiCount;
            const int work = GetSgyCd(20014, at(s, base + 1));
            if (work == 1 || work == 2)
                SetMeisaiData(i, 2, at(s, base + 2));
        }
        if (range == 0) {
            SetData(20003, 0, 0, QStringLiteral(""));
            for (long code : kFreshItems)
                SetData(code, 0, 0, QStringLiteral(""));
            SetData(18001, 0, 0, QStringLiteral(""));
            SetHeadData(kHeadMtsmrEdp, QStringLiteral(""));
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
    if (startStep <= 0 && !readKept(m_htchDnpy, m_htchBlock, sourceNo, errText))
        return 1;
    if (startStep <= 1) {
        emptyLines();
        const int count = countOf(m_htchBlock, TqcomHtchDnpy::kCountPos);
        for (int i = 0; i < count; ++i) {
            copyLine(*this, m_htchBlock, TqcomHtchDnpy::kHeadCount, TqcomHtchDnpy::kLineItems, i, i, 23008,
                kHtchLine);
        }
        if (!SetAllData(mode, errText))
            return 2;
    }
    releaseSource(m_htchDnpy, m_htchBlock);
    return 0;
}

int TD040Proc::CopyFromShirDnpy(short, long sourceNo, int mode, QString &errText, short startStep)
{
    errText.clear();
    if (startStep <= 0 && !readKept(m_shirDnpy, m_shirBlock, sourceNo, errText))
        return 1;
    if (startStep <= 1) {
        emptyLines();
        const int count = countOf(m_shirBlock, TqcomShirDnpy::kCountPos);
        for (int i = 0; i < count; ++i) {
            copyLine(*this, m_shirBlock, TqcomShirDnpy::kHeadCount, TqcomShirDnpy::kLineItems, i, i, 24010,
                kShirLine);
        }
        if (!SetAllData(mode, errText))
            return 2;
    }
    releaseSource(m_shirDnpy, m_shirBlock);
    return 0;
}

// ---------------------------------------------------------------------------
// An order or an estimate named by its number in the header

namespace
{

// Order line positions (from 0): 0 line number, 1 kind, 2 warehouse, 5 open
// quantity 2014, 6 to 10 product, name and attributes, 11 formula, 12 to 14
// formula values, 15 pack quantity, 17 quantity, 18 to 23 unit .. tax
// handling, 24 line memo, 25 to 28 tax and amount.
constexpr int kOrderOpenQty = 5;
constexpr int kOrderQty = 17;
constexpr int kOrderPack = 15;

bool nonZero(const QString &text)
{
    const _CDecimal v = slipmath::value(text);
    return v > _CDecimal(QStringLiteral("0.001")) || v < _CDecimal(QStringLiteral("-0.001"));
}

} // namespace

short TD040Proc::CheckJyutyu(long edp, bool &openLines)
{
    openLines = false;
    QString err;
    if (!readKept(m_jchDnpy, m_jchBlock, edp, err))
        return 0;
    const QStringList &o = m_jchBlock;
    const int state = GetSgyCd(19004, at(o, 4));
    if (state == 4)
        return -2;
    if (state == 3)
        return 1;
    if (GetSgyCd(19003, at(o, 3)) == 2)
        return -1;
    // Only the lines the order uses are looked at (an empty line is not an open one).
    const int count = countOf(o, 52);
    for (int j = 0; j < count && !openLines; ++j) {
        const int base = TqcomJchDnpy::kHeadCount + j * TqcomJchDnpy::kLineItems;
        openLines = GetSgyCd(19007, at(o, base + 1)) != 1 || nonZero(at(o, base + kOrderOpenQty));
    }
    return 1;
}

bool TD040Proc::PasteJyutyuLine(int n, int j, long edp, long &formulaKept)
{
    const QStringList &o = m_jchBlock;
    const int base = TqcomJchDnpy::kHeadCount + j * TqcomJchDnpy::kLineItems;
    auto src = [&](int pos) { return at(o, base + pos); };
    SetData(20052, 1, n, QString::number(n + 1));
    const QString kind = salesLineKind(*this, 19007, src(1));
    SetData(20014, 1, n, kind);
    if (GetSgyCd(20014, kind) <= 2) {
        SetMeisaiData(n, 4, QString::number(edp));
        SetData(19001, 1, n, at(o, 1));
        SetData(19045, 1, n, src(0));
    }
    SetData(2014, 1, n, QStringLiteral("0"));
    SetData(1032, 1, n, src(2));
    const long items[] = { 1013, 1014, 1018, 1019, 1020, 1089 };
    for (int i = 0; i < 6; ++i)
        SetData(items[i], 1, n, src(6 + i));
    const QString open = src(kOrderOpenQty);
    SetData(1087, 1, n, open);
    bool marked = false;
    const long formula = src(11).trimmed().toLong();
    if (GetKsnshkKb(formula) == 2 && slipmath::value(src(kOrderQty)) != slipmath::value(open)) {
        // The formula's inputs give the whole ordered quantity, not the open one:
        // the line takes the open quantity and the formula comes back after the hand-over.
        formulaKept = formula;
        marked = true;
        for (long code : { 1089L, 1091L, 1092L, 1093L })
            SetData(code, 1, n, QString());
    } else {
        for (int i = 0; i < 3; ++i)
            SetData(1091 + i, 1, n, src(12 + i));
    }
    const QString pack = src(kOrderPack);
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
    const long rest[] = { 1021, 1088, 10024, 1012, 1129, 2003 };
    for (int i = 0; i < 6; ++i)
        SetData(rest[i], 1, n, src(18 + i));
    SetData(20015, 1, n, src(24));
    for (int i = 0; i < 4; ++i)
        SetData(2023 + i, 1, n, src(25 + i));
    return marked;
}

int TD040Proc::PasteJyutyu(long edp, int mode, QString &errText, int step)
{
    errText.clear();
    const QStringList &o = m_jchBlock;
    switch (step) {
    case 0:
        (void)readKept(m_jchDnpy, m_jchBlock, edp, errText);
        return 1;
    case 1:
        SetData(1041, 0, 0, at(o, 8));
        (void)commitCopied(1041, mode, errText);
        return 2;
    case 2:
        SetData(1187, 0, 0, at(o, 14));
        (void)commitCopied(1187, mode, errText);
        return 3;
    case 3: {
        SetData(20007, 0, 0, QStringLiteral("1"));
        SetData(20006, 0, 0, QStringLiteral("0"));
        copyJchDnpyHead();
        SetData(20021, 0, 0, at(o, 30));
        const QString trKind = GetData(20003, 0, 0);
        emptyLines();
        QList<std::pair<int, long>> formulas;
        int taken = 0;
        int lastKind = 0;
        const int count = countOf(o, 52);
        for (int j = 0; j < count && taken < kMaxGyou; ++j) {
            const int base = TqcomJchDnpy::kHeadCount + j * TqcomJchDnpy::kLineItems;
            const int k = GetSgyCd(19007, at(o, base + 1));
            if (k == 2 && lastKind != 1)
                continue;
            if (k == 1 && !nonZero(at(o, base + kOrderOpenQty)))
                continue; // delivered in full
            long formula = 0;
            if (PasteJyutyuLine(taken, j, edp, formula))
                formulas.append({ taken, formula });
            if (k <= 2) {
                commitLogged(1087, taken, 0, mode);
                commitLogged(1088, taken, 0, mode);
            }
            lastKind = k;
            ++taken;
        }
        SetData(2036, 0, 0, QString::number(taken));
        SetData(20003, 0, 0, QString());
        SetHeadData(kHeadMtsmrEdp, QString());
        SetData(18001, 0, 0, QString());
        for (long code : kFreshItems)
            SetData(code, 0, 0, QString());
        if (!trKind.trimmed().isEmpty())
            SetData(20003, 0, 0, trKind);
        if (!SetAllData(mode, errText))
            return 4;
        for (const auto &[row, formula] : formulas) {
            SetData(1089, 1, row, QString::number(formula));
            commitLogged(1089, row, 0, mode);
        }
        releaseSource(m_jchDnpy, m_jchBlock);
        return 0;
    }
    default:
        releaseSource(m_jchDnpy, m_jchBlock);
        return 0;
    }
}

short TD040Proc::CheckMtsmr(long edp)
{
    QString err;
    return readKept(m_mtsmr, m_mtsmrBlock, edp, err) ? 1 : 0;
}

int TD040Proc::PasteMtsmr(long edp, int mode, QString &errText, int step)
{
    errText.clear();
    const QStringList &e = m_mtsmrBlock;
    const QString billing = GetData(1187, 0, 0);
    auto shipTo = [&] {
        if (!at(e, 20).isEmpty()) {
            SetData(1062, 0, 0, at(e, 20));
            SetData(1063, 0, 0, at(e, 21));
        }
    };
    switch (step) {
    case 0:
        (void)readKept(m_mtsmr, m_mtsmrBlock, edp, errText);
        return 1;
    case 1:
        copyMtsmrHead();
        SetHeadData(kHeadMtsmrEdp, QString::number(edp));
        SetData(18001, 0, 0, at(e, 1));
        (void)commitCopied(1041, mode, errText);
        return 2;
    case 2:
        if (!billing.trimmed().isEmpty()) {
            SetData(1187, 0, 0, billing);
            (void)commitCopied(1187, mode, errText);
            return 3;
        }
        [[fallthrough]];
    case 3: {
        shipTo();
        SetData(1042, 0, 0, at(e, 12));
        SetData(1009, 0, 0, at(e, 19));
        SetData(20013, 0, 0, at(e, 24));
        SetHeadData(kHeadMtsmrEdp, QString::number(edp));
        SetData(18001, 0, 0, at(e, 1));
        SetData(2032, 0, 0, at(e, 25));
        SetData(20021, 0, 0, at(e, 35));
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
        if (SetFieldAt(kHeadMtsmrEdp, 0, errText, 0, mode) != 0)
            return 5;
        releaseSource(m_mtsmr, m_mtsmrBlock);
        return 0;
    default:
        releaseSource(m_mtsmr, m_mtsmrBlock);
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
