#pragma once
// What one kind of slip does that the others do not.
//
// The engine's rules are the same for every kind (amounts, tax, totals,
// numbering, concurrency); where kinds differ, the engine asks its kind's
// rules object instead of testing flags. The defaults are those of a slip
// that moves no stock, checks no credit, has no red slips, carries no order,
// keeps no open quantity and has no payment kinds; a kind overrides what it
// does differently. A rules object holds no state: one static instance per
// kind serves every engine of that kind.

#include "base/CDecimal.h"

namespace slip
{

struct Kind;

// What a line kind (work code of the line-kind item) is for the rules.
enum class LineRole {
    None, // no line
    Product, // quantity × unit price
    Return, // a product line with the opposite sign
    Discount, // discount on the product line above, amount typed
    TotalDiscount, // discount on the slip, amount typed
    Advance, // money paid on behalf of the customer: no tax, no profit
    Other, // other sales (shipping ...): quantity × price or typed amount
    Comment, // text only
    TaxLine, // a tax amount of its own (item 2025)
    Payment, // a deposit or payment: a typed amount outside the tax (paymentRole says more)
};

// What a payment kind (work code of a deposit or payment line's kind) asks
// of its line.
enum class PaymentRole {
    None, // no payment line
    Money, // cash, cheque, transfer, offset, fee, other: an amount
    Bill, // a bill: an amount, its due date and its number
    Discount, // a discount taken off the payment of the line above
};

class Rules
{
public:
    virtual ~Rules() = default;

    // Sign of a product line's quantity on the stock: -1 the slip takes it
    // out (a sale), +1 puts it in (a receipt), 0 no stock moves.
    virtual int stockSign() const { return 0; }

    // Red slips: header position (without item code) of the EDP number of
    // the slip a red slip cancels; -1 when the kind has no red slips.
    virtual int redSourcePos() const { return -1; }

    // Credit limit: a statement of the receivables of a billing customer
    // moved after a day (credit slips minus deposits), binding (billing
    // customer, day, EDP number of the slip to leave out, billing customer,
    // day). Null: the kind checks no credit.
    virtual const char *creditSql() const { return nullptr; }

    // Lines carried from an order: the line position (without item code) of
    // the order's EDP number, and the statement of an order's date binding
    // (order EDP twice, order number twice) for the warning of a line dated
    // before its order. -1 / null: the kind's lines carry no order.
    // A kind that also names the line position of the order's line number
    // and the order's kind draws on the order lines' open quantities: a
    // saved line takes its quantity from the order line it names, a deleted
    // or changed one gives it back, in the slip's own transaction.
    struct OrderRef {
        int edpLinePos = -1;
        const char *dateSql = nullptr;
        int lineNoPos = -1;
        const Kind &(*source)() = nullptr;
    };
    virtual OrderRef orderRef() const { return {}; }

    // Orders' remaining quantities: a kind whose lines keep the quantity
    // still open names the line items of the open and of the delivered
    // quantity (0: none); the engine fills the open one from openQuantity
    // whenever a line is computed. shipped: the line's mark of a line
    // delivered in full (0: none), kept by the engine alone.
    struct OpenItems {
        int open = 0;
        int delivered = 0;
        int shipped = 0;
    };
    virtual OpenItems openItems() const { return {}; }
    virtual _CDecimal openQuantity(
        LineRole role, const _CDecimal &quantity, const _CDecimal &delivered) const;

    // Orders' backlog: the header items of the order's state (work codes 1
    // open, 2 partly carried, 3 wholly carried, 4 cancelled), of where it
    // was carried to (work code 1 sales) and of the mark of an order
    // delivered in full; 0: the kind keeps none.
    struct BacklogItems {
        int state = 0;
        int destination = 0;
        int shipped = 0;
    };
    virtual BacklogItems backlogItems() const { return {}; }

    // Deposits' and payments' kinds: what a line of the payment kind with
    // this work code asks for.
    virtual PaymentRole paymentRole(int work) const;

    // Bills of a payment kind: the line items of a bill's due date and
    // number (0: none). A line that is no bill keeps neither.
    struct BillItems {
        int dueDate = 0;
        int number = 0;
    };
    virtual BillItems billItems() const { return {}; }

    // Stock transfers: the header positions (without item code) of the
    // transfer kind (work codes 1 between the own warehouses, 2 goods kept
    // at a customer, 3 at a supplier), of the customer and of the supplier
    // code, and the line position of the warehouse a product line's quantity
    // goes to. A line takes its quantity out of its own warehouse (the
    // product's when empty) and puts it into that one; a transfer between
    // the own warehouses needs it for a product kept in stock, a transfer to
    // a partner needs the partner. -1: the kind transfers nothing.
    struct TransferItems {
        int kind = -1;
        int customer = -1;
        int supplier = -1;
        int toWarehouse = -1;
    };
    virtual TransferItems transferItems() const { return {}; }
};

// The rules of a kind that names none.
const Rules &defaultRules();

// Orders: a product line's open quantity is what is ordered and not yet
// delivered, never beyond zero (an over-delivery leaves nothing open);
// lines of any other role keep no open quantity. The delivered quantities
// are the carrying slips' alone: an order's own save keeps them as stored,
// refuses to drop or shrink a line below what was delivered from it, and
// renews the order's state and its shipped marks (a line delivered in
// full, an order whose every line is) from its lines; a new order (a copy
// too) starts with nothing delivered and no mark.
class OrderRules : public Rules
{
public:
    OrderRules(OpenItems items, BacklogItems backlog)
        : m_items(items)
        , m_backlog(backlog)
    {
    }
    OpenItems openItems() const override { return m_items; }
    _CDecimal openQuantity(
        LineRole role, const _CDecimal &quantity, const _CDecimal &delivered) const override;
    BacklogItems backlogItems() const override { return m_backlog; }

private:
    OpenItems m_items;
    BacklogItems m_backlog;
};

// Deposits and payments: the payment kinds of the fixed classification
// (1 cash, 2 cheque, 3 transfer, 4 bill, 5 offset, 6 transfer fee, 7
// discount, 8 other).
class PaymentRules : public Rules
{
public:
    PaymentRules() = default;
    PaymentRules(int dueDateItem, int numberItem)
        : m_bill { dueDateItem, numberItem }
    {
    }
    PaymentRole paymentRole(int work) const override;
    BillItems billItems() const override { return m_bill; }

private:
    BillItems m_bill;
};

} // namespace slip
