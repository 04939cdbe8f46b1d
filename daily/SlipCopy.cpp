/*
 * Carries a slip of one kind into another by tables of item codes, so the copy functions hold no
 * item lists of their own. Sources reads the source slip into a block of texts, pairOf picks the
 * tables for the two kinds, and copyHead and copyLines write the values through
 * TSlipProc::SetData, cut to the destination's columns. Line kinds take a detour: source kind to
 * work code, work code through the pair's table, then back to a line kind of the destination. A
 * block has to be read before the copy helpers use it, and it stays filled when its reader is
 * released.
 */
#include "daily/SlipCopy.h"

#include "base/Cp932.h"
#include "base/StdFunc.h"
#include "daily/SlipProc.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/managers/SlipCodes.h"
#include "platform/managers/TNameMgr.h"

#include <cstring>
#include <type_traits>
#include <iterator>

namespace slipcopy
{

namespace
{

// Source positions without an item code: the line memo of a purchase-order
// line and of a purchase-slip line.
constexpr int kHtchLineMemoPos = 24;
// Both positions count within one line; lineItem turns them into a block slot with lineSlot.
constexpr int kShirLineMemoPos = 26;
// The slip's tax rounding (a slip kind that keeps its own, with its timing).
constexpr int kTaxRounding = 1053;

// clang-format off
// The product part of a line, the same items in every kind that has them.
#define FDK_COPY_PRODUCT \
    {1013, 1013, -1}, {1014, 1014, -1}, {1018, 1018, -1}, {1019, 1019, -1}, {1020, 1020, -1}, \
    {1089, 1089, -1}, {1091, 1091, -1}, {1092, 1092, -1}, {1093, 1093, -1}, {1028, 1028, -1}, \
    {1086, 1086, -1}, {1087, 1087, -1}, {1021, 1021, -1}, {1088, 1088, -1}
// Neither macro ends in a comma, so the table using it supplies the separators.
#define FDK_COPY_AMOUNTS {2023, 2023, -1}, {2024, 2024, -1}, {2025, 2025, -1}, {2026, 2026, -1}

// Into a sales slip.
const Item kMtsmrToUrgHead[] = {
    {1041, 1041, -1}, {1042, 1042, -1}, {1062, 1062, -1}, {1063, 18016, -1}, {1009, 1009, -1},
    {20013, 18017, -1}, {2032, 2032, -1}, {2036, 2036, -1}, {18001, 18001, -1}, {20021, 18029, -1},
};
// The line number and the line kind are missing from the line tables because copyLine writes them
// itself. No line table into or out of an estimate lists the warehouse (1032), so copyLines leaves
// that item as emptyLines made it.
const Item kMtsmrToUrgLine[] = {
    FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1}, {2003, 2003, -1},
    {20015, 18023, -1}, FDK_COPY_AMOUNTS,
};
// Rows read destination first: {20013, 19006, -1} fills item 20013 of the sales slip from item
// 19006 of the order.
const Item kJchToUrgHead[] = {
    {1041, 1041, -1}, {1042, 1042, -1}, {1062, 1062, -1}, {1063, 1063, -1}, {1009, 1009, -1},
    {1187, 1187, -1}, {1188, 1188, -1}, {2004, 2004, -1}, {20013, 19006, -1}, {2032, 2032, -1},
    {2036, 2036, -1}, {20021, 19014, -1},
};
const Item kJchToUrgLine[] = {
    {1032, 1032, -1}, FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1},
    {2003, 2003, -1}, {20015, 19008, -1}, FDK_COPY_AMOUNTS,
};
// The one head table that lists the rounding item 1053; for the other pairs copyHead does not
// touch it.
const Item kUrgToUrgHead[] = {
    {20003, 20003, -1}, {1041, 1041, -1}, {1187, 1187, -1}, {1188, 1188, -1}, {2004, 2004, -1},
    {20004, 20004, -1}, {20005, 20005, -1}, {1053, 1053, -1}, {20006, 20006, -1}, {20013, 20013, -1},
    {2032, 2032, -1}, {2036, 2036, -1}, {1042, 1042, -1}, {1062, 1062, -1}, {1063, 1063, -1},
    {1009, 1009, -1},
};
// The warehouse (1032) goes only with the lines that move stock: the copy adds it.
const Item kUrgToUrgLine[] = {
    FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1}, {2003, 2003, -1},
    {20015, 20015, -1}, FDK_COPY_AMOUNTS,
};
// In {20015, 0, kHtchLineMemoPos} the source code 0 makes lineItem read position 24 of the line
// instead of looking up a code.
const Item kHtchToUrgLine[] = {
    {1032, 1032, -1}, FDK_COPY_PRODUCT, {1012, 1012, -1}, {1129, 1129, -1},
    {20015, 0, kHtchLineMemoPos}, FDK_COPY_AMOUNTS,
};
const Item kShirToUrgLine[] = {
    {1032, 1032, -1}, FDK_COPY_PRODUCT, {1012, 1012, -1}, {1129, 1129, -1},
    {20015, 0, kShirLineMemoPos}, FDK_COPY_AMOUNTS,
};

