// The two implementations of the extended arithmetic, x87 and MPFR, on the
// same inputs: every result must have the same bits and every error the same
// class and message. Covered: the number parse (negative zero, subnormals,
// overflow, the conversion error), both forms and the 18-digit form, the
// rounding to single (overflow included), both conversions, and the four
// operations on arbitrary finite extended values, subnormals included.
//
// Input layout: with at least 24 bytes, the first 10 are the operand A (the
// 80-bit value's bytes, little-endian), the next 10 the operand B, the next 4
// a single for the conversions; the rest (or all of a shorter input) is the
// text for the number parse, as in FuzzSupport.h, with bit 0 of its control
// byte choosing ',' as the decimal separator.

#include "FuzzExtended.h"
#include "FuzzSupport.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// An operand as the program could hold it: finite, with the integer bit set
// exactly for normal values (x87 refuses the other encodings as invalid).
TExtended Operand(const std::uint8_t *Bytes)
{
    TExtended x;
    std::memcpy(&x.Significand, Bytes, 8);
    std::memcpy(&x.SignExponent, Bytes + 8, 2);
    int biased = x.SignExponent & ExtendedFormat::ExponentMask;
    if (biased == ExtendedFormat::ExponentMask)
        x.SignExponent = static_cast<std::uint16_t>(x.SignExponent - 1);
    if ((x.SignExponent & ExtendedFormat::ExponentMask) == 0)
        x.Significand &= ~ExtendedFormat::IntegerBit;
    else
        x.Significand |= ExtendedFormat::IntegerBit;
    return x;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TExtendedFuzzInput in;
    if (size >= 24) {
        in.A = Operand(data);
        in.B = Operand(data + 10);
        float f;
        std::memcpy(&f, data + 20, 4);
        in.F = std::isfinite(f) ? f : 0.0f;
        data += 24;
        size -= 24;
    }
    const fuzz::Input text = fuzz::Decode(data, size);
    in.Text = text.Text;
    in.Separator = (text.Control & 1) ? u',' : u'.';

    const std::string x87 = FuzzX87::Evaluate(in);
    const std::string mpfr = FuzzMpfr::Evaluate(in);
    if (x87 != mpfr)
        fuzz::Fail("x87 and MPFR differ on " + fuzz::Show(in.Text) + "\n-- x87:\n" + x87
                   + "\n-- MPFR:\n" + mpfr);
    return 0;
}
