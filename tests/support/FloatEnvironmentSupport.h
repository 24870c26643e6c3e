#pragma once

// A caller's floating-point environment unlike the one the extended
// arithmetic needs, for tests that show the arithmetic computes in its own
// and hands the caller's back untouched.

#include <cfenv>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define TST_HAVE_FPU_CONTROL 1
#elif defined(_WIN32) && defined(__i386__)
#include <float.h>
#define TST_HAVE_CONTROLFP 1
#endif

// For its lifetime: rounding upwards, only a division by zero pending and,
// on the x87 with glibc and on 32-bit Windows, the precision cut to 24 bits
// (whatever a C runtime or a library of the caller's may leave). Each would change a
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
#elif defined(TST_HAVE_CONTROLFP)
        _controlfp_s(&FSavedPrecision, 0, 0);
        unsigned int ignored;
        _controlfp_s(&ignored, _PC_24, _MCW_PC);
#endif
    }
    ~TForeignFloatEnvironment()
    {
        fesetenv(&FSaved);
#if defined(TST_HAVE_CONTROLFP)
        unsigned int ignored;
        _controlfp_s(&ignored, FSavedPrecision & _MCW_PC, _MCW_PC);
#endif
    }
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
#elif defined(TST_HAVE_CONTROLFP)
        unsigned int control = 0;
        _controlfp_s(&control, 0, 0);
        intact = intact && (control & _MCW_PC) == _PC_24;
#endif
        return intact;
    }

private:
    fenv_t FSaved;
#ifdef TST_HAVE_FPU_CONTROL
    fpu_control_t FControl = 0;
#elif defined(TST_HAVE_CONTROLFP)
    unsigned int FSavedPrecision = 0;
#endif
};