// Line kinds into sales line kinds: the estimate and the order lack the
// sales return, the purchase order and the purchase slip the advance and
// the shipping kinds.
const WorkPair kOrderWorkToUrg[] = {
    {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13},
};
// Codes not listed pass through unchanged: 4 becomes 7, while 1 stays 1.
const WorkPair kHtchWorkToUrg[] = {{2, 3}, {3, 4}, {4, 7}, {5, 8}, {6, 9}};
// Codes 2 to 4 are not listed and so keep their numbers.
const WorkPair kShirWorkToUrg[] = {{5, 7}, {6, 8}, {7, 9}};

// Into an estimate: the slip's number and date are never copied over.
const Item kMtsmrToMtsmrHead[] = {
    {1041, 1041, -1}, {1042, 1042, -1}, {1062, 1062, -1}, {1009, 1009, -1}, {18017, 18017, -1},
    {2032, 2032, -1}, {2036, 2036, -1}, {18003, 18003, -1}, {18004, 18004, -1}, {18007, 18007, -1},
    {18016, 18016, -1},
};
const Item kJchToMtsmrHead[] = {
    {1041, 1041, -1}, {1042, 1042, -1}, {1062, 1062, -1}, {1009, 1009, -1}, {18017, 19006, -1},
    {2032, 2032, -1}, {2036, 2036, -1}, {18005, 19004, -1},
};
const Item kUrgToMtsmrHead[] = {
    {1041, 1041, -1}, {1042, 1042, -1}, {1062, 1062, -1}, {1009, 1009, -1}, {18017, 20013, -1},
    {2032, 2032, -1}, {2036, 2036, -1},
};
const Item kMtsmrToMtsmrLine[] = {
    FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1}, {2003, 2003, -1},
    {18023, 18023, -1}, FDK_COPY_AMOUNTS,
};
const Item kJchToMtsmrLine[] = {
    FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1}, {2003, 2003, -1},
    {18023, 19008, -1}, FDK_COPY_AMOUNTS,
};
const Item kUrgToMtsmrLine[] = {
    FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1}, {2003, 2003, -1},
    {18023, 20015, -1}, FDK_COPY_AMOUNTS,
};
const Item kHtchToMtsmrLine[] = {
    FDK_COPY_PRODUCT, {1012, 1012, -1}, {1129, 1129, -1}, {18023, 0, kHtchLineMemoPos}, FDK_COPY_AMOUNTS,
};
const Item kShirToMtsmrLine[] = {
    FDK_COPY_PRODUCT, {1012, 1012, -1}, {1129, 1129, -1}, {18023, 0, kShirLineMemoPos}, FDK_COPY_AMOUNTS,
};

