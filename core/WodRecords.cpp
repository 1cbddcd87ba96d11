/*
 * Opens a WOD file from a path, from a path that must be a regular file, or from a borrowed
 * stream, notes its size and reads its header. It then moves past or reads whole records, and can
 * flag a file whose size changed during the read. reopen() opens the file the same way it was
 * first opened and refuses it if the header differs.
 */
#include "WodRecords.h"

namespace pellwin {

std::string OpenErrorText(const std::string& path) {
    return "Unable to open the WOD file " + path + " for reading: " + LastErrorText() + ".";
}

std::string ChangedWhileReadText(const std::string& path) {
    return "The WOD file " + path + " changed while it was read.";
}

std::string WodRecordFile::readHeader() {
    // The size is taken before the header is read, so read() can later compare against it; where
    // the stream has no size the change check stays off.
    sizeAtOpen_ = OpenFileSize(stream_);
    std::string error = ReadWodHeader(stream_, path_, header_);
    // On a bad header the file is closed, so operator bool is false afterwards.
    if (!error.empty())
        close();
    return error;
}

std::string WodRecordFile::open(const std::string& path) {
    // Closing first releases an owned file and clears borrowed_ before the new open.
    close();
    path_ = path;
    regularOnly_ = false;
    owned_.reset(OpenFile(path, "rb"));
    openFailed_ = !owned_;
    if (!owned_)
        return OpenErrorText(path);
    stream_ = owned_.get();
    return readHeader();
}

std::string WodRecordFile::openRegular(const std::string& path) {
    close();
    path_ = path;
    regularOnly_ = true;
    std::string kind;
    owned_.reset(OpenRegularFile(path, kind));
    openFailed_ = !owned_;
    if (!owned_)
        return kind.empty() ? OpenErrorText(path) : "The file " + path + " is not a WOD file: it is " + kind + ".";
    stream_ = owned_.get();
    return readHeader();
}

std::string WodRecordFile::open(std::FILE* stream, const std::string& path) {
    close();
    path_ = path;
    stream_ = stream;
    borrowed_ = true;
    openFailed_ = false;
    return readHeader();
}

std::string WodRecordFile::reopen() {
    if (borrowed_)
        return {};
    // open() overwrites header_, so the earlier header is copied first to compare against.
    const WodHeader before = header_;
    if (std::string error = regularOnly_ ? openRegular(path_) : open(path_); !error.empty())
        return error;
    if (header_.bytes != before.bytes || header_.channels != before.channels) {
        close();
        return ChangedWhileReadText(path_);
    }
    return {};
}

void WodRecordFile::close() {
    owned_.reset();
    stream_ = nullptr;
    borrowed_ = false;
}

std::int64_t WodRecordFile::recordsBySize() const {
    // A stream without a size counts as 0 records.
    return static_cast<std::int64_t>(header_.completeRecords(OpenFileSize(stream_).value_or(0)));
}

bool WodRecordFile::skip(std::int64_t records, std::string& error) {
    const std::size_t rb = header_.recordBytes();
    if (records <= 0 || rb == 0)
        return true;
    // The offset is records times record bytes: 3 records of 8 bytes seek 24 bytes.
    if (SeekForward(stream_, records * static_cast<std::int64_t>(rb)))
        return true;
    // A pipe: the records before are read and dropped.
    std::vector<std::uint8_t> buffer;
    // The empty take discards the records, and success needs every one of them to arrive.
    return readBlocks(records, buffer, error, [](const std::uint8_t*, std::size_t) {}) == records;
}

std::size_t WodRecordFile::read(void* into, std::size_t count, std::string& error) {
    const std::size_t rb = header_.recordBytes();
    if (rb == 0 || count == 0)
        return 0;
    int systemError = 0;
    // With count 4 and 6-byte records, 24 bytes are asked for; if 20 arrive, 20/6 gives 3 and the
    // 2 leftover bytes are dropped.
    const std::size_t got = ReadBytes(stream_, into, count * rb, systemError);
    if (systemError != 0)
        error = ReadErrorText(path_, systemError);
    else if (got < count * rb && watchSize_ && sizeAtOpen_ && OpenFileSize(stream_) != sizeAtOpen_)
        error = ChangedWhileReadText(path_); // cut short, or grown, while it was read
    return got / rb;
}

bool ReadWodTimeSpan(const std::string& path, std::int64_t& first, std::int64_t& last) {
    WodRecordFile file;
    if (!file.open(path).empty())
        return false;
    const std::int64_t records = file.recordsBySize();
    if (records == 0)
        return false;
    first = file.header().startSeconds;
    // With start 1000, interval 60 and 5 records, last is 1000 + 4 × 60 = 1240.
    last = first + (records - 1) * file.header().interval;
    return true;
}

} // namespace pellwin
