#pragma once
// Copy-in from another slip: the helpers every slip logic object shares.
//
// What a copy takes from a source slip is data: for each pair of a source
// kind and a destination kind, a table of header items and a table of line
// items by item code (destination item <- source item), and the translation
// of the source's line kinds into the destination's by their work codes. A
// source slot without an item code of its own is named by its position
// (the line memo of purchase orders and purchase slips). A text longer than
// the destination's item takes is cut to its CP932 bytes on a character
// boundary. The source is read through its own business object into a block
// of its own and never written.

#include "platform/bizobj/SlipKind.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <utility>
#include <new>

class TSlipProc;
class TQcomMtsmr;

namespace slipcopy
{

// One copied item: the destination's item code and the source's, or, for a
// source slot that has no code (from == 0), the source position.
struct Item {
    int to;
    int from;
    int fromPos;
};

// A source line kind's work code and the destination's; a work code not
// listed stays as it is.
struct WorkPair {
    int from;
    int to;
};

struct Map {
    const Item *items;
    int count;
};

struct Pair {
    const char *from; // Kind::name of the source
    const char *to; // Kind::name of the destination
    Map head;
    Map line;
    // The line kind is taken as the text it is (a slip of the same kind),
    // else through its work code and the work table.
    bool kindAsText;
    const WorkPair *work;
    int workCount;
    // Source lines whose work code lies in [skipLow, skipHigh] are not
    // copied (0, 0: every line is).
    int skipLow;
    int skipHigh;
};

// The copy tables of a pair; null when the destination takes no copy from the source.
const Pair *pairOf(const slip::Kind &from, const slip::Kind &to);
// Every pair (tests).
const Pair *pairs(int *count);

// The text of a slot; the empty text for a null slot or one beyond the block.
QString at(const QStringList &block, int pos);
// A header item of a source block by code; empty when the kind has none.
QString head(const slip::Kind &kind, const QStringList &block, int code);
// The source's value of a destination header item by the pair's head table.
QString headFrom(const slip::Kind &kind, const QStringList &block, const Pair &pair, int toCode);
// An item of a source line, by code or by its position (Item::fromPos).
QString lineItem(const slip::Kind &kind, const QStringList &block, int line, const Item &item);
QString lineItem(const slip::Kind &kind, const QStringList &block, int line, int code);
// The lines a source block holds (item 2036), 0 to max.
int lineCount(const slip::Kind &kind, const QStringList &block, int max);

// The destination's line kind of a source line kind text.
QString lineKind(TSlipProc &p, const slip::Kind &src, const Pair &pair, const QString &sourceKind);
// The header items of the pair's head table into the logic object's buffer.
void copyHead(TSlipProc &p, const slip::Kind &src, const QStringList &block, const Pair &pair);
// Source line srcLine into the destination's line dstLine: its line number,
// its kind and the pair's line items.
void copyLine(TSlipProc &p, const slip::Kind &src, const QStringList &block, int srcLine, int dstLine,
    const Pair &pair);
// Every line of the logic object's buffer emptied.
void emptyLines(TSlipProc &p);
// The destination's tax timing and rounding emptied where the source kind
// keeps none of its own (they are its partner's), so that the copied commit
// of the partner that follows fills them from the partner's master: a new
// slip holds the company's settings until its partner is known, and a copied
// commit keeps what it finds.
void takePartnersTax(TSlipProc &p, const slip::Kind &src);
// Whether the pair leaves source line srcLine out.
bool skipsLine(TSlipProc &p, const slip::Kind &src, const QStringList &block, int srcLine, const Pair &pair);
// The lines of a source block into the emptied lines, numbered without the
// gaps of the lines left out; the number of lines copied.
int copyLines(TSlipProc &p, const slip::Kind &src, const QStringList &block, const Pair &pair);

bool sourceError(const QString &sError);

// The reader of a source, made on the first copy of its kind.
template <class Obj, class... Args>
bool makeSource(std::unique_ptr<Obj> &obj, bool *existed, QString &errText, Args &&...args)
{
    *existed = bool(obj);
    if (obj)
        return true;
    try {
        obj = std::make_unique<Obj>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc &) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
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
            if (sourceError(sError)) {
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

// The source kinds of the search dialog's copy, as it names them.
enum Source { SrcMtsmr = 0, SrcJchDnpy = 1, SrcUrgDnpy = 2, SrcHtchDnpy = 4, SrcShirDnpy = 5 };

// The readers of a logic object's copy sources: one business object per
// source kind, made on the first copy of its kind and kept between the
// steps of a copy, each with its block. A slip of the reading object's own
// kind is read through a second object of that kind made for that read
// only (the first is the window's). The blocks outlive their readers.
class Sources
{
public:
    explicit Sources(const slip::Kind &own);
    ~Sources();
    Sources(const Sources &) = delete;
    Sources &operator=(const Sources &) = delete;

    // The business-object kind of a source kind; null for one not known.
    static const slip::Kind *kindOf(int source);
    // The kind a source is read as: the reading object's own kind (its
    // edition's) for a slip of its kind, else kindOf.
    const slip::Kind *kind(int source) const;
    // Reads the slip with the EDP number into the source's block; false with
    // errText (a message code or "[SQLEXCEPT]...") when it cannot be read.
    bool read(int source, long sourceNo, QString &errText);
    // The block of the source kind's last read (empty before the first).
    QStringList &block(int source);
    // The source's reader released (its block stays as read).
    void release(int source);
    void releaseAll();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// An estimate read for a slip of another kind (a reader kept between the
// steps of a copy). In the consumer edition the estimate is read as the
// consumer estimate it is, and the block then holds what a slip of
// customers and products can take: no customer or staff code (a consumer's
// or a class's code would name another customer or staff member), the
// consumer's name as the customer's name, and on each line a product text
// that names no product moved into the product name (before a name the line
// has), the product code left empty.
[[nodiscard]] bool readEstimate(
    std::unique_ptr<TQcomMtsmr> &obj, QStringList &block, long sourceNo, QString &errText);

// A reader kept between the steps of a copy.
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

} // namespace slipcopy
