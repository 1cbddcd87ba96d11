// Reading a Whole Orbit Data file into the shared data.
#pragma once

#include "Host.h"
#include "TextForms.h"
#include "modGlobal.h"

#include <string>

namespace pellwin {

enum class ReadOutcome {
    Completed,  // the file's data replaced the shared data
    Declined,   // the user answered No at a channel question; nothing changed
    Failed,     // the file could not be read; a message said why; nothing changed
};

struct ReadReport {
    ReadOutcome outcome = ReadOutcome::Failed;
    int invalidChannels = 0;     // positions accepted as the marker "63"
    bool truncated = false;      // more complete records than the store holds
    std::string error;           // the message text when Failed
};

// Reads the WOD file at `path` for g.selectedPayload. The header labels, the
// channel list and the running record count go to `host` as they are found;
// each channel byte outside the payload's table is a Yes/No question. The
// shared data is replaced only when the whole file has been read, so a
// failed or declined read leaves the earlier file's data whole.
ReadReport ReadWodFile(ModGlobal& g, const std::string& path, Host& host,
                       const LocaleSeparators& loc = {});

} // namespace pellwin
