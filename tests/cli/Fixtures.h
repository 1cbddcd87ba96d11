// Small synthetic inputs for the pellwin-cli tests: a coefficient file of 109
// fixed-column lines, WOD files described by a few fields, and a way to run
// the tool and collect what it printed. The temporary folder, the file
// writes and reads and the WOD byte layout are the shared test fixtures.
#pragma once

#include "TestFiles.h"
#include "WodBuilder.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <thread>
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace fixtures {

namespace fs = std::filesystem;
using pellwin::test::kMay24;
using pellwin::test::Native;
using pellwin::test::Utf8;
using pellwin::test::ReadFile;
using pellwin::test::TempDir;
using pellwin::test::WriteFile;

// Puts `text` into `line` at the 1-based `column`, cut to `length` characters.
inline void Place(std::string& line, int column, int length, const std::string& text) {
    const auto start = static_cast<std::size_t>(column - 1);
    if (line.size() < start + static_cast<std::size_t>(length))
        line.resize(start + static_cast<std::size_t>(length), ' ');
    line.replace(start, std::min<std::size_t>(text.size(), static_cast<std::size_t>(length)),
                 text.substr(0, static_cast<std::size_t>(length)));
}

inline std::string ChanField(int channel) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2X", channel);
    return buf;
}

// A main-channel line: value = a*x^2 + b*x + c.
inline std::string MainLine(int channel, const std::string& desc, const std::string& c, const std::string& b,
                            const std::string& a, const std::string& units) {
    std::string line;
    Place(line, 1, 2, ChanField(channel));
    Place(line, 7, 14, desc);
    Place(line, 22, 12, c);
    Place(line, 35, 11, b);
    Place(line, 47, 11, a);
    Place(line, 59, 10, units);
    return line;
}

// A Can/Lan line: value = a*x^5 + b*x^4 + c*x^3 + d*x^2 + e*x + f.
inline std::string CanLanLine(int channel, const std::string& desc, const std::array<std::string, 6>& af,
                              const std::string& units) {
    std::string line;
    Place(line, 1, 2, ChanField(channel));
    Place(line, 7, 14, desc);
    Place(line, 22, 16, af[0]);
    Place(line, 39, 14, af[1]);
    Place(line, 54, 14, af[2]);
    Place(line, 69, 11, af[3]);
    Place(line, 81, 11, af[4]);
    Place(line, 93, 9, af[5]);
    Place(line, 103, 6, units);
    return line;
}

// The whole coefficient file, lines ended by CR LF. Payload A channel n reads
// 0.5x + n (main) or 0.25x + n (Can/Lan); payload B channel n reads 2x - n
// (main) or 0.1x + n (Can/Lan); channel 3 of A has a square term.
inline std::string CoefficientFileText() {
    std::vector<std::string> lines;
    lines.push_back("Rudak coefficient table");
    for (int n = 0; n <= 46; ++n)
        lines.push_back(MainLine(n, "A main " + std::to_string(n), std::to_string(n), "0.5",
                                 n == 3 ? "1.5E-03" : "0", "V"));
    lines.push_back("Rudak A Can/Lan");
    for (int n = 47; n <= 62; ++n)
        lines.push_back(CanLanLine(n, "A canlan " + std::to_string(n), {"0", "0", "0", "0", "0.25", std::to_string(n)},
                                   "degC"));
    lines.push_back("Rudak B");
    for (int n = 0; n <= 25; ++n)
        lines.push_back(MainLine(n, "B main " + std::to_string(n), "-" + std::to_string(n), "2", "0", "mA"));
    lines.push_back("Rudak B Can/Lan");
    for (int n = 26; n <= 41; ++n)
        lines.push_back(CanLanLine(n, "B canlan " + std::to_string(n), {"0", "0", "0", "0", "0.1", std::to_string(n)},
                                   "W"));
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

struct Wod {
    std::int32_t start = kMay24;
    std::int32_t stop = kMay24 + 120;
    std::uint16_t interval = 60;
    std::vector<std::uint8_t> channels{};
    std::vector<std::vector<std::int16_t>> records{}; // one sample per channel
    std::string trailing{};                           // bytes after the records
};

inline std::string WodBytes(const Wod& w) {
    pellwin::test::WodFile file(w.start, w.stop, w.interval, w.channels);
    for (const auto& rec : w.records)
        file.record(rec);
    return file.text() + w.trailing;
}

// `count` records over `channels`, samples spread over the whole 16-bit range
// from a fixed seed.
inline std::vector<std::vector<std::int16_t>> Records(std::size_t channels, int count, unsigned seed = 7) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<std::vector<std::int16_t>> recs(static_cast<std::size_t>(count));
    for (auto& r : recs)
        for (std::size_t i = 0; i < channels; ++i)
            r.push_back(static_cast<std::int16_t>(dist(gen)));
    return recs;
}

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char ch : s)
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

