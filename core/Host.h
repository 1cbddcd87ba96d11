// How the operations of the core talk to whoever runs them: the desktop
// program's windows or the command-line tool. Operations never draw or ask
// anything themselves; they hand their messages and their two questions to
// a Host. What an operation found, and its progress, it reports by its own
// value and callback.
#pragma once

#include "Channels.h"

#include <optional>
#include <string>

namespace pellwin {

enum class Buttons { Ok, OkCancel, YesNo };   // the first button is the default
enum class Icon { None, Error, Warning };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    friend bool operator==(const Message&, const Message&) = default;
};

// A channel byte of a WOD file that the selected payload's table does not
// hold. Yes reads the position as the invalid channel marker "63"; No stops
// the read and keeps the earlier file.
struct ChannelMismatch {
    int position = 0;    // channel position, counted from 1
    int channel = 0;     // the byte as read
    Payload payload = Payload::A;
    friend bool operator==(const ChannelMismatch&, const ChannelMismatch&) = default;
};

// The export's record count differs from the one the start and stop times
// call for. OK exports the records that were read; Cancel writes nothing.
struct RecordCountMismatch {
    long long actual = 0;                  // records read
    std::optional<long long> expected;     // none when the interval is 0
    friend bool operator==(const RecordCountMismatch&, const RecordCountMismatch&) = default;
};

class Host {
public:
    virtual ~Host() = default;
    // A message with only OK: a failure or a notice.
    virtual void notify(const Message& message) = 0;
    // The questions, one call each. A host that shows message boxes shows
    // ChannelMismatchMessage() or RecordCountMessage(...) (Texts.h). Both
    // return whether the operation goes on (Yes / OK).
    virtual bool acceptChannelMismatch(const ChannelMismatch& question) = 0;
    virtual bool acceptRecordCount(const RecordCountMismatch& question) = 0;
};

} // namespace pellwin
