/*
 * Holds the neutral answers a kind gets when it overrides nothing, and the order and payment
 * kinds' own answers. Each depends only on its arguments, so one shared object can serve many
 * callers.
 */
#include "platform/bizobj/SlipRules.h"

namespace slip
{

_CDecimal Rules::openQuantity(LineRole, const _CDecimal &, const _CDecimal &) const
{
    return _CDecimal();
}

PaymentRole Rules::paymentRole(int) const
{
    return PaymentRole::None;
}

const Rules &defaultRules()
{
    static const Rules rules;
    return rules;
}

// A negative order line (goods taken back) is open towards zero from below.
_CDecimal OrderRules::openQuantity(LineRole role, const _CDecimal &quantity, const _CDecimal &delivered) const
{
    if (role != LineRole::Product)
        return _CDecimal();
    const _CDecimal open = quantity - delivered;
    const _CDecimal zero;
    // Ordered 10, delivered 12: open is -2, so zero. Ordered -5, delivered -2: open is -3 and
    // stays.
    if (quantity >= zero)
        return open > zero ? open : zero;
    return open < zero ? open : zero;
}

PaymentRole PaymentRules::paymentRole(int work) const
{
    switch (work) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 8:
        return PaymentRole::Money;
    case 4:
        return PaymentRole::Bill;
    case 7:
        return PaymentRole::Discount;
    default:
        return PaymentRole::None;
    }
}

} // namespace slip
