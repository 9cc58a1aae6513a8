// Runs a program as a benchmark's peer or subject: wall time, peak memory and exit code.
#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvik::bench {

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system, the program's children included
    long peakKiB = 0;
    int exitCode = -1;
};

// The peak resident memory of a process's own image (VmHWM), 0 when it cannot be read.
inline long ownPeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Runs a program with its standard output sent to a file (or nowhere), measuring wall time,
// processor time and the child's peak resident memory.
//
// The peak that wait4 reports starts from the high-water mark of the process that forked the
// child, so a benchmark holding a few hundred megabytes would charge them to every program it
// runs. The child is traced only to be stopped on its way out, where its own image's peak is
// still there to read; a higher figure from wait4 than this process's own peak can only come
// from the program's children, and is kept.
inline Measured measure(const std::vector<std::string>& command, const std::string& stdoutPath) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    Measured result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    long imagePeak = 0;
    bool optionsSet = false;
    while (wait4(pid, &status, 0, &usage) == pid && WIFSTOPPED(status)) {
        int signal = WSTOPSIG(status);
        if (signal == SIGTRAP && !optionsSet) {  // stopped after the first exec
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
            optionsSet = true;
            signal = 0;
        } else if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXEC << 8)) {  // a script's exec of its program
            signal = 0;
        } else if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
            imagePeak = ownPeakKiB(pid);
            signal = 0;
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto secondsOf = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    result.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    result.peakKiB = usage.ru_maxrss > own.ru_maxrss ? std::max(imagePeak, usage.ru_maxrss) : imagePeak;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace tolvik::bench