// Into an order (the estimate take-over): the customer pays unless its
// master names another billing customer (the commit of the customer and of
// the billing customer fill that in); the ship-to only when the estimate has one.
const Item kMtsmrToJchHead[] = {
    {1041, 1041, -1}, {1042, 1042, -1}, {1187, 1041, -1}, {1188, 1042, -1}, {1009, 1009, -1},
    {2032, 2032, -1}, {2036, 2036, -1}, {18001, 18001, -1},
};
const Item kMtsmrToJchLine[] = {
    FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1}, {2003, 2003, -1},
    {19008, 18023, -1}, FDK_COPY_AMOUNTS,
};

// Into an order from another order, a sales slip, a purchase order or a
// purchase slip. An order's state is never copied: a copy of a carried
// order starts unlinked. The sales slip's transaction kind is no carry
// destination: the order keeps its own.
const Item kJchToJchHead[] = {
    {19003, 19003, -1}, {2004, 2004, -1}, {1041, 1041, -1}, {1042, 1042, -1}, {1062, 1062, -1},
    {1063, 1063, -1}, {1009, 1009, -1}, {1187, 1187, -1}, {1188, 1188, -1}, {19006, 19006, -1},
    {2032, 2032, -1}, {2036, 2036, -1},
};
const Item kUrgToJchHead[] = {
    {2004, 2004, -1}, {1041, 1041, -1}, {1042, 1042, -1}, {1062, 1062, -1}, {1063, 1063, -1},
    {1009, 1009, -1}, {1187, 1187, -1}, {1188, 1188, -1}, {19006, 20013, -1}, {2032, 2032, -1},
    {2036, 2036, -1},
};
const Item kJchToJchLine[] = {
    {1032, 1032, -1}, FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1},
    {2003, 2003, -1}, {19008, 19008, -1}, FDK_COPY_AMOUNTS,
};
const Item kUrgToJchLine[] = {
    {1032, 1032, -1}, FDK_COPY_PRODUCT, {10024, 10024, -1}, {1012, 1012, -1}, {1129, 1129, -1},
    {2003, 2003, -1}, {19008, 20015, -1}, FDK_COPY_AMOUNTS,
};
const Item kHtchToJchLine[] = {
    {1032, 1032, -1}, FDK_COPY_PRODUCT, {1012, 1012, -1}, {1129, 1129, -1},
    {19008, 0, kHtchLineMemoPos}, FDK_COPY_AMOUNTS,
};
const Item kShirToJchLine[] = {
    {1032, 1032, -1}, FDK_COPY_PRODUCT, {1012, 1012, -1}, {1129, 1129, -1},
    {19008, 0, kShirLineMemoPos}, FDK_COPY_AMOUNTS,
};
// Runs opposite to the first rows of the order table above. Work code 2 needs no row, because the
// pair that uses this table skips lines in the range 2 to 2.
const WorkPair kUrgWorkToJch[] = {{3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}};
// Work codes 2 and 3 mean no change here and are therefore not listed.
const WorkPair kHtchWorkToJch[] = {{4, 6}, {5, 7}, {6, 8}};
const WorkPair kShirWorkToJch[] = {{3, 2}, {4, 3}, {5, 6}, {6, 7}, {7, 8}};

// Line kinds into estimate line kinds: returns (work code 2) are left out.
const WorkPair kUrgWorkToMtsmr[] = {{3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}};
const WorkPair kHtchWorkToMtsmr[] = {{4, 6}, {5, 7}, {6, 8}};
const WorkPair kShirWorkToMtsmr[] = {{3, 2}, {4, 3}, {5, 6}, {6, 7}, {7, 8}};
// clang-format on
#undef FDK_COPY_PRODUCT
#undef FDK_COPY_AMOUNTS

// Takes the length from the array type, so a table can grow without a count to keep in step. The
// Map only points at the items; the table must outlive it, as the constants above do.
template <size_t N> constexpr Map mapOf(const Item (&items)[N])
{
    return { items, int(N) };
}
// For sources whose header is not copied: with a count of 0 copyHead writes nothing, and headFrom
// returns the empty text for whatever code is asked.
constexpr Map kNone { nullptr, 0 };

