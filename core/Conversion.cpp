#include "Conversion.h"

#include "modGlobal.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace pellwin {

namespace {

// std::round (half away from zero) without the library call, for the values
// below 2^52 in size that the conversion rounds; others go to std::round.
double RoundHalfAway(double y) {
    if (!(std::fabs(y) < 4503599627370496.0))
        return std::round(y);
    const double t = static_cast<double>(static_cast<std::int64_t>(y)); // toward zero
    const double rest = y - t;                                          // exact
    return rest >= 0.5 ? t + 1.0 : rest <= -0.5 ? t - 1.0 : t;
}

// Whether a double in the normal single-precision range can lie exactly
// halfway between two floats: its bits below single precision must be a one
// followed by zeros. A quick test that spares the exact one below nearly always.
bool MayBeHalfway(double q) {
    std::uint64_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    return (bits & 0x1FFFFFFFu) == 0x10000000u;
}

// The float of thousandths / 1000 when the double q of it may lie exactly
// halfway between two floats: the decimal text decides. Kept apart from the
// conversion, which needs it very seldom.
[[gnu::noinline]] float NearestToHalfway(double q, float f, double thousandths) {
    const float other = std::nextafter(f, q > f ? std::numeric_limits<float>::infinity()
                                                : -std::numeric_limits<float>::infinity());
    if (std::fabs(q - f) == std::fabs(static_cast<double>(other) - q)) {
        char buf[40];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(thousandths));
        (void)ec;
        std::string text(buf, end);
        const bool neg = text[0] == '-';
        if (neg) text.erase(0, 1);
        while (text.size() < 4) text.insert(0, "0");
        text.insert(text.size() - 3, ".");
        if (neg) text.insert(0, "-");
        float parsed = f;
        std::from_chars(text.data(), text.data() + text.size(), parsed);
        f = parsed;
    }
    return f;
}

} // namespace

float RoundEngineeringValue(double value) {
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

    // The three-decimal number, nearest in single precision. Going through
    // double first can only differ when the double lands exactly halfway
    // between two floats; then the decimal text decides.
    const double q = thousandths / 1000.0;
    float f = static_cast<float>(q);
    if (static_cast<double>(f) != q && MayBeHalfway(q))
        f = NearestToHalfway(q, f, thousandths);
    return f;
}

ResolvedChannel ResolveChannel(const ModGlobal& g, std::string_view payload, std::string_view chanText) {
    ResolvedChannel ch;
    const int n = ChannelNumber(chanText);
    if (n == kInvalidChannel)
        return ch;
    ch.coef = g.coefficient(payload, n);
    ch.fifthDegree = (payload == "A") ? n >= kFirstCanLanA : n >= kFirstCanLanB;
    return ch;
}

float ConvertSample(const ResolvedChannel& ch, int x) {
    return ch.coef ? RoundEngineeringValue(EvaluateSample(ch, x)) : 0.0f;
}

void ConvertChannel(const ModGlobal& g, std::string_view payload, std::string_view chanText,
                    std::uint8_t firstByte, std::uint8_t secondByte, float& result) {
    result = ConvertSample(ResolveChannel(g, payload, chanText), RawSample(firstByte, secondByte));
}

} // namespace pellwin
