/*
 * Keeps each payload's channel limits in a fixed array of optional entries indexed by channel
 * number; set fills a slot, find reads it back, and channels scans find over every number.
 */
#include "LimitsTable.h"

#include <algorithm>

namespace pellwin {

const ChannelLimits* LimitsTable::find(Payload payload, int channel) const {
    // Numbers outside 0..HighestChannel(payload) are refused before indexing and read as no
    // limits.
    if (channel < 0 || channel > HighestChannel(payload))
        return nullptr;
    // Any payload other than B uses the A array.
    const auto& slot = payload == Payload::B ? b_[static_cast<std::size_t>(channel)]
                                             : a_[static_cast<std::size_t>(channel)];
    return slot ? &*slot : nullptr;
}

void LimitsTable::set(Payload payload, int channel, const ChannelLimits& limits) {
    // An out-of-range channel is ignored silently; setting a channel again replaces its limits.
    if (channel < 0 || channel > HighestChannel(payload))
        return;
    (payload == Payload::B ? b_[static_cast<std::size_t>(channel)] : a_[static_cast<std::size_t>(channel)]) = limits;
}

bool LimitsTable::empty() const {
    return std::none_of(a_.begin(), a_.end(), [](const auto& l) { return l.has_value(); }) &&
           std::none_of(b_.begin(), b_.end(), [](const auto& l) { return l.has_value(); });
}

std::vector<int> LimitsTable::channels(Payload payload) const {
    std::vector<int> out;
    // Counting upward gives the ascending order.
    for (int c = 0; c <= HighestChannel(payload); ++c)
        if (find(payload, c))
            out.push_back(c);
    return out;
}

} // namespace pellwin
