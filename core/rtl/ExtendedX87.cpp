// The extended arithmetic on the processor's own 80-bit type: the x87 unit,
// as long double with GCC or Clang on x86 and x86-64 and with MinGW-w64.

#include "Extended.h"

#ifndef CALORIMO_EXTENDED_X87
#error "ExtendedX87.cpp is built only with CALORIMO_EXTENDED_X87"
#endif

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "long double is not the 80-bit extended type here: configure with CALORIMO_EXTENDED=mpfr");

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define CALORIMO_X87_PRECISION_GLIBC 1
#elif defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#include <float.h>
#define CALORIMO_X87_PRECISION_WIN32 1
#endif

namespace {

// Holds the caller's floating-point environment for one operation:
// exceptions masked, rounding to nearest, the x87 precision at the full 64
// bits; the destructor puts it back, flags included, on every path.
//
// The precision control is set through glibc's <fpu_control.h> on Linux and
// through _controlfp_s on 32-bit Windows. 64-bit Windows has no documented
// call for it (the C runtime rejects _MCW_PC there); MinGW-w64 starts its
// programs with the full 64 bits, which nothing of ours changes.
class TX87Environment
{
public:
    TX87Environment()
    {
        feholdexcept(&FSaved);
        fesetround(FE_TONEAREST);
#if defined(CALORIMO_X87_PRECISION_GLIBC)
        fpu_control_t control;
        _FPU_GETCW(control);
        control = static_cast<fpu_control_t>(control | _FPU_EXTENDED);
        _FPU_SETCW(control);
#elif defined(CALORIMO_X87_PRECISION_WIN32)
        _controlfp_s(&FSavedControl, 0, 0);
        unsigned int ignored;
        _controlfp_s(&ignored, _PC_64, _MCW_PC);
#endif
    }

    ~TX87Environment()
    {
        // The saved environment holds the x87 control word, precision included.
        fesetenv(&FSaved);
#if defined(CALORIMO_X87_PRECISION_WIN32)
        unsigned int ignored;
        _controlfp_s(&ignored, FSavedControl & _MCW_PC, _MCW_PC);
#endif
    }

    TX87Environment(const TX87Environment &) = delete;
    TX87Environment &operator=(const TX87Environment &) = delete;

private:
    fenv_t FSaved;
#if defined(CALORIMO_X87_PRECISION_WIN32)
    unsigned int FSavedControl = 0;
#endif
};

long double Load(TExtended X)
{
    long double value = 0.0L;
    std::memcpy(&value, &X.Significand, sizeof X.Significand);
    std::memcpy(reinterpret_cast<char *>(&value) + sizeof X.Significand, &X.SignExponent,
                sizeof X.SignExponent);
    return value;
}

// Takes the result through a volatile object: the compiler must then finish
// the arithmetic before the environment is put back, not move it past.
TExtended Store(const volatile long double &Result)
{
    const long double value = Result;
    TExtended x;
    std::memcpy(&x.Significand, &value, sizeof x.Significand);
    std::memcpy(&x.SignExponent, reinterpret_cast<const char *>(&value) + sizeof x.Significand,
                sizeof x.SignExponent);
    return x;
}

} // namespace

inline namespace CALORIMO_EXTENDED_NAMESPACE {

const char *ExtendedImplementation()
{
    return "x87";
}

TExtended Add(TExtended A, TExtended B)
{
    TX87Environment environment;
    const volatile long double result = Load(A) + Load(B);
    return Store(result);
}

TExtended Subtract(TExtended A, TExtended B)
{
    TX87Environment environment;
    const volatile long double result = Load(A) - Load(B);
    return Store(result);
}

TExtended Multiply(TExtended A, TExtended B)
{
    TX87Environment environment;
    const volatile long double result = Load(A) * Load(B);
    return Store(result);
}

TExtended Divide(TExtended A, TExtended B)
{
    TX87Environment environment;
    const volatile long double result = Load(A) / Load(B);
    return Store(result);
}

bool ToSingle(TExtended X, float &Result)
{
    TX87Environment environment;
    const volatile float rounded = static_cast<float>(Load(X));
    Result = rounded;
    // An infinite single means the range was exceeded (or X was infinite).
    return !std::isinf(Result);
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