template <size_t N> constexpr int countOf(const WorkPair (&)[N])
{
    return int(N);
}

// Work codes 9 on: headings, page breaks and subtotals of an estimate.
constexpr int kEstimateOwnLines = 9;
// An upper end for skipHigh that leaves the range open: with kEstimateOwnLines it skips every work
// code from 9 up to 1073741824.
constexpr int kNoWork = 1 << 30;

// clang-format off
const Pair kPairs[] = {
    {"Mtsmr", "UrgDnpy", mapOf(kMtsmrToUrgHead), mapOf(kMtsmrToUrgLine), false, kOrderWorkToUrg,
        countOf(kOrderWorkToUrg), kEstimateOwnLines, kNoWork},
    {"JchDnpy", "UrgDnpy", mapOf(kJchToUrgHead), mapOf(kJchToUrgLine), false, kOrderWorkToUrg,
        countOf(kOrderWorkToUrg), 0, 0},
    {"UrgDnpy", "UrgDnpy", mapOf(kUrgToUrgHead), mapOf(kUrgToUrgLine), true, nullptr, 0, 0, 0},
    {"HtchDnpy", "UrgDnpy", kNone, mapOf(kHtchToUrgLine), false, kHtchWorkToUrg, countOf(kHtchWorkToUrg), 0, 0},
    {"ShirDnpy", "UrgDnpy", kNone, mapOf(kShirToUrgLine), false, kShirWorkToUrg, countOf(kShirWorkToUrg), 0, 0},
    {"Mtsmr", "Mtsmr", mapOf(kMtsmrToMtsmrHead), mapOf(kMtsmrToMtsmrLine), true, nullptr, 0, 0, 0},
    {"JchDnpy", "Mtsmr", mapOf(kJchToMtsmrHead), mapOf(kJchToMtsmrLine), false, nullptr, 0, 0, 0},
    {"UrgDnpy", "Mtsmr", mapOf(kUrgToMtsmrHead), mapOf(kUrgToMtsmrLine), false, kUrgWorkToMtsmr,
        countOf(kUrgWorkToMtsmr), 2, 2},
    {"HtchDnpy", "Mtsmr", kNone, mapOf(kHtchToMtsmrLine), false, kHtchWorkToMtsmr, countOf(kHtchWorkToMtsmr),
        0, 0},
    {"ShirDnpy", "Mtsmr", kNone, mapOf(kShirToMtsmrLine), false, kShirWorkToMtsmr, countOf(kShirWorkToMtsmr),
        2, 2},
    {"Mtsmr", "JchDnpy", mapOf(kMtsmrToJchHead), mapOf(kMtsmrToJchLine), false, nullptr, 0, kEstimateOwnLines,
        kNoWork},
    {"JchDnpy", "JchDnpy", mapOf(kJchToJchHead), mapOf(kJchToJchLine), true, nullptr, 0, 0, 0},
    {"UrgDnpy", "JchDnpy", mapOf(kUrgToJchHead), mapOf(kUrgToJchLine), false, kUrgWorkToJch,
        countOf(kUrgWorkToJch), 2, 2},
    {"HtchDnpy", "JchDnpy", kNone, mapOf(kHtchToJchLine), false, kHtchWorkToJch, countOf(kHtchWorkToJch), 0, 0},
    {"ShirDnpy", "JchDnpy", kNone, mapOf(kShirToJchLine), false, kShirWorkToJch, countOf(kShirWorkToJch), 2, 2},
};
// clang-format on

const Item *itemTo(const Map &m, int code)
{
    // The first row with the destination code wins, so a code listed twice would be read from its
    // first row here, while copyHead would write both and end with the last.
    for (int i = 0; i < m.count; ++i) {
        if (m.items[i].to == code)
            return &m.items[i];
    }
    return nullptr;
}

