#include "Conversion.h"

#include "modGlobal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace pellwin {

namespace {

// std::round (half away from zero) without the library call, for the values
// below 2^52 in size that the conversion rounds; others go to std::round.
double RoundHalfAway(double y) {
    if (!(std::fabs(y) < 4503599627370496.0))
        return std::round(y);
    const double t = static_cast<double>(static_cast<std::int64_t>(y)); // toward zero
    const double rest = y - t;                                          // exact
    // Without branches: the rest of a table's values falls either way.
    return t + static_cast<double>(rest >= 0.5) - static_cast<double>(rest <= -0.5);
}

// The rounding of RoundEngineeringValue, inline for the tables.
inline float RoundValue(double value) {
    if (std::isnan(value))
        return 0.0f;
    // Narrow to single precision; a value beyond its range is held at the
    // largest single-precision magnitude rather than becoming infinite.
    float narrowed;
    if (value > FLT_MAX) narrowed = FLT_MAX;
    else if (value < -FLT_MAX) narrowed = -FLT_MAX;
    else narrowed = static_cast<float>(value);

    // The single-precision value times 1000 is exact in double precision, so
    // rounding it to a whole number rounds the exact value to three decimals.
    const double thousandths = RoundHalfAway(static_cast<double>(narrowed) * 1000.0);
    if (thousandths == 0.0)
        return 0.0f;
    if (std::fabs(thousandths) >= 1e17) // beyond three decimals anyway
        return narrowed;

    // The three-decimal number, nearest in single precision, through double.
    // That double can lie exactly halfway between two floats, where a second
    // rounding might go the wrong way; an exhaustive run found that it never
    // does: over every thousandth up to 12,000,000 (40,777,216 of them give
    // such a double) the float is always the one nearest to the decimal
    // number, and no finite float that reaches this line gives such a double.
    // The test RoundEngineeringValue.IsTheFloatNearestToTheDecimalNumber
    // repeats the comparison over a sample.
    return static_cast<float>(thousandths / 1000.0);
}

} // namespace

float RoundEngineeringValue(double value) { return RoundValue(value); }

ResolvedChannel ResolveChannel(const ModGlobal& g, std::optional<Payload> payload, std::string_view chanText) {
    ResolvedChannel ch;
    const int n = ChannelNumber(chanText);
    if (n == kInvalidChannel)
        return ch;
    ch.coef = g.coefficient(payload, n);
    ch.fifthDegree = ch.coef && n >= FirstCanLanChannel(*payload);
    return ch;
}

float ConvertSample(const ResolvedChannel& ch, int x) {
    return ch.coef ? RoundEngineeringValue(EvaluateSample(ch, x)) : 0.0f;
}

void ConvertEverySample(const ResolvedChannel& ch, float* values) {
    // The polynomial's form is chosen once, and the rounding is inline: a
    // table was a fixed cost of half a millisecond for each channel ticked.
    const auto fill = [values](auto evaluate) {
        for (int x = -32768; x <= 32767; ++x)
            values[static_cast<std::uint16_t>(x)] = RoundValue(evaluate(x));
    };
    if (!ch.coef) {
        std::fill_n(values, 65536, 0.0f);
        return;
    }
    const CoeffRec k = *ch.coef;
    if (ch.fifthDegree)
        fill([&k](int x) {
            const double dx = x;
            const double x2 = dx * dx;
            const double x3 = x2 * dx;
            return k.a * (x3 * x2) + k.b * (x2 * x2) + k.c * x3 + k.d * x2 + k.e * dx + k.f;
        });
    else
        fill([&k](int x) {
            const double dx = x;
            return k.a * (dx * dx) + k.b * dx + k.c;
        });
}

void ConvertChannel(const ModGlobal& g, std::optional<Payload> payload, std::string_view chanText,
                    std::uint8_t firstByte, std::uint8_t secondByte, float& result) {
    result = ConvertSample(ResolveChannel(g, payload, chanText), RawSample(firstByte, secondByte));
}

} // namespace pellwin
