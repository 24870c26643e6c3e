#pragma once

// Runs the Google Benchmark cases of a program and prints each program case
// beside its baseline case as a ratio of their median CPU times: every case
// runs on the one thread, and CPU time leaves out the time other programs on
// a busy machine take from it. The cases run repeatedly in random
// interleaving, so what load still shows falls on both sides of a ratio alike.

#include "BenchResult.h"

#include <string>
#include <vector>

struct TRatioSpec
{
    std::string Figure;
    std::string Program;  // name of the program's benchmark function
    std::string Baseline; // name of the baseline's benchmark function
    std::string BaselineLabel;
    double ItemsPerIteration = 1; // the figures are shown per item
    double MaxRatio = 1.0;
    double MaxNanoseconds = 0; // an absolute limit as well, when not 0
    std::string Target;
};

// Flags given on the command line win over the defaults (9 interleaved
// repetitions, medians only). Returns the exit code for main.
int RunWithRatios(int argc, char **argv, const std::vector<TRatioSpec> &Ratios);