// A text cut to the CP932 bytes of the destination's column (never inside a
// character): a source may hold more than the destination's item takes.
QString fitted(const slip::Kind &dst, bool line, int code, const QString &text)
{
    // The column is looked up in the destination kind, since its limit counts and not the
    // source's.
    const int pos = line ? dst.linePositionOf(code) : dst.headPositionOf(code);
    const slip::Column *cols = line ? dst.lineColumns : dst.headColumns;
    const int count = line ? dst.lineColumnCount : dst.headColumnCount;
    // Only a text column with a positive byte limit cuts; other values pass whole. With a limit of
    // 10, six two-byte characters (12 bytes) come back as five.
    for (int i = 0; i < count; ++i) {
        const slip::Column &c = cols[i];
        if (c.pos == pos && c.type == slip::ColType::Text && c.textBytes > 0
            && cp932::byteLength(text) > c.textBytes)
            return cp932::cut(text, c.textBytes);
    }
    return text;
}

} // namespace

// Kinds are matched by name and not by address, so two Kind objects with the same name share their
// tables. Purchase orders and purchase slips appear only as sources; asking for one as the
// destination gives null.
const Pair *pairOf(const slip::Kind &from, const slip::Kind &to)
{
    for (const Pair &p : kPairs) {
        if (std::strcmp(p.from, from.name) == 0 && std::strcmp(p.to, to.name) == 0)
            return &p;
    }
    return nullptr;
}

// The array is static and stays owned here; count must point to an int, as it is written
// unconditionally.
const Pair *pairs(int *count)
{
    *count = int(std::size(kPairs));
    return kPairs;
}

// The fallback is an empty string that is not null, so callers never have to tell a null slot from
// an empty one.
QString at(const QStringList &block, int pos)
{
    return pos >= 0 && pos < block.size() && !block.at(pos).isNull() ? block.at(pos) : QStringLiteral("");
}

QString head(const slip::Kind &kind, const QStringList &block, int code)
{
    return at(block, kind.headPositionOf(code));
}

QString lineItem(const slip::Kind &kind, const QStringList &block, int line, const Item &item)
{
    // A negative position is sorted out before lineSlot is called: a slot computed from it could
    // land inside the block, and at() would then return another item's text.
    const int pos = item.from != 0 ? kind.linePositionOf(item.from) : item.fromPos;
    return pos < 0 ? QStringLiteral("") : at(block, kind.lineSlot(line, pos));
}

// The code must not be 0, which would select the position -1 and give the empty text.
QString lineItem(const slip::Kind &kind, const QStringList &block, int line, int code)
{
    return lineItem(kind, block, line, Item { code, code, -1 });
}

int lineCount(const slip::Kind &kind, const QStringList &block, int max)
{
    // The count comes from the slip's own text, so it is bounded before it drives a loop: with max
    // 50, a stored 60 gives 50 and -1 gives 0.
    return qBound(0, TStdFunc::WtoL(head(kind, block, 2036)), max);
}

// Searches by the destination's code and reads the source's: for a sales slip into an estimate,
// 18017 returns the sales slip's item 20013.
QString headFrom(const slip::Kind &kind, const QStringList &block, const Pair &pair, int toCode)
{
    const Item *item = itemTo(pair.head, toCode);
    return item ? head(kind, block, item->from) : QStringLiteral("");
}

QString lineKind(TSlipProc &p, const slip::Kind &src, const Pair &pair, const QString &sourceKind)
{
    // Pairs of the same kind have no work table; the text is already a line kind of the
    // destination.
    if (pair.kindAsText)
        return sourceKind;
    // Kind numbers belong to their own item, so even a pair without a work table goes through the
    // work code. Estimate to sales slip: a kind with work code 5 becomes 6 by the table, and the
    // destination's kind for 6 is returned.
    int work = p.GetSgyCd(src.lineKindItem, sourceKind);
    for (int i = 0; i < pair.workCount; ++i) {
        if (pair.work[i].from == work) {
            work = pair.work[i].to;
            // Needed for the result, not just for speed: the loop compares against the changed
            // value, so with the rows {2, 3}, {3, 4} and on, a 2 would climb row by row to 13.
            break;
        }
    }
    return QString::number(p.GetKoteiKbnCd(p.kind().lineKindItem, work));
}

