#pragma once
// Description of one kind of slip for the slip engine.
//
// A slip is an item buffer (texts): `headCount` header items, then
// `maxLines` lines of `lineItems` items. The item code of every position is
// in headCodes / lineCodes (-1: a position without a code). Every position
// is stored in one column of the header or line table; the column list gives
// name, type and the master a code item refers to (the buffer holds the code,
// the table the master's EDP number). The engine's rules find their items by
// item code; an item code a kind does not have switches its rule off (a
// deposit slip has no tax items, so no tax is computed). Such a code must be
// declared absent (absentHead / absentLine): a code the rules look for that is
// neither in the tables nor declared makes the engine refuse every call with
// an "[INTERNAL]" error, so a typo cannot switch a rule off unseen.
//
// Each kind is one designated initialiser of Kind, its fields in the order
// they are declared here. A field with a default below (rules, absent codes,
// settings, empty line, partner) may be left out; every other field has no
// default that is sound for all kinds and must be named: GCC reports one
// left out (-Wmissing-field-initializers, part of -Wextra).

#include "platform/bizobj/SlipRules.h"

#include <QString>

namespace slip
{

enum class ColType {
    Key, // the slip's EDP number (header) or the line's slip number
    LineNo, // line number, row + 1
    Text, // VARCHAR(textBytes)
    Int, // INTEGER; an empty text is 0
    Date, // INTEGER yyyymmdd; an empty text is 0 and 0 reads back as ""
    NullDate, // INTEGER yyyymmdd or NULL: the slip date a kind may leave open (an empty text)
    Money, // NUMERIC(19,4)
    DateTime, // TIMESTAMP, the concurrency stamp
    Master, // INTEGER EDP number of a master, the buffer holds its code
};

struct MasterRef {
    const char *table;
    const char *edpColumn;
    const char *codeColumn;
    const char *filterColumn; // null, or a column that must equal filterValue
    int filterValue;
    int codeKind; // slipcode::format kind
};

struct Column {
    int pos; // 0-based position in the header or in a line
    const char *name;
    ColType type;
    int textBytes; // Text: CP932 byte limit
    const MasterRef *master;
};

struct RoleOfWork {
    int work;
    LineRole role;
};

// The user's function settings of a kind: a block of 40 text slots that the
// settings object reads and writes under the user's number and the kind's
// settings number (slots 0 and 1 hold those keys). Which setting sits in
// which slot differs between the kinds, so the logic objects find a setting
// only through this table; a setting the kind has not reads as the empty
// text and is never written.
struct SettingSlot {
    int code;
    int slot;
};

struct SettingsBlock {
    static constexpr int kSlots = 40;

    int number; // settings number of the function (8 sales, 5 estimates, 10 deposits)
    const SettingSlot *slots;
    int slotCount;
    int sortSetting; // the setting that orders the slips (navigation, print lists)
    int lastDateSlot; // the slot that takes the slip date of the last update

    // -1 when the kind has no such setting / the slot holds none.
    int slotOf(int code) const
    {
        for (int i = 0; i < slotCount; ++i) {
            if (slots[i].code == code)
                return slots[i].slot;
        }
        return -1;
    }
    int codeAt(int slot) const
    {
        for (int i = 0; i < slotCount; ++i) {
            if (slots[i].slot == slot)
                return slots[i].code;
        }
        return -1;
    }
};

// What a line holds when it is empty but for its kind. Besides the line
// kind (which an empty line has) and the line number, the listed items are
// not looked at, the zero items count as empty when they are numerically 0,
// and the tax item as empty when it is empty or equals the customer's tax
// handling; every other position of the line must be empty.
struct EmptyLine {
    int taxItem = 0; // 0: the kind's lines have none
    const int *ignored = nullptr;
    int ignoredCount = 0;
    const int *zero = nullptr;
    int zeroCount = 0;
};

// The master a kind's partner item (items.customer) names: the customers of
// the sales side, the suppliers of the purchase side. The statements give
// the partner's row in the customer's column order (TSlipEngineImpl.h,
// Customer), a column the master has not as a constant.
struct Partner {
    const char *table; // the master table; a Master column of this table is the partner
    const char *byCode; // the row of a code
    const char *codeOf; // the code of an EDP number
    const char *lock; // locks the row of an EDP number (appended: the dialect's FOR UPDATE)
    const char *price; // special price and rate of (partner EDP, product EDP)
};

// The customers (the default partner).
const Partner &customerPartner();

struct Kind {
    const char *name; // for messages of the log: "UrgDnpy"
    const char *msgScope; // four characters of the business object's message codes: "Z303"

    const char *headTable;
    const char *lineTable;
    const char *keyColumn; // EDP number column of both tables
    const char *lineNoColumn; // line number column of the line table

    int headCount;
    int lineItems;
    int maxLines;
    const int *headCodes;
    const int *lineCodes;

    const Column *headColumns;
    int headColumnCount;
    const Column *lineColumns;
    int lineColumnCount;

    // Items of the kind's own codes (0: the kind has no such item; every
    // one is named, 0 too).
    struct Items {
        int number; // slip number (20001)
        int date; // slip date (20002)
        int trKind; // transaction kind (20003)
        int sellKind; // sales kind (20004)
        int taxTiming; // tax timing (20005)
        int akaden; // slip kind, 2 = red slip (20007)
        int redSourceNo; // number of the cancelled slip (20060)
        int customer; // customer code (1041)
        int customerName; // customer name (1042)
        int honorific; // honorific (20008)
        int invoiceIssued; // invoice issued (20009)
        int collectDay; // collection day (20010)
        int lineNo; // line number of a line (20052)
    } items;
    int edpCounter; // Saiban kind of the EDP numbers
    int settingsNo; // numbering and user settings number (8 sales; 0: none)
    int lineKindItem; // 20014 for sales slips
    const RoleOfWork *roles;
    int roleCount;
    // Where the kind behaves differently from the others (stock, credit,
    // red slips, orders, open quantities, payment kinds); null: the defaults.
    const Rules *rules = nullptr;

    // Item codes the rules look for that the kind has not, in its header and
    // in its lines.
    const int *absentHead = nullptr;
    int absentHeadCount = 0;
    const int *absentLine = nullptr;
    int absentLineCount = 0;

    // The user's function settings of the kind's function; null: none.
    const SettingsBlock *settings = nullptr;
    EmptyLine emptyLine = {};

    // The master of the partner item; null: the customers.
    const Partner *partner = nullptr;

    const Partner &partnerOf() const { return partner ? *partner : customerPartner(); }

    const Rules &rulesOf() const { return rules ? *rules : defaultRules(); }

    static bool listed(const int *codes, int count, int code)
    {
        for (int i = 0; i < count; ++i) {
            if (codes[i] == code)
                return true;
        }
        return false;
    }

    int headPositionOf(int code) const
    {
        for (int i = 0; i < headCount; ++i) {
            if (headCodes[i] == code)
                return i;
        }
        return -1;
    }
    int linePositionOf(int code) const
    {
        for (int i = 0; i < lineItems; ++i) {
            if (lineCodes[i] == code)
                return i;
        }
        return -1;
    }
    int slotCount() const { return headCount + lineItems * maxLines; }
    int lineSlot(int row, int pos) const { return headCount + row * lineItems + pos; }
    LineRole roleOf(int work) const
    {
        for (int i = 0; i < roleCount; ++i) {
            if (roles[i].work == work)
                return roles[i].role;
        }
        return LineRole::None;
    }
};

} // namespace slip
