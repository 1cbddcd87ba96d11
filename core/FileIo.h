// Small helpers for opening files by their UTF-8 path names.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <compare>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellwin {

// Paths travel through the program as UTF-8 text. These turn such a text
// into the system's path and back: on Windows a path is UTF-16 and a plain
// std::string would be read in the ANSI code page, losing any letter
// outside it.
std::filesystem::path PathFromUtf8(const std::string& path);
std::string Utf8FromPath(const std::filesystem::path& path);

// Puts an open stream (standard input or output) into binary mode, so that
// what is read and written is the bytes themselves. Only Windows has a text
// mode that would turn LF into CR LF and stop at a Ctrl-Z.
void SetBinaryMode(std::FILE* stream);

// Moves `bytes` forward in `file` without reading them, where the file can
// seek (a file on a disk); false where it cannot (a pipe, a terminal), and
// the caller reads the bytes instead. On Windows a seek in a pipe can report
// success without moving, so only disk files are sought there.
bool SeekForward(std::FILE* file, std::int64_t bytes);

// An open file that closes itself.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// fopen for a UTF-8 path; nullptr and errno set on failure. A folder does
// not count as a file.
std::FILE* OpenFile(const std::string& path, const char* mode);

// What `path` names when it is neither a regular file nor missing: "a
// FIFO", "a character device", "a block device", "a socket", "a folder" or
// "not a regular file"; empty for a regular file, a missing one, and input
// spooled by SpoolInput. Links are followed.
std::string NotAFileKind(const std::string& path);

// Opens a regular file for reading, never waiting: a FIFO, a device or a
// socket is not opened for longer than it takes to see what it is (no
// writer is waited for). Returns nullptr and `kind` as NotAFileKind gives
// it when `path` names no regular file; nullptr, `kind` empty and errno set
// when it cannot be opened.
std::FILE* OpenRegularFile(const std::string& path, std::string& kind);

// Reads the whole file at `path` into `text`. A file larger than `maxBytes`
// is refused: before it is read where its size is known, and once more
// than `maxBytes` have arrived where it is not (a pipe, a device).
enum class WholeFile { Read, OpenFailed, ReadFailed, TooLarge };
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& text, int& error);

// Raises the limit of files open at once to the most the system allows
// this process, so that many inputs can be open together.
void RaiseOpenFileLimit();
// How many more files this process can open, with some left over for the
// outputs, temporary files and libraries; at least 1 and at most `most`.
std::size_t FilesLeftToOpen(std::size_t most);

// Reads up to `n` bytes from `file`, going on after the short reads of pipes
// and terminals and after interrupted calls; returns how many arrived. On a
// read error `error` holds the system's errno value, else 0 (the end of the
// file was reached or all `n` bytes arrived).
std::size_t ReadBytes(std::FILE* file, void* into, std::size_t n, int& error);

// Test seam: when set, the hook is called before each read of ReadBytes with
// the position in the file (-1 where it has none, as in a pipe) and the
// number of bytes about to be read. It may lower that number, so that a read
// stops at a chosen place, and may return an errno value to make the read
// fail as if the system had returned it (0 lets it run).
using ReadFaultHook = std::function<int(long position, std::size_t& wanted)>;
void SetReadFaultHook(ReadFaultHook hook);

// Text of the last system error (errno), for messages.
std::string LastErrorText();

// The size in bytes of an open file; nullopt where it has none (a pipe).
std::optional<std::uintmax_t> OpenFileSize(std::FILE* file);

// When an open file was last written, in nanoseconds of the system's clock
// (100 ns steps on Windows); nullopt where the system cannot say.
std::optional<std::int64_t> OpenFileModified(std::FILE* file);

// What a file is, whatever path names it: its device and inode number, on
// Windows its volume's serial number and its file index. Two paths that name
// the same file (through "./", an absolute path, a symbolic link or a linked
// folder) have the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file that `path` names, or of the input it stood for
// when it was spooled (SpoolInput); nullopt when there is no such file.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// `paths` without those that name a file named earlier in the list. A path
// whose file cannot be found is kept, so that its reader says why.
std::vector<std::string> DistinctFiles(const std::vector<std::string>& paths);

// The first of `inputs` that is the same file as `output`, whatever path
// names either ("-" stands for what standard input reads); no value when
// there is none. An output that does not exist yet is no input.
std::optional<std::string> InputThatIs(const std::string& output, const std::vector<std::string>& inputs);

// Input that can be read only once — "-" for standard input, a pipe such as
// /dev/stdin, a FIFO, a socket, a terminal — is read once to its end into a
// private temporary file; from then on OpenFile and IdentityOf take its name
// for that copy, so that a reader that opens its input twice, or goes by the
// file's size, reads it as it reads a file. A regular file, a folder or a
// missing file is left to its reader. Any other device (/dev/zero, a disk)
// is refused as no WOD file, its kind named. The copy stops, and is
// refused, before it would leave the temporary folder's file system nearly
// full. The copies go when the program ends, also by SIGINT, SIGTERM or
// SIGHUP. False, with the reason in `error`, when the input could not be
// read or kept.
bool SpoolInput(const std::string& name, std::string& error);

} // namespace pellwin
