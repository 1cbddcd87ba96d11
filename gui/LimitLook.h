// How a value outside its channel's limits looks wherever a window shows it:
// a yellow or red background with a text colour readable on it (whatever the
// palette, light or dark), a symbol after the value so that colour is not the
// only sign, and a tool tip that names the state and the limit.
#pragma once

#include "Limits.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace pellwin {
struct ModGlobal;
}

struct LimitLook {
    QColor background;
    QColor text;
    QString symbol;   // "▲" above the high limits, "▼" below the low ones
    QString toolTip;  // "above red high 50 DEG C"
};

// The look of `value` on a channel with `limits`; no value when it is within
// them (drawn as any other value). `decimalPoint` writes the limit in the
// tool tip as the value texts are written; `units` follow it.
std::optional<LimitLook> LookOf(const pellwin::ChannelLimits& limits, float value, const std::string& units,
                                const std::string& decimalPoint);

// The colour of a state outside the limits: the yellow or the red behind
// the values, and of the Trend window's limit lines.
QColor LimitColor(pellwin::LimitState state);

// The value text with the look's symbol after it: "52.1 ▲".
QString WithSymbol(const QString& valueText, const LimitLook& look);

// The look of `value` of channel `channel` of `payload` ("A" or "B") with the
// limits of `g` and the units of its coefficient table; no value when the
// channel has no limits or the value is within them.
std::optional<LimitLook> LookOfChannel(const pellwin::ModGlobal& g, std::optional<pellwin::Payload> payload, int channel,
                                       float value, const std::string& decimalPoint);
