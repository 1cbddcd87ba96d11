#include "SafeSave.h"

#include "FileIo.h"
#include "NativePath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pellwin {

namespace {

std::mutex hookMutex;
SaveFaultHook& GlobalHook() {
    static SaveFaultHook hook;
    return hook;
}

constexpr const char* kTempSuffix = ".pellwin-tmp";
constexpr std::size_t kNameMax = 255;

// Where the last folder separator of `path` stands, or npos.
std::size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("/\\");
#else
    return path.find_last_of('/');
#endif
}

std::string FolderOf(const std::string& path) {
    const auto slash = LastSeparator(path);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True for the rename errors that mean the target cannot be replaced in one
// step where it lies (another file system, or a file mounted over it).
bool NotReplaceableInOneStep(int error) {
    return error == EXDEV || error == EBUSY;
}

#ifdef _WIN32
// What the system calls are given: the path made whole, so that a path rooted
// at the drive, a drive-relative one, forward slashes and long paths reach
// the calls in the one form each of them takes.
std::filesystem::path Native(const std::string& path) { return NativeFullPath(path); }
std::string Utf8(const std::filesystem::path& path) { return Utf8FromPath(path); }
#endif

} // namespace

// The system calls of the last steps, each returning 0 or the errno value.
namespace {
#ifdef _WIN32
// The errno value that stands for a Windows error code in the messages.
int ErrnoOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_UNABLE_TO_REMOVE_REPLACED: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: return EBUSY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
    }
}
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }
int SyncFile(int fd) { return ::FlushFileBuffers(HandleOf(fd)) ? 0 : ErrnoOf(::GetLastError()); }
int CloseFile(int fd) { return ::_close(fd) == 0 ? 0 : errno; }
// An existing target is replaced with ReplaceFileW, which keeps its
// attributes, its security and its creation time; a new one is moved into
// place, written through to the disk before the call returns.
int RenameOver(const std::string& from, const std::string& to, bool targetExists) {
    const std::wstring source = Native(from).wstring(), target = Native(to).wstring();
    if (targetExists && ::ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                       nullptr, nullptr))
        return 0;
    if (targetExists && ::GetLastError() != ERROR_FILE_NOT_FOUND) // gone since: moved in as a new file
        return ErrnoOf(::GetLastError());
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return ErrnoOf(::GetLastError());
}
int SyncFolder(const std::string&) { return 0; } // the file system commits the rename itself
#else
int SyncFile(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }
// 0 when this user (by the effective ids) may write the file at `path`,
// else the reason; the superuser may write any file. A read-only file
// system is left to the creation of the temporary file, which says so for
// the folder as a whole.
int MayNotWrite(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        return 0;
    return errno == EROFS ? 0 : errno;
}
int CloseFile(int fd) { return ::close(fd) == 0 ? 0 : errno; }
int RenameOver(const std::string& from, const std::string& to, bool) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
int SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno;
    int e = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    return e == EINVAL ? 0 : e; // EINVAL: a file system that syncs no folders
}
#endif
} // namespace

const char* SaveStepName(SaveStep step) {
    switch (step) {
    case SaveStep::Create: return "create";
    case SaveStep::Write: return "write";
    case SaveStep::Sync: return "sync";
    case SaveStep::Close: return "close";
    case SaveStep::Rename: return "rename";
    case SaveStep::DirSync: return "folder sync";
    }
    return "?";
}

void SetSaveFaultHook(SaveFaultHook hook) {
    const std::lock_guard<std::mutex> lock(hookMutex);
    GlobalHook() = std::move(hook);
}

namespace {
OpenInputsSource& GlobalInputs() {
    static OpenInputsSource source;
    return source;
}
} // namespace

void SetOpenInputs(OpenInputsSource source) {
    const std::lock_guard<std::mutex> lock(hookMutex);
    GlobalInputs() = std::move(source);
}

