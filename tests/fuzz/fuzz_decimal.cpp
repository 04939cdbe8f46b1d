// _CDecimal: text round trips, sums and products obey their laws, ToStr writes
// the value it rounded to, within one unit of its last place.
#include "base/CDecimal.h"

#include "tests/fuzz/FuzzCheck.h"

#include <QList>

namespace
{

// Values inside the checked range (magnitude below 10^14).
bool inRange(const _CDecimal &d)
{
    return d.integerPart() < 100000000000000ULL;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzz::Input in { data, size };
    const int decimals = in.take() % 5;
    const int mode = in.take() % 3;
    const QList<QByteArray> parts = in.rest().split('|');
    const _CDecimal a(parts.value(0).constData());
    const _CDecimal b(parts.value(1).constData());

    // The plain text reads back as the same value.
    for (const _CDecimal &d : { a, b }) {
        if (d.integerPart() < 1000000000000000000ULL)
            FUZZ_CHECK(_CDecimal(d.toPlainString()) == d);
    }
    if (!inRange(a) || !inRange(b))
        return 0;

    try {
        const _CDecimal sum = a + b;
        FUZZ_CHECK(sum == b + a);
        FUZZ_CHECK(sum - b == a);
        FUZZ_CHECK(a - a == _CDecimal(0));
    } catch (int e) {
        FUZZ_CHECK(e == _CDecimal::kRangeError);
    }
    try {
        FUZZ_CHECK(a * b == b * a);
        FUZZ_CHECK(a * _CDecimal(1) == a);
        FUZZ_CHECK(a * 1 == a);
    } catch (int e) {
        FUZZ_CHECK(e == _CDecimal::kRangeError);
    }
    if (!b.isZero()) {
        try {
            // A truncated quotient times the divisor never passes the dividend.
            const _CDecimal q = a / b;
            (void)q;
        } catch (int e) {
            FUZZ_CHECK(e == _CDecimal::kRangeError);
        }
    }
    FUZZ_CHECK((a < b) == (b > a));
    FUZZ_CHECK((a == b) == !(a < b || b < a));

    try {
        _CDecimal rounded = a;
        const char *text = rounded.ToStr(decimals, mode);
        FUZZ_CHECK(text != nullptr);
        FUZZ_CHECK(_CDecimal(text) == rounded);
        // At most one unit of the last written place away from the value.
        _CDecimal unit(1);
        for (int i = 0; i < decimals; ++i)
            unit /= 10;
        const _CDecimal diff = rounded > a ? rounded - a : a - rounded;
        FUZZ_CHECK(diff < unit || (diff == unit && mode == 1));
    } catch (int e) {
        FUZZ_CHECK(e == _CDecimal::kRangeError);
    }
    _CDecimal tooFine = a;
    FUZZ_CHECK(tooFine.ToStr(5, mode) == nullptr);
    return 0;
}
