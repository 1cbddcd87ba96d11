// Helper of scripts/bench.sh.
//
//   pellwin_bench_data FOLDER        writes FOLDER/rudcoefx and FOLDER/full.wod,
//                                    the benchmarks' full-capacity input
//   pellwin_bench_data --archive N FOLDER
//                                    writes FOLDER/rudcoefx and N full-capacity
//                                    files FOLDER/pass-NNNN.wod, one after the
//                                    other in time (the trend benchmarks' archive)
//   pellwin_bench_data --peak-rss PROGRAM ARGS...
//                                    runs PROGRAM and prints its peak resident
//                                    memory in KiB (for systems without
//                                    /usr/bin/time -v); exits with its status
#include "BenchData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

int Archive(const char* count, const std::string& folder) {
    const int files = std::atoi(count);
    if (files < 1 || !benchdata::WriteFile(folder + "/rudcoefx", benchdata::CoefficientText())) {
        std::fprintf(stderr, "pellwin_bench_data: cannot write %s files into %s: %s\n", count, folder.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::string wod = benchdata::WodBytes();
    for (int i = 0; i < files; ++i) {
        benchdata::MoveToArchiveSlot(wod, i);
        char name[32];
        std::snprintf(name, sizeof name, "/pass-%04d.wod", i);
        if (!benchdata::WriteFile(folder + name, wod)) {
            std::fprintf(stderr, "pellwin_bench_data: cannot write %s%s: %s\n", folder.c_str(), name,
                         std::strerror(errno));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--peak-rss") == 0)
        return PeakRss(argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "--archive") == 0)
        return Archive(argv[2], argv[3]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellwin_bench_data FOLDER | --archive N FOLDER | --peak-rss PROGRAM ARGS...\n");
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
