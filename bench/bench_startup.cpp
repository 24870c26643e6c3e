// Start-up as a whole process: from the fork to the exit of a program that
// shows its window, waits until it is on the screen and idle, and quits
// (CALORIMO_QUIT_WHEN_IDLE; for Calorimo, bench_startup_program, the program
// through its own start with that end added). The program and the baseline alternate run by
// run, so a slow spell of the machine falls on both; the figures are the
// medians of the wall times and of the peak resident sizes.
//
// Built for Windows it starts each run with CreateProcess (the peak working
// set is what the system reports of the ended process), on Qt's windows
// platform; a third program, EMPTY, that ends at once, gives the share of
// the system's own start of a process, which the figures are also shown net
// of.
//
//   bench_startup PROGRAM BASELINE [RUNS]
//   bench_startup.exe PROGRAM BASELINE EMPTY [RUNS]

#include "BenchResult.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
    // Windows: from the start until a window of the process is visible
    // (Wine maps it on the X server then); 0 if none was seen.
    double ShownNanoseconds = 0;
};

#ifdef _WIN32
struct TWindowSearch
{
    DWORD ProcessId;
    bool Found;
};

BOOL CALLBACK FindShownWindow(HWND Window, LPARAM Search)
{
    auto *search = reinterpret_cast<TWindowSearch *>(Search);
    DWORD processId = 0;
    GetWindowThreadProcessId(Window, &processId);
    if (processId == search->ProcessId && IsWindowVisible(Window)) {
        search->Found = true;
        return FALSE;
    }
    return TRUE;
}

bool RunOnce(const char *Program, TRun &Run)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string command = std::string("\"") + Program + "\"";
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessA(Program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "bench_startup: %s could not be started (error %lu)\n", Program,
                     GetLastError());
        return false;
    }
    // The top-level windows looked at every millisecond until one of the
    // process's is visible.
    double shown = 0;
    while (WaitForSingleObject(process.hProcess, shown > 0 ? INFINITE : 1) == WAIT_TIMEOUT) {
        TWindowSearch search{process.dwProcessId, false};
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
        if (search.Found)
            shown = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const auto end = std::chrono::steady_clock::now();
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool memory = GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) {
        std::fprintf(stderr, "bench_startup: %s ended with status %lu\n", Program, code);
        return false;
    }
    Run.WallNanoseconds = std::chrono::duration<double, std::nano>(end - start).count();
    Run.PeakKilobytes = memory ? double(counters.PeakWorkingSetSize) / 1024 : 0;
    Run.ShownNanoseconds = shown;
    return true;
}
#else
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
#endif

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
#ifdef _WIN32
    // The program, the baseline and the empty program; on Qt's windows platform.
    const int programs = 3;
    _putenv_s("CALORIMO_QUIT_WHEN_IDLE", "1");
#else
    const int programs = 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CALORIMO_QUIT_WHEN_IDLE", "1", 1);
#endif
    if (argc < 1 + programs) {
        std::fprintf(stderr, programs == 3 ? "usage: bench_startup PROGRAM BASELINE EMPTY [RUNS]\n"
                                           : "usage: bench_startup PROGRAM BASELINE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 1 + programs ? std::max(1, std::atoi(argv[1 + programs])) : 21;

    // One unmeasured run each fills the file cache.
    TRun warm;
    for (int p = 1; p <= programs; ++p)
        if (!RunOnce(argv[p], warm))
            return 1;

    std::vector<double> programWall, programPeak, baselineWall, baselinePeak, emptyWall;
    std::vector<double> programShown, baselineShown;
    for (int i = 0; i < runs; ++i) {
        TRun program, baseline, empty;
        // Alternate which goes first, so neither always runs in the other's wake.
        const bool programFirst = i % 2 == 0;
        if (programFirst && !RunOnce(argv[1], program))
            return 1;
        if (!RunOnce(argv[2], baseline))
            return 1;
        if (!programFirst && !RunOnce(argv[1], program))
            return 1;
        if (programs == 3 && !RunOnce(argv[3], empty))
            return 1;
        programWall.push_back(program.WallNanoseconds);
        programPeak.push_back(program.PeakKilobytes);
        baselineWall.push_back(baseline.WallNanoseconds);
        baselinePeak.push_back(baseline.PeakKilobytes);
        emptyWall.push_back(empty.WallNanoseconds);
        programShown.push_back(program.ShownNanoseconds);
        baselineShown.push_back(baseline.ShownNanoseconds);
    }

    const double pw = Median(programWall), bw = Median(baselineWall);
    const double pp = Median(programPeak), bp = Median(baselinePeak);
    std::printf("start-up, %d runs each: program wall %s, peak %s; baseline wall %s, peak %s\n",
                runs, FormatDuration(pw).c_str(), Megabytes(pp).c_str(),
                FormatDuration(bw).c_str(), Megabytes(bp).c_str());
    if (programs == 3) {
        // No target yet: the figures of the Windows program are for comparison.
        const double ew = Median(emptyWall);
        const double ps = Median(programShown), bs = Median(baselineShown);
        std::printf("an empty program: wall %s; to a visible window: program %s, baseline %s\n",
                    FormatDuration(ew).c_str(), FormatDuration(ps).c_str(), FormatDuration(bs).c_str());
        if (ps > 0 && bs > 0)
            PrintResult({"start-up to the window made visible, wall time", FormatDuration(ps),
                         "minimal window " + FormatDuration(bs), ps / bs, "none yet", true});
        PrintResult({"start-up to shown and idle, wall time", FormatDuration(pw),
                     "minimal window " + FormatDuration(bw), pw / bw, "none yet", true});
        PrintResult({"the same, less an empty program's " + FormatDuration(ew),
                     FormatDuration(pw - ew), "minimal window " + FormatDuration(bw - ew),
                     (pw - ew) / (bw - ew), "none yet", true});
        if (pp > 0 && bp > 0)
            PrintResult({"start-up to shown and idle, peak working set", Megabytes(pp),
                         "minimal window " + Megabytes(bp), pp / bp, "none yet", true});
        return 0;
    }
    PrintResult({"start-up to shown and idle, wall time", FormatDuration(pw),
                 "minimal window " + FormatDuration(bw), pw / bw, "ratio <= 1.2", pw / bw <= 1.2});
    PrintResult({"start-up to shown and idle, peak memory", Megabytes(pp),
                 "minimal window " + Megabytes(bp), pp / bp, "ratio <= 1.2", pp / bp <= 1.2});
    return 0;
}
