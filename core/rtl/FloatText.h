#pragma once

// Number texts: the number parse and the general number forms, exact to the
// character, on the 80-bit extended type (Extended.h). Locale-free: only the
// decimal separator of the format settings passed in with each call is used,
// never the C locale nor a global.

#include "Extended.h"
#include "FormatSettings.h"
#include "SysUtils.h"

enum TFloatFormat { ffGeneral };

inline namespace CALORIMO_EXTENDED_NAMESPACE {

// Reads S: blanks, an optional sign, digits with at most one decimal separator
// (at least one digit or the separator), an optional exponent, blanks. Gives the
// extended value nearest to the decimal number written (ties to even); "-0" and
// "-." give negative zero; magnitudes below the extended range give zero or a
// subnormal. Raises EConvertError "'S' is not a valid floating point value" (S
// as QuotedText quotes it, SysUtils.h) on
// any other text and on overflow. Leaves the caller's floating-point
// environment as it found it.
TExtended StrToFloat(const UnicodeString &S, const TFormatSettings &Settings);

// The general format: Precision significant digits (half away from zero, judged
// on the value rounded to 18 digits), fixed layout for decimal exponents from
// -3 to Precision, otherwise scientific with at least Digits exponent digits.
// Zero, negative zero and magnitudes below the normal range give "0". Never
// fails, and does no floating-point arithmetic.
UnicodeString FloatToStrF(TExtended Value, TFloatFormat Format, int Precision, int Digits,
                          const TFormatSettings &Settings);

// The long form: FloatToStrF(Value, ffGeneral, 15, 0).
UnicodeString FloatToStr(TExtended Value, const TFormatSettings &Settings);

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
