// The four channel windows by name, in the order of the WOD data file
// window's check boxes, with the payload whose records each one shows.
#pragma once

#include "Channels.h"

#include <array>

enum class ChannelView { RudakA, RudakACanLan, RudakB, RudakBCanLan };

inline constexpr std::array<ChannelView, 4> kAllViews{ChannelView::RudakA, ChannelView::RudakACanLan,
                                                      ChannelView::RudakB, ChannelView::RudakBCanLan};

inline constexpr pellwin::Payload PayloadOf(ChannelView view) {
    return view == ChannelView::RudakB || view == ChannelView::RudakBCanLan ? pellwin::Payload::B
                                                                             : pellwin::Payload::A;
}