// Writes each listed item even when the source has no value for it, so an empty source item
// replaces what the destination held. The writes follow the table's order.
void copyHead(TSlipProc &p, const slip::Kind &src, const QStringList &block, const Pair &pair)
{
    for (int i = 0; i < pair.head.count; ++i) {
        const int to = pair.head.items[i].to;
        p.SetData(to, 0, 0, fitted(p.kind(), false, to, head(src, block, pair.head.items[i].from)));
    }
}

// Checks neither the skip range nor the line bounds; copyLines does both before calling. Both line
// indexes count from 0.
void copyLine(
    TSlipProc &p, const slip::Kind &src, const QStringList &block, int srcLine, int dstLine, const Pair &pair)
{
    const slip::Kind &dst = p.kind();
    // Numbered by the destination's place: source index 4 copied to index 3 gets line number 4.
    p.SetData(dst.items.lineNo, 1, dstLine, QString::number(dstLine + 1));
    p.SetData(dst.lineKindItem, 1, dstLine,
        lineKind(p, src, pair, lineItem(src, block, srcLine, src.lineKindItem)));
    for (int i = 0; i < pair.line.count; ++i) {
        const Item &item = pair.line.items[i];
        // The source line is read by its own kind's positions, the cut follows the destination's
        // column.
        p.SetData(item.to, 1, dstLine, fitted(dst, true, item.to, lineItem(src, block, srcLine, item)));
    }
}

// Goes by position instead of item code, so slots that have no code are emptied too.
void emptyLines(TSlipProc &p)
{
    const QString empty = QStringLiteral("");
    for (int row = 0; row < p.maxLines(); ++row) {
        for (int pos = 0; pos < p.lineItems(); ++pos)
            p.SetMeisaiData(row, pos, empty);
    }
}

void takePartnersTax(TSlipProc &p, const slip::Kind &src)
{
    for (const int code : { p.kind().items.taxTiming, kTaxRounding }) {
        // An item is emptied only if the destination's kind has such a code, its header holds the
        // item, and the source kind lacks it. A source that has the item leaves the destination's
        // value alone.
        if (code > 0 && p.GetHeadIndex(code) > 0 && src.headPositionOf(code) < 0)
            p.SetData(code, 0, 0, QString());
    }
}

bool skipsLine(TSlipProc &p, const slip::Kind &src, const QStringList &block, int srcLine, const Pair &pair)
{
    // A low end of 0 turns skipping off, so a range cannot start at work code 0.
    if (pair.skipLow == 0)
        return false;
    // Tested on the source's work code, before any translation. Estimate to sales slip: 8 is
    // copied and becomes 9, while a source 9 is left out.
    const int work = p.GetSgyCd(src.lineKindItem, lineItem(src, block, srcLine, src.lineKindItem));
    return work >= pair.skipLow && work <= pair.skipHigh;
}

int copyLines(TSlipProc &p, const slip::Kind &src, const QStringList &block, const Pair &pair)
{
    // Comes first so that lines beyond the last copied one do not keep their earlier content.
    emptyLines(p);
    const int count = lineCount(src, block, p.maxLines());
    int copied = 0;
    // Two counters run here: i walks the source, copied is the next free destination line. Of five
    // lines with the second skipped, indexes 0, 2, 3, 4 land on 0, 1, 2, 3 and the result is 4.
    for (int i = 0; i < count; ++i) {
        if (skipsLine(p, src, block, i, pair))
            continue;
        copyLine(p, src, block, i, copied, pair);
        ++copied;
    }
    // Can be lower than the source's item 2036, which every head table copies as it stands; the
    // number of filled lines is this result.
    return copied;
}

// Lets the readSource template in the header test for an error while TSlipProc is only declared
// there.
bool sourceError(const QString &sError)
{
    return TSlipProc::HasErrMsg(sError);
}

