// Saving a file so that the file of that name is always either the complete
// earlier one or the complete new one, whatever happens on the way: a full
// disk, a failed write, a killed program or a power cut.
//
// The bytes go to a temporary file created exclusively in the target's own
// folder; when all are written the file is flushed to the disk (fsync),
// renamed over the target in one step, and the folder is flushed too, so the
// rename survives a power cut. Details:
//
// - A target that is a symbolic link (or a chain of them) is followed to its
//   final file: that file gets the new content and the link stays a link.
// - A target that exists keeps its permission bits (and, where the system
//   allows, its owner and group); a new file gets the umask's default.
// - The temporary file has one fixed name per target, ".NAME.pellwin-tmp"
//   beside the final file, so a save that was killed part way leaves at most
//   that one file behind; the next save of the same target removes it. A
//   temporary file still held by a save in progress (it keeps a lock on it)
//   is never touched: the second save fails instead.
// - On any failure before the rename, the temporary file is removed and the
//   target is left exactly as it was. Where the folder's file system cannot
//   replace the target in one step (another file system, a mount point), the
//   save fails and says so, and the target is left alone.
//
// Use, with a writer that produces its bytes in pieces:
//
//     SafeSave save(path);
//     if (!save.open()) { report save.errorText(); return; }
//     while (more) if (!save.write(data, size)) { report save.errorText(); return; }
//     if (!save.commit()) { report save.errorText(); return; }
//
// The destructor discards an uncommitted save (the temporary file goes, the
// target stays). `SaveFile` does all of it for bytes already in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellwin {

// The steps of a save, in their order; `failedStep` names the one that
// failed, and the fault-injection hook is asked before each of them.
enum class SaveStep { Create, Write, Sync, Close, Rename, DirSync };

const char* SaveStepName(SaveStep step);

// Test seam: when set, the hook is called before each step of every save
// (Write once per call of `write`) and may return an errno value, which makes
// that step fail as if the system had returned it; 0 lets the step run. A
// save takes the hook that is set when it is constructed.
using SaveFaultHook = std::function<int(SaveStep)>;
void SetSaveFaultHook(SaveFaultHook hook);

// The files no save may replace: those the program holds open as its
// inputs. When set, `source` lists them as each save opens; a save whose
// target is one of them, by whatever path, fails at its first step and says
// so, and the file is left as it is.
using OpenInputsSource = std::function<std::vector<std::string>()>;
void SetOpenInputs(OpenInputsSource source);

class SafeSave {
public:
    explicit SafeSave(std::string target);
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // Follows links, removes a stale temporary file and creates a new one.
    bool open();
    // Writes all `size` bytes (a failed write discards the save).
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Syncs, closes and renames the temporary file over the final file, then
    // syncs the folder. After a failed DirSync the new file is in place but
    // its rename may not yet be on the disk; after any other failure the
    // target is unchanged and no temporary file is left.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

    // The descriptor of the open temporary file (-1 when none), for writers
    // that want to write themselves; they must not close it.
    int fd() const { return fd_; }

    const std::string& target() const { return target_; }
    // The file that is replaced: the target with its links followed.
    const std::string& finalPath() const { return final_; }
    const std::string& tempPath() const { return temp_; }

    // What went wrong, once a call has returned false.
    SaveStep failedStep() const { return failedStep_; }
    int error() const { return error_; }
    // The system's reason, with a note where the target could not be
    // replaced in one step (for example "Invalid cross-device link: ...").
    std::string errorText() const;
    // True when the final file itself was refused: one the user may not
    // write, or one of the program's open inputs (SetOpenInputs).
    bool targetRefused() const { return targetRefused_; }
    // True when the target may have changed: only after a failed DirSync.
    bool targetReplaced() const { return renamed_; }

    // The temporary name used for the file at `finalPath`.
    static std::string TemporaryNameFor(const std::string& finalPath);

private:
    bool fail(SaveStep step, int error);
    int injected(SaveStep step) const;
    bool resolveTarget();
    bool refuseOpenInput();
    bool createTemporary();
    bool removeStaleTemporary();
    void applyTargetMode();
    void startWriteBack();

    std::string target_;
    std::string final_;
    std::string temp_;
    SaveFaultHook hook_;
    int fd_ = -1;
    unsigned long long written_ = 0;   // bytes written to the temporary file
    unsigned long long writeBack_ = 0; // of those, bytes whose write-back has been started
    bool targetExists_ = false;
    bool created_ = false;
    bool renamed_ = false;
    bool committed_ = false;
    bool targetRefused_ = false;
    unsigned targetMode_ = 0;
    long long targetUid_ = -1, targetGid_ = -1;
    SaveStep failedStep_ = SaveStep::Create;
    int error_ = 0;
    std::string detail_;
};

// The result of `SaveFile`.
struct SaveResult {
    bool ok = false;
    SaveStep failedStep = SaveStep::Create;
    std::string reason;          // errorText of the failed save
    bool targetReplaced = false; // see SafeSave::targetReplaced
};

// Saves `bytes` as the file `path` in one safe save.
SaveResult SaveFile(const std::string& path, std::string_view bytes);

} // namespace pellwin
