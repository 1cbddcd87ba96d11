#include "ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace {

double Luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableShade(const QColor& colour, const QColor& background, double needed) {
    if (ContrastRatio(colour, background) >= needed)
        return colour;
    // A shade aims a tenth above the contrast, so that small text, whose
    // strokes cover few pixels whole, still reads at it where drawn.
    const double aim = needed * 1.1;
    const auto reads = [&](const QColor& c) {
        return Luminance(c) > Luminance(background) && ContrastRatio(c, background) >= aim;
    };
    if (!reads(Qt::white))
        return colour;
    // Raise the lightness, hue and saturation kept, to the least that makes
    // the colour lighter than the background by that contrast, judged on
    // the colour as it is stored (8 bits a channel).
    const QColor hsl = colour.toHsl();
    const float hue = std::max(hsl.hslHueF(), 0.0f); // -1 for greys
    const auto shade = [&](double lightness) {
        return QColor(QColor::fromHslF(hue, hsl.hslSaturationF(), static_cast<float>(lightness)).rgb());
    };
    double low = hsl.lightnessF();
    double high = 1.0;
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2;
        (reads(shade(mid)) ? high : low) = mid;
    }
    return shade(high);
}