namespace
{

// The consumer estimate's block made what a slip of customers takes.
bool fitConsumerEstimate(QStringList &block, QString &errText)
{
    // The block was laid out by the consumer kind, so the positions must come from that kind as
    // well.
    const slip::Kind &k = TQcomMtsmr::consumerKind();
    // Nulled slots read back as the empty text through at().
    for (int code : { 1041, 1009 }) {
        const int pos = k.headPositionOf(code);
        if (pos >= 0 && pos < block.size())
            block[pos] = QString();
    }
    const int count = lineCount(k, block, k.maxLines);
    const int product = k.linePositionOf(1013);
    const int name = k.linePositionOf(1014);
    for (int row = 0; row < count; ++row) {
        const int at = k.lineSlot(row, product);
        // Qualified because the local at hides the function. A text that is not empty also proves
        // the slot exists, so writing block[at] below stays within the block.
        const QString text = slipcopy::at(block, at).trimmed();
        if (text.isEmpty())
            continue;
        QString code;
        // Success with an empty code means the text names no product. A failure ends the pass with
        // earlier lines already rewritten, so the block is not to be used after false.
        if (!slipcode::productOf(text, &code, &errText))
            return false;
        block[at] = code;
        if (code.isEmpty()) {
            const int nameAt = k.lineSlot(row, name);
            const QString own = slipcopy::at(block, nameAt).trimmed();
            // The typed text goes in front: "Repair" with the name "Roof" gives "Repair Roof", and
            // without a name just "Repair". The length is not limited here; copyLine cuts it to
            // the destination's column.
            block[nameAt] = own.isEmpty() ? text : text + QLatin1Char(' ') + own;
        }
    }
    return true;
}

} // namespace

bool readEstimate(std::unique_ptr<TQcomMtsmr> &obj, QStringList &block, long sourceNo, QString &errText)
{
    // Asked on each read, because makeSource keeps an existing reader and then ignores the edition
    // passed to it.
    const bool consumer = TNameMgr::Instance()->ConsumerEdition();
    // A reader of the other edition is let go first.
    if (obj && (&obj->engine().kind() == &TQcomMtsmr::consumerKind()) != consumer)
        releaseSource(obj, block);
    bool existed = false;
    // Each step runs only if the one before succeeded. existed tells readSource that the reader
    // was used before, so it makes the 6/50 call before starting again.
    return makeSource(obj, &existed, errText, consumer)
        && readSource(*obj, existed, block, TQcomMtsmr::kSlotCount, sourceNo, errText)
        && (!consumer || fitConsumerEstimate(block, errText));
}

struct Sources::Impl {
    explicit Impl(const slip::Kind &k)
        : own(k)
    {
    }
    // Held by reference: the kind must outlive this object, and its address is what tells the
    // consumer estimate from the plain one in readWith.
    const slip::Kind &own;
    std::unique_ptr<TQcomMtsmr> mtsmr;
    std::unique_ptr<TqcomJchDnpy> jch;
    std::unique_ptr<TqcomUrgDnpy> urg;
    std::unique_ptr<TqcomHtchDnpy> htch;
    std::unique_ptr<TqcomShirDnpy> shir;
    // Indexed by the Source value, which makes six entries; the enum has no value 3, so that entry
    // stays unused.
    QStringList blocks[SrcShirDnpy + 1];

