// The records of a WOD file: the file opened, its header and channel table
// read and checked, then its whole records read in large blocks, with one
// set of messages for what goes wrong. The WOD window's reader, the table
// export, the limits check and the trend all read their files through it.
#pragma once

#include "FileIo.h"
#include "WodHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pellwin {

// "Unable to open the WOD file PATH for reading: REASON." for the last
// system error.
std::string OpenErrorText(const std::string& path);

class WodRecordFile {
public:
    // About this many bytes of whole records are read at a time by
    // readBlocks().
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    // Opens the file at `path` and reads its header and channel table. An
    // empty text when both are good; otherwise the reason, naming `path`,
    // and the file is closed.
    std::string open(const std::string& path);
    // The same for a file that must be a regular file: a FIFO, a device or
    // a socket is refused as no WOD file, its kind named, and never waited
    // on. The trend opens its files so; reopen() opens as the file was
    // opened first.
    std::string openRegular(const std::string& path);
    // The same for a stream already open at the start of a file (standard
    // input); the stream is never closed here. `path` names it in messages.
    std::string open(std::FILE* stream, const std::string& path);
    // Opens again the file whose header was read before and reads its header
    // anew: it must be the one read before, or the file changed while it was
    // read. A stream given to open() is still open at its first record and
    // stays as it is.
    std::string reopen();
    // Closes a file this opened; forgets a stream it was given.
    void close();

    // Whether a read that reaches the end of the file compares the file's
    // size with the size it had when it was opened, and a file that changed
    // is an error of the read: "... changed while it was read". On unless
    // turned off: the WOD window reads a file that grows or shrinks as it
    // finds it.
    void watchSize(bool on) { watchSize_ = on; }

    explicit operator bool() const { return stream_ != nullptr; }
    // Whether the last open() failed before the header: the file could not
    // be opened at all.
    bool openFailed() const { return openFailed_; }
    const WodHeader& header() const { return header_; }
    const std::string& path() const { return path_; }
    std::FILE* stream() const { return stream_; }
    // Complete records that the open file's size holds now; 0 where it has
    // no size (a pipe).
    std::int64_t recordsBySize() const;

    // Moves past `records` records: seeks where the file can, reads and
    // drops them where it cannot. False when the file ended before them or a
    // read failed (then `error` says why).
    bool skip(std::int64_t records, std::string& error);

    // Reads up to `count` whole records into `into`, which has room for
    // them. Returns how many complete records arrived: fewer at the end of
    // the file (the bytes of a last, incomplete record are dropped) or on a
    // read error, which `error` then names; it is left as it was otherwise.
    std::size_t read(void* into, std::size_t count, std::string& error);

    // Reads up to `limit` records in blocks of about kBlockBytes through
    // `buffer`, handing each block's records to
    // `take(const std::uint8_t* records, std::size_t count)`. Returns the
    // records read; `error` as read() sets it.
    template <class Take>
    std::int64_t readBlocks(std::int64_t limit, std::vector<std::uint8_t>& buffer, std::string& error, Take&& take) {
        const std::size_t rb = header_.recordBytes();
        if (rb == 0 || limit <= 0)
            return 0;
        const std::size_t perBlock = std::max<std::size_t>(1, kBlockBytes / rb);
        if (buffer.size() < perBlock * rb)
            buffer.resize(perBlock * rb);
        std::int64_t done = 0;
        while (done < limit) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(perBlock), limit - done));
            const std::size_t got = read(buffer.data(), want, error);
            if (got > 0)
                take(static_cast<const std::uint8_t*>(buffer.data()), got);
            done += static_cast<std::int64_t>(got);
            if (got < want)
                break;
        }
        return done;
    }

private:
    std::string readHeader();

    File owned_;
    std::FILE* stream_ = nullptr;
    std::string path_;
    WodHeader header_;
    bool borrowed_ = false;
    bool openFailed_ = false;
    bool regularOnly_ = false;
    bool watchSize_ = true;
    std::optional<std::uintmax_t> sizeAtOpen_;
};

// "The WOD file PATH changed while it was read."
std::string ChangedWhileReadText(const std::string& path);

// Times (seconds since 1970) of the first and last complete record of the
// WOD file `path`, every record of it counted; false when the file cannot be
// read, its header is refused or it holds no complete record.
bool ReadWodTimeSpan(const std::string& path, std::int64_t& first, std::int64_t& last);

} // namespace pellwin