// Fails the save when its final file is one of the program's open inputs.
bool SafeSave::refuseOpenInput() {
    OpenInputsSource source;
    {
        const std::lock_guard<std::mutex> lock(hookMutex);
        source = GlobalInputs();
    }
    if (!targetExists_ || !source)
        return false;
    const auto input = InputThatIs(final_, source());
    if (!input)
        return false;
    detail_ = "it is " + (*input == final_ ? std::string("a file") : "the file " + *input + ", which") +
              " Pellwin has open as an input; choose another name";
    targetRefused_ = true;
    return !fail(SaveStep::Create, EEXIST);
}

SafeSave::SafeSave(std::string target) : target_(std::move(target)) {
    const std::lock_guard<std::mutex> lock(hookMutex);
    hook_ = GlobalHook();
}

SafeSave::~SafeSave() {
    if (!committed_)
        discard();
}

std::string SafeSave::TemporaryNameFor(const std::string& finalPath) {
    const std::string folder = FolderOf(finalPath);
    std::string name = NameOf(finalPath);
    if (name.size() + 1 + std::strlen(kTempSuffix) > kNameMax) {
        // Too long for a name of its own: a shortened name with a hash of the
        // whole one keeps it fixed and distinct.
        std::size_t hash = 14695981039346656037ull;
        for (const char ch : name)
            hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
        char hex[20];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        name = name.substr(0, 200) + "~" + hex;
    }
    // In the final file's folder, written with the separator its path uses.
    const auto slash = LastSeparator(finalPath);
    const std::string prefix = slash == std::string::npos ? folder + "/" : finalPath.substr(0, slash + 1);
    return prefix + "." + name + kTempSuffix;
}

int SafeSave::injected(SaveStep step) const {
    return hook_ ? hook_(step) : 0;
}

bool SafeSave::fail(SaveStep step, int error) {
    failedStep_ = step;
    error_ = error;
    if (!renamed_)
        discard();
    return false;
}

std::string SafeSave::errorText() const {
    if (!detail_.empty())
        return detail_;
    const std::string reason = std::strerror(error_);
    if (failedStep_ == SaveStep::Rename && NotReplaceableInOneStep(error_))
        return "the file cannot be replaced in one step where it lies (" + reason + ")";
    if (failedStep_ == SaveStep::DirSync)
        return "its folder could not be flushed to the disk (" + reason +
               "); the new file is in place, but a power cut could still undo the save";
    return reason;
}

bool SafeSave::open() {
    if (fd_ >= 0 || committed_)
        return fail(SaveStep::Create, EINVAL);
    detail_.clear();
    targetRefused_ = false;
    if (!resolveTarget() || refuseOpenInput())
        return false;
    temp_ = TemporaryNameFor(final_);
    if (const int e = injected(SaveStep::Create))
        return fail(SaveStep::Create, e);
    return createTemporary();
}

bool SafeSave::write(const void* data, std::size_t size) {
    if (fd_ < 0)
        return fail(SaveStep::Write, EBADF);
    if (const int e = injected(SaveStep::Write))
        return fail(SaveStep::Write, e);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
#ifdef _WIN32
        const unsigned piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int n = ::_write(fd_, p, piece);
#else
        const ssize_t n = ::write(fd_, p, size);
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(SaveStep::Write, errno);
        }
        if (n == 0)
            return fail(SaveStep::Write, ENOSPC);
        p += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<unsigned long long>(n);
    }
    startWriteBack();
    return true;
}

// Hands each further megabyte written to the disk at once, without waiting
// for it, so that the sync before the rename finds little left to write.
// Only a hint: the sync reports any failure.
void SafeSave::startWriteBack() {
#ifdef __linux__
    constexpr unsigned long long kPiece = 1 << 20;
    if (written_ - writeBack_ < kPiece)
        return;
    ::sync_file_range(fd_, static_cast<off_t>(writeBack_), static_cast<off_t>(written_ - writeBack_),
                      SYNC_FILE_RANGE_WRITE);
    writeBack_ = written_;
#endif
}

void SafeSave::discard() {
    if (fd_ >= 0)
        CloseFile(std::exchange(fd_, -1));
    if (created_ && !renamed_) {
#ifdef _WIN32
        ::_wunlink(Native(temp_).c_str());
#else
        ::unlink(temp_.c_str());
#endif
    }
    created_ = false;
}

