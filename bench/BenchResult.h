#pragma once

// One figure beside its baseline, as every benchmark program prints it. The
// line starting with RESULT is what ./benchmark collects into its table; the
// rest of a program's output is for the reader.

#include <cstdio>
#include <string>

struct TBenchResult
{
    std::string Figure;   // what was measured, e.g. "short form (FloatToStrF 5,2)"
    std::string Value;    // the program's figure with its unit
    std::string Baseline; // the baseline's name and figure with its unit
    double Ratio = 0;     // program / baseline
    std::string Target;   // e.g. "ratio <= 1.0"
    bool Met = false;
};

inline void PrintResult(const TBenchResult &R)
{
    std::printf("RESULT\t%s\t%s\t%s\t%.2f\t%s\t%s\n", R.Figure.c_str(), R.Value.c_str(),
                R.Baseline.c_str(), R.Ratio, R.Target.c_str(), R.Met ? "met" : "MISSED");
    std::fflush(stdout);
}

// A duration in the unit that suits it: "412 ns", "38.2 us", "1.25 ms".
inline std::string FormatDuration(double Nanoseconds)
{
    char text[32];
    if (Nanoseconds < 1e3)
        std::snprintf(text, sizeof text, "%.1f ns", Nanoseconds);
    else if (Nanoseconds < 1e6)
        std::snprintf(text, sizeof text, "%.1f us", Nanoseconds / 1e3);
    else if (Nanoseconds < 1e9)
        std::snprintf(text, sizeof text, "%.2f ms", Nanoseconds / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f s", Nanoseconds / 1e9);
    return text;
}
