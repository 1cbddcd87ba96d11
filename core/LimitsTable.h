// The limits of the channels of both payloads, as the shared data holds
// them: what the limits file gives for each channel. The file itself, the
// state of a value against its limits and the crossings over many files are
// in Limits.h.
#pragma once

#include "Channels.h"

#include <array>
#include <optional>
#include <vector>

namespace pellwin {

// The limits of one channel, as single-precision engineering values; no
// value: no limit on that side.
struct ChannelLimits {
    std::optional<float> redLow;
    std::optional<float> yellowLow;
    std::optional<float> yellowHigh;
    std::optional<float> redHigh;
    int persistence = 1;
    friend bool operator==(const ChannelLimits&, const ChannelLimits&) = default;
};

// The limits of every channel of both payloads that the file names.
class LimitsTable {
public:
    // The channel's limits, or nullptr when it has none.
    const ChannelLimits* find(Payload payload, int channel) const;
    void set(Payload payload, int channel, const ChannelLimits& limits);
    bool empty() const;
    // The channels of the payload that have limits, in ascending order.
    std::vector<int> channels(Payload payload) const;

private:
    std::array<std::optional<ChannelLimits>, kCoefACount> a_{};
    std::array<std::optional<ChannelLimits>, kCoefBCount> b_{};
};

} // namespace pellwin