SaveResult SaveFile(const std::string& path, std::string_view bytes) {
    SafeSave save(path);
    SaveResult result;
    result.ok = save.open() && save.write(bytes) && save.commit();
    if (!result.ok) {
        result.failedStep = save.failedStep();
        result.reason = save.errorText();
        result.targetReplaced = save.targetReplaced();
    }
    return result;
}

#ifndef _WIN32

// Follows the target's links to the file that is to be replaced, and notes
// the mode and owner of that file when it exists.
bool SafeSave::resolveTarget() {
    std::string path = target_;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return fail(SaveStep::Create, errno);
            final_ = path; // a new file, or the missing end of a link
            targetExists_ = false;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
            const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
            if (n < 0)
                return fail(SaveStep::Create, errno);
            link.resize(static_cast<std::size_t>(n));
            path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return fail(SaveStep::Create, EISDIR);
        if (!S_ISREG(st.st_mode)) {
            detail_ = path + " is not a regular file";
            return fail(SaveStep::Create, EINVAL);
        }
        // The rename needs only the folder: a file this user may not write
        // is refused here, as cp refuses it.
        if (const int e = MayNotWrite(path)) {
            targetRefused_ = true;
            return fail(SaveStep::Create, e);
        }
        final_ = path;
        targetExists_ = true;
        targetMode_ = static_cast<unsigned>(st.st_mode & 07777);
        targetUid_ = st.st_uid;
        targetGid_ = st.st_gid;
        return true;
    }
    return fail(SaveStep::Create, ELOOP);
}

// Creates the temporary file exclusively and locks it for the whole save.
// A stale one of an earlier, killed save is removed first.
bool SafeSave::createTemporary() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              targetExists_ ? 0600 : 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return fail(SaveStep::Create, errno);
            if (!removeStaleTemporary())
                return false;
            continue;
        }
        // Another save may have taken the new file for a stale one between
        // its creation and this lock; then it is gone and the next try
        // creates it again.
        struct stat mine {}, there {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &mine) != 0 || ::lstat(temp_.c_str(), &there) != 0 ||
            mine.st_ino != there.st_ino || mine.st_dev != there.st_dev) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        created_ = true;
        applyTargetMode();
        return true;
    }
    return fail(SaveStep::Create, EEXIST);
}

// Removes the temporary file of an earlier save when it is a regular file of
// this user that no save holds any more. False (with the failure noted) when
// the name is taken by something else or by a save in progress.
bool SafeSave::removeStaleTemporary() {
    struct stat st {};
    if (::lstat(temp_.c_str(), &st) != 0)
        return errno == ENOENT ? true : fail(SaveStep::Create, errno);
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        detail_ = "the temporary name " + temp_ + " is taken by a file that is not Pellwin's";
        return fail(SaveStep::Create, EEXIST);
    }
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? true : fail(SaveStep::Create, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK)
            detail_ = "another save of this file is in progress";
        return fail(SaveStep::Create, e == EWOULDBLOCK ? EBUSY : e);
    }
    struct stat held {}, there {};
    if (::fstat(fd, &held) == 0 && ::lstat(temp_.c_str(), &there) == 0 && held.st_ino == there.st_ino &&
        held.st_dev == there.st_dev)
        ::unlink(temp_.c_str());
    ::close(fd);
    return true;
}

// Gives the temporary file the owner, group and permission bits of the file
// it replaces; a new file keeps the umask's default from its creation.
void SafeSave::applyTargetMode() {
    if (!targetExists_)
        return;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && (static_cast<long long>(st.st_uid) != targetUid_ ||
                                   static_cast<long long>(st.st_gid) != targetGid_)) {
        // Only allowed to the superuser, or to keep a group one belongs to.
        if (::fchown(fd_, static_cast<uid_t>(targetUid_), static_cast<gid_t>(targetGid_)) != 0 &&
            ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(targetGid_)) != 0) {
            // Neither: the file stays this user's, in this user's group.
        }
    }
    if (::fchmod(fd_, static_cast<mode_t>(targetMode_)) != 0) {
        // The file keeps the private mode it was created with.
    }
}

