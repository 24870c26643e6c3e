// The extended arithmetic on the processor's own 80-bit type: the x87 unit,
// as long double with GCC or Clang on x86 and x86-64 and with MinGW-w64.

#include "Extended.h"

#ifndef CALORIMO_EXTENDED_X87
#error "ExtendedX87.cpp is built only with CALORIMO_EXTENDED_X87"
#endif

#include <cfenv>
#include <cfloat>
#include <cmath>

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

// Scopes open on this thread: the floating-point environment is per thread.
thread_local int ScopeDepth = 0;

} // namespace

inline namespace CALORIMO_EXTENDED_NAMESPACE {

// The precision control is set through glibc's <fpu_control.h> on Linux and
// through _controlfp_s on 32-bit Windows. 64-bit Windows has no documented
// call for it (the C runtime rejects _MCW_PC there); MinGW-w64 starts its
// programs with the full 64 bits, which nothing of ours changes.
//
// Not inlined: the operations read their operands after this call returns
// (see Apply), so the arithmetic cannot slip in before the control word is set.
[[gnu::noinline]] TExtendedScope::TExtendedScope()
    : FOutermost(ScopeDepth++ == 0)
{
    if (!FOutermost)
        return;
#if defined(CALORIMO_X87_PRECISION_WIN32)
    // MinGW-w64's fesetround sets the SSE unit's rounding too, and its
    // fesetenv gives back only the x87's: the SSE unit's control and status
    // word is kept here. Every processor that runs Windows 10 has one.
    asm volatile("stmxcsr %0" : "=m"(FSavedMxcsr));
#endif
    feholdexcept(&FSaved);
    // Both settings are usually in place already, and reading the control
    // word costs far less than writing it.
    if (fegetround() != FE_TONEAREST)
        fesetround(FE_TONEAREST);
#if defined(CALORIMO_X87_PRECISION_GLIBC)
    fpu_control_t control;
    _FPU_GETCW(control);
    if ((control & _FPU_EXTENDED) != _FPU_EXTENDED) {
        control = static_cast<fpu_control_t>(control | _FPU_EXTENDED);
        _FPU_SETCW(control);
    }
#elif defined(CALORIMO_X87_PRECISION_WIN32)
    _controlfp_s(&FSavedPrecision, 0, 0);
    unsigned int ignored;
    _controlfp_s(&ignored, _PC_64, _MCW_PC);
#endif
}

[[gnu::noinline]] TExtendedScope::~TExtendedScope()
{
    --ScopeDepth;
    if (!FOutermost)
        return;
    // The saved environment holds the x87 control word, precision included.
    fesetenv(&FSaved);
#if defined(CALORIMO_X87_PRECISION_WIN32)
    unsigned int ignored;
    _controlfp_s(&ignored, FSavedPrecision & _MCW_PC, _MCW_PC);
    asm volatile("ldmxcsr %0" : : "m"(FSavedMxcsr));
#endif
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE

namespace {

// Both exact here: long double is the extended type itself.
long double Load(TExtended X)
{
    return LongDoubleFromExtended(X);
}

TExtended Store(long double Value)
{
    return ExtendedFromLongDouble(Value);
}

// One operation inside a scope (its own where the caller holds none). The
// operands and the result pass through volatile objects, whose reads and
// writes the compiler must keep in order with the scope's calls: without them
// it may compute before the precision control is set (a narrowed caller then
// got 53-bit results) or after the caller's environment is back.
template<class TOperation>
TExtended Apply(TExtended A, TExtended B, TOperation Operation)
{
    const volatile long double a = Load(A);
    const volatile long double b = Load(B);
    const TExtendedScope scope;
    const volatile long double result = Operation(a, b);
    return Store(result);
}

} // namespace

inline namespace CALORIMO_EXTENDED_NAMESPACE {

const char *ExtendedImplementation()
{
    return "x87";
}

TExtended Add(TExtended A, TExtended B)
{
    return Apply(A, B, [](long double a, long double b) { return a + b; });
}

TExtended Subtract(TExtended A, TExtended B)
{
    return Apply(A, B, [](long double a, long double b) { return a - b; });
}

TExtended Multiply(TExtended A, TExtended B)
{
    return Apply(A, B, [](long double a, long double b) { return a * b; });
}

TExtended Divide(TExtended A, TExtended B)
{
    return Apply(A, B, [](long double a, long double b) { return a / b; });
}

bool ToSingle(TExtended X, float &Result)
{
    const volatile long double x = Load(X);
    const TExtendedScope scope;
    const volatile float rounded = static_cast<float>(x);
    Result = rounded;
    // An infinite single means the range was exceeded (or X was infinite).
    return !std::isinf(Result);
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
