/*
 * Writes table bytes to a stdio stream; a short fwrite leaves an error naming the output.
 */
#include "TableRequest.h"

#include "FileIo.h"

namespace pellwin {

bool StdioSink::write(std::string_view bytes) {
    if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size())
        return true;
    error_ = "Unable to write " + name_ + ": " + LastErrorText() + ".";
    return false;
}

} // namespace pellwin