#ifndef _WIN32

// Runs `program` with `args` through the shell, with `env` (for example
// "LC_ALL=C") in front; collects stdout, stderr and the exit status. With
// `stdinFile` the program's standard input is a pipe that `cat` fills from
// that file.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& env = "LC_ALL=C", const std::string& stdinFile = {}) {
    TempDir errDir;
    const std::string errFile = errDir / "stderr";
    std::string cmd = env + " " + Quote(program);
    if (!stdinFile.empty())
        cmd = "cat " + Quote(stdinFile) + " | " + cmd;
    for (const auto& a : args)
        cmd += " " + Quote(a);
    cmd += " 2>" + Quote(errFile);
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = ReadFile(errFile);
    return r;
}

// The tool under test.
inline std::string CliPath() { return PELLWIN_CLI_PATH; }

#else

// One argument as the C runtime of the started program splits it again.
inline std::wstring QuoteArgument(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return a;
    std::wstring q = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t slashes = 0;
        while (i < a.size() && a[i] == L'\\')
            ++i, ++slashes;
        if (i == a.size()) {
            q.append(slashes * 2, L'\\');
            break;
        }
        if (a[i] == L'"')
            q.append(slashes * 2 + 1, L'\\');
        else
            q.append(slashes, L'\\');
        q += a[i];
    }
    return q + L"\"";
}

// Runs `program` with `args`; collects stdout, stderr and the exit status.
// With `stdinFile` the program's standard input is a pipe that a thread
// fills from that file. `env` names POSIX locales, which Windows programs do
// not read: they take the user's settings.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& env = "LC_ALL=C", const std::string& stdinFile = {}) {
    (void)env;
    TempDir io;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto output = [&](const std::string& name) {
        return ::CreateFileW(Native(io / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = output("stdout"), err = output("stderr");
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ::CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = QuoteArgument(Native(program).wstring());
    for (const auto& a : args)
        line += L" " + QuoteArgument(Native(a).wstring());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = readEnd;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    Outcome r;
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                          nullptr, &si, &pi);
    ::CloseHandle(readEnd);
    ::CloseHandle(out);
    ::CloseHandle(err);
    std::thread feeder([&] {
        const std::string bytes = stdinFile.empty() ? std::string() : ReadFile(stdinFile);
        for (std::size_t at = 0; started && at < bytes.size();) {
            DWORD n = 0;
            if (!::WriteFile(writeEnd, bytes.data() + at, static_cast<DWORD>(std::min<std::size_t>(65536, bytes.size() - at)),
                             &n, nullptr))
                break;
            at += n;
        }
        ::CloseHandle(writeEnd);
    });
    feeder.join();
    if (started) {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(pi.hProcess, &code);
        r.status = static_cast<int>(code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    r.out = ReadFile(io / "stdout");
    r.err = ReadFile(io / "stderr");
    return r;
}

// The tool under test: beside the test program.
inline std::string CliPath() {
    std::wstring name(32768, L'\0');
    name.resize(::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size())));
    return Utf8((fs::path(name).parent_path() / PELLWIN_CLI_PATH));
}

#endif

} // namespace fixtures