#else // _WIN32

// Follows the target's links (symbolic links and junctions) to the file that
// is to be replaced, as on POSIX systems. Attributes and security need no
// note: ReplaceFileW carries them over.
bool SafeSave::resolveTarget() {
    namespace fs = std::filesystem;
    fs::path path = PathFromUtf8(target_); // as given, for the messages
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(Native(Utf8(path)), ec);
        if (st.type() == fs::file_type::not_found || (ec && ec != std::errc::no_such_file_or_directory)) {
            if (ec && ec != std::errc::no_such_file_or_directory)
                return fail(SaveStep::Create, ec.category() == std::generic_category() ? ec.value() : EIO);
            final_ = Utf8(path);
            targetExists_ = false;
            return true;
        }
        if (fs::is_symlink(st)) {
            const fs::path link = fs::read_symlink(Native(Utf8(path)), ec);
            if (ec)
                return fail(SaveStep::Create, EACCES);
            path = link.is_absolute() ? link : path.parent_path() / link;
            continue;
        }
        if (fs::is_directory(st))
            return fail(SaveStep::Create, EISDIR);
        if (!fs::is_regular_file(st)) {
            detail_ = Utf8(path) + " is not a regular file";
            return fail(SaveStep::Create, EINVAL);
        }
        // A read-only file is refused, as the copy command refuses it.
        if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) {
            targetRefused_ = true;
            return fail(SaveStep::Create, EACCES);
        }
        final_ = Utf8(path);
        targetExists_ = true;
        return true;
    }
    return fail(SaveStep::Create, ELOOP);
}

// Creates the temporary file exclusively. It is opened without sharing for
// writing or deletion, which is the lock: while a save holds it, no other
// save can remove or take it.
bool SafeSave::createTemporary() {
    const std::wstring name = Native(temp_).wstring();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
                return fail(SaveStep::Create, ErrnoOf(code));
            if (!removeStaleTemporary())
                return false;
            continue;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            ::DeleteFileW(name.c_str());
            return fail(SaveStep::Create, EMFILE);
        }
        fd_ = fd;
        created_ = true;
        return true;
    }
    return fail(SaveStep::Create, EEXIST);
}

// Removes the temporary file of an earlier save when it is a plain file that
// no save holds open any more.
bool SafeSave::removeStaleTemporary() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(Native(temp_), ec);
    if (st.type() == fs::file_type::not_found)
        return true;
    if (!fs::is_regular_file(st)) {
        detail_ = "the temporary name " + temp_ + " is taken by a file that is not Pellwin's";
        return fail(SaveStep::Create, EEXIST);
    }
    if (::DeleteFileW(Native(temp_).c_str()))
        return true;
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND)
        return true;
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) {
        detail_ = "another save of this file is in progress";
        return fail(SaveStep::Create, EBUSY);
    }
    return fail(SaveStep::Create, ErrnoOf(code));
}

void SafeSave::applyTargetMode() {}

#endif

// An injected failure stands in for the call, which then does not run.
template <class Call>
int Attempt(int injectedError, Call call) {
    return injectedError != 0 ? injectedError : call();
}

bool SafeSave::commit() {
    if (fd_ < 0)
        return fail(SaveStep::Sync, EBADF);
    if (const int e = Attempt(injected(SaveStep::Sync), [&] { return SyncFile(fd_); }))
        return fail(SaveStep::Sync, e);
    const int closed = CloseFile(std::exchange(fd_, -1)); // closed whatever comes
    if (const int e = Attempt(injected(SaveStep::Close), [&] { return closed; }))
        return fail(SaveStep::Close, e);
    if (const int e = Attempt(injected(SaveStep::Rename), [&] { return RenameOver(temp_, final_, targetExists_); }))
        return fail(SaveStep::Rename, e);
    renamed_ = true;
    committed_ = true;
    if (const int e = Attempt(injected(SaveStep::DirSync), [&] { return SyncFolder(FolderOf(final_)); }))
        return fail(SaveStep::DirSync, e);
    return true;
}

} // namespace pellwin
