#pragma once

// fuzz_extended: one input evaluated by the x87 and by the MPFR
// implementation of the extended arithmetic. Each side is the same source
// (fuzz_extended_side.cpp) built against one implementation, and reports
// every result as text, bits written out in hexadecimal.

#include "Extended.h"
#include "SysUtils.h"

#include <string>

struct TExtendedFuzzInput
{
    UnicodeString Text;        // for the number parse
    char16_t Separator = u'.';
    TExtended A;               // two operands of the four operations
    TExtended B;
    float F = 0.0f;            // a temperature for the two conversions
};

namespace FuzzX87 {
std::string Evaluate(const TExtendedFuzzInput &In);
}

namespace FuzzMpfr {
std::string Evaluate(const TExtendedFuzzInput &In);
}
