#pragma once

// A caller's floating-point environment unlike the one the extended
// arithmetic needs, for tests that show the arithmetic computes in its own
// and hands the caller's back untouched.

#include <cfenv>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define TST_HAVE_FPU_CONTROL 1
#endif

// For its lifetime: rounding upwards, only a division by zero pending and,
// on the x87 with glibc, the precision cut to 24 bits. Each would change a
// result computed in it (7/10 rounds down to nearest, up here). The test's
// own environment is back when it ends.
class TForeignFloatEnvironment
{
public:
    TForeignFloatEnvironment()
    {
        fegetenv(&FSaved);
        fesetround(FE_UPWARD);
        feclearexcept(FE_ALL_EXCEPT);
        feraiseexcept(FE_DIVBYZERO);
#ifdef TST_HAVE_FPU_CONTROL
        fpu_control_t control;
        _FPU_GETCW(control);
        FControl = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED) | _FPU_SINGLE);
        _FPU_SETCW(FControl);
#endif
    }
    ~TForeignFloatEnvironment() { fesetenv(&FSaved); }
    TForeignFloatEnvironment(const TForeignFloatEnvironment &) = delete;
    TForeignFloatEnvironment &operator=(const TForeignFloatEnvironment &) = delete;

    // Whether the environment in place is still the one set up here.
    // MinGW-w64 counts the x87's denormal-operand flag among all exceptions;
    // the caller's own loads of a subnormal raise it, so it is left out, as
    // C's exceptions leave it out elsewhere.
    bool Intact() const
    {
#ifdef FE_DENORMAL
        constexpr int Standard = FE_ALL_EXCEPT & ~FE_DENORMAL;
#else
        constexpr int Standard = FE_ALL_EXCEPT;
#endif
        bool intact = fegetround() == FE_UPWARD && fetestexcept(Standard) == FE_DIVBYZERO;
#ifdef TST_HAVE_FPU_CONTROL
        fpu_control_t control;
        _FPU_GETCW(control);
        intact = intact && control == FControl;
#endif
        return intact;
    }

private:
    fenv_t FSaved;
#ifdef TST_HAVE_FPU_CONTROL
    fpu_control_t FControl = 0;
#endif
};
