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
    struct OrderRef {
        int edpLinePos = -1;
        const char *dateSql = nullptr;
    };
    virtual OrderRef orderRef() const { return {}; }

    // Orders' remaining quantities: a kind whose lines keep the quantity
    // still open names the line items of the open and of the delivered
    // quantity (0: none); the engine fills the open one from openQuantity
    // whenever a line is computed.
    struct OpenItems {
        int open = 0;
        int delivered = 0;
    };
    virtual OpenItems openItems() const { return {}; }
    virtual _CDecimal openQuantity(
        LineRole role, const _CDecimal &quantity, const _CDecimal &delivered) const;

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
};

// The rules of a kind that names none.
const Rules &defaultRules();

// Orders: a product line's open quantity is what is ordered and not yet
// delivered, never beyond zero (an over-delivery leaves nothing open);
// lines of any other role keep no open quantity.
class OrderRules : public Rules
{
public:
    OrderRules(int openItem, int deliveredItem)
        : m_items { openItem, deliveredItem }
    {
    }
    OpenItems openItems() const override { return m_items; }
    _CDecimal openQuantity(
        LineRole role, const _CDecimal &quantity, const _CDecimal &delivered) const override;

private:
    OpenItems m_items;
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
