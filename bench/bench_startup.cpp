// Start-up as a whole process: from the fork to the exit of a program that
// shows its window, waits until it is on the screen and idle, and quits
// (CALORIMO_QUIT_WHEN_IDLE; for Calorimo, bench_startup_program, the program
// through its own start with that end added). The program and the baseline alternate run by
// run, so a slow spell of the machine falls on both; the figures are the
// medians of the wall times and of the peak resident sizes.
//
//   bench_startup PROGRAM BASELINE [RUNS]

#include "BenchResult.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TRun
{
    double WallNanoseconds = 0;
    double PeakKilobytes = 0;
};

bool RunOnce(const char *Program, TRun &Run)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        execl(Program, Program, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: %s ended with status %d\n", Program, status);
        return false;
    }
    Run.WallNanoseconds = std::chrono::duration<double, std::nano>(end - start).count();
    Run.PeakKilobytes = double(usage.ru_maxrss);
    return true;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

std::string Megabytes(double Kilobytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", Kilobytes / 1024);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM BASELINE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CALORIMO_QUIT_WHEN_IDLE", "1", 1);

    // One unmeasured run each fills the file cache.
    TRun warm;
    if (!RunOnce(argv[1], warm) || !RunOnce(argv[2], warm))
        return 1;

    std::vector<double> programWall, programPeak, baselineWall, baselinePeak;
    for (int i = 0; i < runs; ++i) {
        TRun program, baseline;
        // Alternate which goes first, so neither always runs in the other's wake.
        const bool programFirst = i % 2 == 0;
        if (programFirst && !RunOnce(argv[1], program))
            return 1;
        if (!RunOnce(argv[2], baseline))
            return 1;
        if (!programFirst && !RunOnce(argv[1], program))
            return 1;
        programWall.push_back(program.WallNanoseconds);
        programPeak.push_back(program.PeakKilobytes);
        baselineWall.push_back(baseline.WallNanoseconds);
        baselinePeak.push_back(baseline.PeakKilobytes);
    }

    const double pw = Median(programWall), bw = Median(baselineWall);
    const double pp = Median(programPeak), bp = Median(baselinePeak);
    std::printf("start-up, %d runs each: program wall %s, peak %s; baseline wall %s, peak %s\n",
                runs, FormatDuration(pw).c_str(), Megabytes(pp).c_str(),
                FormatDuration(bw).c_str(), Megabytes(bp).c_str());
    PrintResult({"start-up to shown and idle, wall time", FormatDuration(pw),
                 "minimal window " + FormatDuration(bw), pw / bw, "ratio <= 1.2", pw / bw <= 1.2});
    PrintResult({"start-up to shown and idle, peak memory", Megabytes(pp),
                 "minimal window " + Megabytes(bp), pp / bp, "ratio <= 1.2", pp / bp <= 1.2});
    return 0;
}