    // Chooses between a reader kept for the next step and one used for a single read, by whether
    // the source's kind has the name of the reading object's kind.
    template <class Obj> bool readWith(std::unique_ptr<Obj> &obj, int source, long sourceNo, QString &errText)
    {
        QStringList &b = blocks[source];
        if (std::strcmp(Obj::kind().name, own.name) != 0) {
            if constexpr (std::is_same_v<Obj, TQcomMtsmr>)
                return readEstimate(obj, b, sourceNo, errText);
            else
                return readKept(obj, b, sourceNo, errText);
        }
        // The reading object's own kind, in its edition (the consumer estimate).
        std::unique_ptr<Obj> once;
        bool existed = false;
        bool made = false;
        // Only the estimate's constructor is given an edition, here taken from the reading
        // object's kind. This path does not call fitConsumerEstimate, so an estimate copied into
        // an estimate keeps its customer and staff codes and product texts.
        if constexpr (std::is_same_v<Obj, TQcomMtsmr>)
            made = makeSource(once, &existed, errText, &own == &TQcomMtsmr::consumerKind());
        else
            made = makeSource(once, &existed, errText);
        if (!made)
            return false;
        // existed is false because the reader was made just above. The result is kept so that the
        // reader is released after a failed read too.
        const bool read = readSource(*once, false, b, Obj::kSlotCount, sourceNo, errText);
        releaseSource(once, b);
        return read;
    }
};

Sources::Sources(const slip::Kind &own)
    : d(std::make_unique<Impl>(own))
{
}

Sources::~Sources()
{
    // Dropping the pointers alone would miss the 6/50 call that releaseSource makes before it
    // destroys a reader.
    releaseAll();
}

// Knows the estimate only as its plain kind; kind() is the one that answers with the reading
// object's edition.
const slip::Kind *Sources::kindOf(int source)
{
    switch (source) {
    case SrcMtsmr:
        return &TQcomMtsmr::kind();
    case SrcJchDnpy:
        return &TqcomJchDnpy::kind();
    case SrcUrgDnpy:
        return &TqcomUrgDnpy::kind();
    case SrcHtchDnpy:
        return &TqcomHtchDnpy::kind();
    case SrcShirDnpy:
        return &TqcomShirDnpy::kind();
    default:
        return nullptr;
    }
}

const slip::Kind *Sources::kind(int source) const
{
    const slip::Kind *k = kindOf(source);
    // Returning the own object instead of the equally named one keeps positions in step with the
    // block, which readWith reads in that same edition.
    if (k && std::strcmp(k->name, d->own.name) == 0)
        return &d->own;
    return k;
}

bool Sources::read(int source, long sourceNo, QString &errText)
{
    switch (source) {
    case SrcMtsmr:
        return d->readWith(d->mtsmr, source, sourceNo, errText);
    case SrcJchDnpy:
        return d->readWith(d->jch, source, sourceNo, errText);
    case SrcUrgDnpy:
        return d->readWith(d->urg, source, sourceNo, errText);
    case SrcHtchDnpy:
        return d->readWith(d->htch, source, sourceNo, errText);
    case SrcShirDnpy:
        return d->readWith(d->shir, source, sourceNo, errText);
    // An unknown source returns false without setting errText.
    default:
        return false;
    }
}

QStringList &Sources::block(int source)
{
    // Callers name a known source; kindOf answered for it first.
    Q_ASSERT(kindOf(source));
    // Where asserts are compiled out, an unknown source gets the estimate's block instead of an
    // index outside the array.
    return d->blocks[kindOf(source) ? source : int(SrcMtsmr)];
}

// May be called for a source never read or already released: releaseSource does nothing without a
// reader.
void Sources::release(int source)
{
    switch (source) {
    case SrcMtsmr:
        releaseSource(d->mtsmr, d->blocks[source]);
        break;
    case SrcJchDnpy:
        releaseSource(d->jch, d->blocks[source]);
        break;
    case SrcUrgDnpy:
        releaseSource(d->urg, d->blocks[source]);
        break;
    case SrcHtchDnpy:
        releaseSource(d->htch, d->blocks[source]);
        break;
    case SrcShirDnpy:
        releaseSource(d->shir, d->blocks[source]);
        break;
    default:
        break;
    }
}

void Sources::releaseAll()
{
    // The values are listed one by one because they are not consecutive.
    for (int source : { SrcMtsmr, SrcJchDnpy, SrcUrgDnpy, SrcHtchDnpy, SrcShirDnpy })
        release(source);
}

} // namespace slipcopy
