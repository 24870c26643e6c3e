// One side of fuzz_extended, built once against each implementation of the
// extended arithmetic (see FuzzExtended.h).

#include "Conversions.h"
#include "FloatText.h"
#include "FuzzExtended.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#if defined(CALORIMO_EXTENDED_MPFR)
// The two builds are linked into one program, so each needs its own namespace for Evaluate; the
// helpers below are in an unnamed one and cannot clash.
#define FUZZ_SIDE FuzzMpfr
#else
#define FUZZ_SIDE FuzzX87
#endif

namespace {

// Sign and exponent, then significand: 1.0 gives 3fff:8000000000000000. Bits tell apart values
// that a rounded decimal form would show alike.
std::string Bits(TExtended X)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", unsigned(X.SignExponent),
                  static_cast<unsigned long long>(X.Significand));
    return text;
}

std::string Bits(float X)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(std::bit_cast<std::uint32_t>(X)));
    return text;
}

// What an action gave, or the class and message of what it raised.
template<class F>
std::string Outcome(F &&Action)
{
    // Turning an error into text lets it be compared like a result. The general handler stands
    // last so that the two named classes keep their own labels; anything else passes through.
    try {
        return Action();
    } catch (const EOverflow &e) {
        return "EOverflow " + Utf16ToUtf8(e.Message());
    } catch (const EConvertError &e) {
        return "EConvertError " + Utf16ToUtf8(e.Message());
    } catch (const Exception &e) {
        return "Exception " + Utf16ToUtf8(e.Message());
    }
}

// The forms of X, its rounding to single and the conversions of that single.
std::string Everything(TExtended X, const TFormatSettings &Settings)
{
    std::string out = " [" + Bits(X) + "] short "
                      + Utf16ToUtf8(FloatToStrF(X, ffGeneral, 5, 2, Settings)) + " long "
                      + Utf16ToUtf8(FloatToStr(X, Settings)) + " 18 "
                      + Utf16ToUtf8(FloatToStrF(X, ffGeneral, 18, 0, Settings));
    // A failed rounding replaces this whole part, while each conversion has its own Outcome, so
    // that an error in one does not hide the other.
    out += " single " + Outcome([&] {
        const float single = RoundToSingle(X);
        return Bits(single) + " C->F " + Outcome([&] { return Bits(CelsiusToFahrenheit(single)); })
               + " F->C " + Outcome([&] { return Bits(FahrenheitToCelsius(single)); });
    });
    return out;
}

std::string Operations(TExtended A, TExtended B, const TFormatSettings &Settings)
{
    std::string out;
    // The results carry no labels and are told apart by this order alone.
    for (const TExtended result : {Add(A, B), Subtract(A, B), Multiply(A, B), Divide(A, B)})
        out += Everything(result, Settings);
    return out;
}

} // namespace

namespace FUZZ_SIDE {

std::string Evaluate(const TExtendedFuzzInput &In)
{
    TFormatSettings settings;
    settings.DecimalSeparator = In.Separator;
    // An unreadable text replaces only this section with its error; the sections for A, B and F
    // are still written.
    std::string out = "parse " + Outcome([&] {
        const TExtended parsed = StrToFloat(In.Text, settings);
        return Everything(parsed, settings) + " with A" + Operations(parsed, In.A, settings)
               + " negated" + Everything(Negate(parsed), settings);
    });
    out += "\nA" + Everything(In.A, settings) + "\nB" + Everything(In.B, settings);
    out += "\nA op B" + Operations(In.A, In.B, settings);
    // F goes to the conversions as it came, without passing through the parse or RoundToSingle.
    out += "\nF " + Bits(In.F) + " C->F " + Outcome([&] { return Bits(CelsiusToFahrenheit(In.F)); })
           + " F->C " + Outcome([&] { return Bits(FahrenheitToCelsius(In.F)); });
    return out;
}

} // namespace FUZZ_SIDE
