// The conversion of one raw sample into an engineering value with the
// calibration polynomial of its channel.
#pragma once

#include "Channels.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pellwin {

struct ModGlobal;

// Raw sample of a channel: signed 16-bit, first byte low.
inline int RawSample(std::uint8_t first, std::uint8_t second) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(first | (second << 8)));
}

// Engineering value of one raw sample. Uses the quadratic form for main
// channels and the fifth-degree form for Can/Lan channels of the payload's
// table; the marker "63", any channel the payload's table does not hold, and
// every channel when no payload is given, give 0. The result is single
// precision, rounded to three decimals.
void ConvertChannel(const ModGlobal& g, std::optional<Payload> payload, std::string_view chanText,
                    std::uint8_t firstByte, std::uint8_t secondByte, float& result);

// The same conversion with the channel already looked up, for the loops that
// convert a whole file: Resolve once per position, then Convert per sample.
struct ResolvedChannel {
    const CoeffRec* coef = nullptr; // nullptr: converts to 0
    bool fifthDegree = false;
};
ResolvedChannel ResolveChannel(const ModGlobal& g, std::optional<Payload> payload, std::string_view chanText);
float ConvertSample(const ResolvedChannel& ch, int x);
// ConvertSample of every 16-bit sample x, into values[uint16_t(x)] (65,536
// of them): the same values to the bit, worked out quicker.
void ConvertEverySample(const ResolvedChannel& ch, float* values);

// The calibration polynomial of a sample before any rounding, evaluated in
// double precision from the highest power down. Each power of x is computed
// with one rounding at most (x, x^2 and x^3 are exact for 16-bit samples),
// so every term is the coefficient times the real power of x.
inline double EvaluateSample(const ResolvedChannel& ch, int x) {
    const CoeffRec& k = *ch.coef;
    const double dx = x;
    const double x2 = dx * dx;
    if (ch.fifthDegree) {
        const double x3 = x2 * dx;
        return k.a * (x3 * x2) + k.b * (x2 * x2) + k.c * x3 + k.d * x2 + k.e * dx + k.f;
    }
    return k.a * x2 + k.b * dx + k.c;
}

// Rounds a polynomial value as the conversion does: narrowed to single
// precision, rounded to three decimals (half away from zero), narrowed again.
float RoundEngineeringValue(double value);

// The same rounding for a polynomial value below kSmallValueLimit in size,
// as whole thousandths: RoundEngineeringValue(value) is the single-precision
// number nearest to thousandths / 1000, and the exports write its text
// straight from these digits. Narrowed to single precision, times 1000
// (exact), rounded half away from zero (adding the half is exact too: the
// product's lowest bit lies within 31 bits of its highest).
inline constexpr double kSmallValueLimit = 9999.0;
inline std::int64_t SmallValueThousandths(double value) {
    const double t = static_cast<double>(static_cast<float>(value)) * 1000.0;
    return static_cast<std::int64_t>(t + std::copysign(0.5, t));
}

} // namespace pellwin
