// Helper of scripts/bench.sh.
//
//   pellwin_bench_data FOLDER        writes FOLDER/rudcoefx and FOLDER/full.wod,
//                                    the benchmarks' full-capacity input
//   pellwin_bench_data --peak-rss PROGRAM ARGS...
//                                    runs PROGRAM and prints its peak resident
//                                    memory in KiB (for systems without
//                                    /usr/bin/time -v); exits with its status
#include "BenchData.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int PeakRss(char** argv) {
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("pellwin_bench_data: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror("pellwin_bench_data: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) {
        std::perror("pellwin_bench_data: wait4");
        return 1;
    }
    std::printf("Maximum resident set size (kbytes): %ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--peak-rss") == 0)
        return PeakRss(argv + 2);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellwin_bench_data FOLDER | --peak-rss PROGRAM ARGS...\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!benchdata::WriteFile(folder + "/rudcoefx", benchdata::CoefficientText()) ||
        !benchdata::WriteFile(folder + "/full.wod", benchdata::WodBytes())) {
        std::fprintf(stderr, "pellwin_bench_data: cannot write into %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}
