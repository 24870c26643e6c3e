#include "Conversions.h"

#include "SysUtils.h"

namespace {

constexpr TExtended Five = ExtendedFromInteger(5);
constexpr TExtended Nine = ExtendedFromInteger(9);
constexpr TExtended ThirtyTwo = ExtendedFromInteger(32);

} // namespace

inline namespace CALORIMO_EXTENDED_NAMESPACE {

float RoundToSingle(TExtended x)
{
    const TExtendedScope scope;
    float Rounded;
    // Only the magnitude can fail: the number parse never yields an
    // infinity, so a failing rounding means the range was exceeded.
    if (!ToSingle(x, Rounded))
        throw EOverflow();
    return Rounded;
}

// The steps are kept apart and in this order on purpose: the results must
// match the converter's published figures to the last bit, and x * 9 can
// exceed the single range even where the final result does not. One scope
// holds the arithmetic's environment for all four steps.
float CelsiusToFahrenheit(float x)
{
    const TExtendedScope scope;
    TExtended t = ExtendedFromSingle(x);
    t = Multiply(t, Nine);
    t = Divide(t, Five);
    t = Add(t, ThirtyTwo);
    return RoundToSingle(t);
}

float FahrenheitToCelsius(float x)
{
    const TExtendedScope scope;
    TExtended t = ExtendedFromSingle(x);
    t = Subtract(t, ThirtyTwo);
    t = Multiply(t, Five);
    t = Divide(t, Nine);
    return RoundToSingle(t);
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
