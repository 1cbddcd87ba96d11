/*
 * Works out how a channel value outside its limits is marked on screen. LookOf classifies the
 * value with StateOf and builds the colours, the symbol and the tool tip. LimitColor gives the
 * shared yellow or red, and WithSymbol appends the symbol to a value's text. LookOfChannel finds
 * the channel's limits and units in the global state, then hands them to LookOf.
 */
#include "LimitLook.h"

#include "TextForms.h"
#include "modGlobal.h"

namespace {

// Yellow and red that black and white text stand out on (contrast above 4.5
// to 1), so the value reads the same under every palette.
const QColor kYellow(255, 213, 0);
const QColor kRed(200, 30, 30);

} // namespace

std::optional<LimitLook> LookOf(const pellwin::ChannelLimits& limits, float value, const std::string& units,
                                const std::string& decimalPoint) {
    using pellwin::LimitState;
    const LimitState state = pellwin::StateOf(limits, value);
    if (state == LimitState::Within)
        return std::nullopt;
    const bool red = pellwin::IsRed(state);
    const bool low = pellwin::IsLow(state);
    LimitLook look;
    look.background = LimitColor(state);
    // Red states take white text and yellow ones black, matching the contrast the two background
    // colours were picked for.
    look.text = red ? QColor(Qt::white) : QColor(Qt::black);
    look.symbol = low ? QStringLiteral("\u25BC") : QStringLiteral("\u25B2");
    // The words name the side and severity, e.g. "above red high ", and the crossed limit follows.
    QString text = QStringLiteral("%1 %2 %3 ")
                       .arg(low ? QStringLiteral("below") : QStringLiteral("above"),
                            red ? QStringLiteral("red") : QStringLiteral("yellow"),
                            low ? QStringLiteral("low") : QStringLiteral("high"));
    text += QString::fromStdString(pellwin::GeneralNumberText(*pellwin::CrossedLimit(limits, state), 7, decimalPoint));
    const QString unitText = QString::fromStdString(units).trimmed();
    // Blank or whitespace-only units add nothing, so the tip never ends in a stray space.
    if (!unitText.isEmpty())
        text += QLatin1Char(' ') + unitText;
    look.toolTip = text;
    return look;
}

QColor LimitColor(pellwin::LimitState state) {
    return pellwin::IsRed(state) ? kRed : kYellow;
}

QString WithSymbol(const QString& valueText, const LimitLook& look) {
    return valueText + QLatin1Char(' ') + look.symbol;
}

std::optional<LimitLook> LookOfChannel(const pellwin::ModGlobal& g, std::optional<pellwin::Payload> payload, int channel,
                                       float value, const std::string& decimalPoint) {
    // Without a payload there are no limits to look up, so nothing is marked.
    const pellwin::ChannelLimits* limits = payload ? g.limits.find(*payload, channel) : nullptr;
    if (!limits)
        return std::nullopt;
    const pellwin::CoeffRec* rec = g.coefficient(payload, channel);
    // A channel with no coefficient record still gets a look; its tool tip just has no units.
    return LookOf(*limits, value, rec ? rec->Units : std::string(), decimalPoint);
}
