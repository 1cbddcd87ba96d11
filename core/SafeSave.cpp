#include "SafeSave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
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
std::filesystem::path Native(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
#endif

} // namespace

// The system calls of the last steps, each returning 0 or the errno value.
namespace {
#ifdef _WIN32
int SyncFile(int fd) { return ::_commit(fd) == 0 ? 0 : errno; }
int CloseFile(int fd) { return ::_close(fd) == 0 ? 0 : errno; }
int RenameOver(const std::string& from, const std::string& to) {
    if (::MoveFileExW(Native(from).c_str(), Native(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return ::GetLastError() == ERROR_NOT_SAME_DEVICE ? EXDEV : EACCES;
}
int SyncFolder(const std::string&) { return 0; } // MOVEFILE_WRITE_THROUGH saw to it
#else
int SyncFile(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }
int CloseFile(int fd) { return ::close(fd) == 0 ? 0 : errno; }
int RenameOver(const std::string& from, const std::string& to) {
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
    const std::string prefix = folder == "/" ? "/" : folder + "/";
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
    if (!resolveTarget())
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

#else // _WIN32: no links are followed and no modes kept; the rename replaces in place.

bool SafeSave::resolveTarget() {
    std::error_code ec;
    final_ = target_;
    const auto status = std::filesystem::status(Native(final_), ec);
    if (std::filesystem::is_directory(status))
        return fail(SaveStep::Create, EISDIR);
    targetExists_ = std::filesystem::exists(status);
    return true;
}

bool SafeSave::createTemporary() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::_wopen(Native(temp_).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            fd_ = fd;
            created_ = true;
            return true;
        }
        if (errno != EEXIST)
            return fail(SaveStep::Create, errno);
        if (!removeStaleTemporary())
            return false;
    }
    return fail(SaveStep::Create, EEXIST);
}

// A temporary file that another save still holds open cannot be removed.
bool SafeSave::removeStaleTemporary() {
    if (::_wunlink(Native(temp_).c_str()) == 0 || errno == ENOENT)
        return true;
    detail_ = "another save of this file is in progress";
    return fail(SaveStep::Create, EBUSY);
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
    if (const int e = Attempt(injected(SaveStep::Rename), [&] { return RenameOver(temp_, final_); }))
        return fail(SaveStep::Rename, e);
    renamed_ = true;
    committed_ = true;
    if (const int e = Attempt(injected(SaveStep::DirSync), [&] { return SyncFolder(FolderOf(final_)); }))
        return fail(SaveStep::DirSync, e);
    return true;
}

} // namespace pellwin
