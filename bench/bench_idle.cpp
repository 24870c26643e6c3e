// What an idle program costs: its wake-ups and CPU time over 10 seconds,
// measured after 15 seconds without input, beside a window with nothing in
// it that blinks or ticks. Both run at once, on the same platform; the
// figures are read from /proc for every thread of each process (context
// switches for the wake-ups, the scheduler's run time for the CPU time).
// The program's wake-ups in its first seconds, while its caret still blinks,
// are printed for comparison.
//
//   bench_idle PROGRAM BASELINE [QUIET_SECONDS MEASURED_SECONDS]

#include "BenchResult.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct TSample
{
    long long WakeUps = 0;     // voluntary context switches: sleeps ended
    long long Preempted = 0;   // involuntary ones
    double CpuNanoseconds = 0; // time on a CPU
};

TSample Sample(pid_t Pid)
{
    TSample sample;
    const std::string tasks = "/proc/" + std::to_string(Pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return sample;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = tasks + '/' + entry->d_name;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);) {
            std::istringstream fields(line);
            std::string key;
            long long value = 0;
            fields >> key >> value;
            if (key == "voluntary_ctxt_switches:")
                sample.WakeUps += value;
            else if (key == "nonvoluntary_ctxt_switches:")
                sample.Preempted += value;
        }
        std::ifstream schedstat(task + "/schedstat");
        double runNanoseconds = 0;
        if (schedstat >> runNanoseconds)
            sample.CpuNanoseconds += runNanoseconds;
    }
    closedir(dir);
    return sample;
}

pid_t Start(const char *Program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(Program, Program, static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

bool Running(pid_t Pid)
{
    int status = 0;
    return waitpid(Pid, &status, WNOHANG) == 0;
}

void Stop(pid_t Pid)
{
    kill(Pid, SIGTERM);
    int status = 0;
    waitpid(Pid, &status, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_idle PROGRAM BASELINE [QUIET_SECONDS MEASURED_SECONDS]\n");
        return 2;
    }
    const int quietSeconds = argc > 3 ? std::atoi(argv[3]) : 15;
    const int measuredSeconds = argc > 4 ? std::atoi(argv[4]) : 10;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("CALORIMO_QUIT_WHEN_IDLE");

    const pid_t program = Start(argv[1]);
    const pid_t baseline = Start(argv[2]);
    if (program < 0 || baseline < 0)
        return 1;

    // The first seconds, with the caret blinking; start-up itself excluded.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const TSample blinkingFrom = Sample(program);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const TSample blinkingTo = Sample(program);

    std::this_thread::sleep_for(std::chrono::seconds(quietSeconds - 7));
    const TSample programFrom = Sample(program), baselineFrom = Sample(baseline);
    std::this_thread::sleep_for(std::chrono::seconds(measuredSeconds));
    const TSample programTo = Sample(program), baselineTo = Sample(baseline);

    const bool ran = Running(program) && Running(baseline);
    Stop(program);
    Stop(baseline);
    if (!ran) {
        std::fprintf(stderr, "bench_idle: a program ended before the measurement did\n");
        return 1;
    }

    const long long blinkingWakeUps = blinkingTo.WakeUps - blinkingFrom.WakeUps;
    const long long programWakeUps = programTo.WakeUps - programFrom.WakeUps;
    const long long baselineWakeUps = baselineTo.WakeUps - baselineFrom.WakeUps;
    const double programCpu = programTo.CpuNanoseconds - programFrom.CpuNanoseconds;
    const double baselineCpu = baselineTo.CpuNanoseconds - baselineFrom.CpuNanoseconds;
    std::printf("program while its caret blinks (seconds 2 to 7): %lld wake-ups\n", blinkingWakeUps);
    std::printf("after %d s without input, over %d s: program %lld wake-ups (%lld preempted), "
                "CPU %s; baseline %lld wake-ups (%lld preempted), CPU %s\n",
                quietSeconds, measuredSeconds, programWakeUps,
                programTo.Preempted - programFrom.Preempted, FormatDuration(programCpu).c_str(),
                baselineWakeUps, baselineTo.Preempted - baselineFrom.Preempted,
                FormatDuration(baselineCpu).c_str());

    const std::string span = " over " + std::to_string(measuredSeconds) + " s idle";
    // Wake-ups beyond the baseline's are the program's own.
    PrintResult({"wake-ups" + span, std::to_string(programWakeUps),
                 "empty window " + std::to_string(baselineWakeUps),
                 baselineWakeUps ? double(programWakeUps) / double(baselineWakeUps)
                                 : (programWakeUps ? double(programWakeUps) : 1.0),
                 "none beyond the baseline's", programWakeUps <= baselineWakeUps});
    // Two idle processes may both use no CPU at all: then they are even.
    const double cpuRatio = baselineCpu > 0 ? programCpu / baselineCpu : (programCpu > 0 ? 99.0 : 1.0);
    PrintResult({"CPU time" + span, FormatDuration(programCpu),
                 "empty window " + FormatDuration(baselineCpu), cpuRatio, "ratio <= 1.1",
                 cpuRatio <= 1.1});
    return 0;
}
