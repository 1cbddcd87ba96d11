#include "Conversion.h"

#include "modGlobal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

#ifdef __SSE2__
namespace {

// RoundValue of two values at once, in SSE2, the same to the bit: the same
// narrowing, the rounding of the thousandths half away from zero (found for
// their size without a conversion to integers, which SSE2 has only for 32
// bits), and the one division, of two lanes at a time.
inline __m128 RoundValues(__m128d value) {
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d two52 = _mm_set1_pd(4503599627370496.0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d notNumber = _mm_cmpunord_pd(value, value);
    const __m128d held = _mm_min_pd(_mm_max_pd(value, _mm_set1_pd(-FLT_MAX)), _mm_set1_pd(FLT_MAX));
    const __m128 narrowed = _mm_cvtpd_ps(held);
    const __m128d y = _mm_mul_pd(_mm_cvtps_pd(narrowed), _mm_set1_pd(1000.0));
    const __m128d size = _mm_andnot_pd(sign, y);
    // The nearest whole number (below 2^52), stepped down to the one below
    // where it lies above, then up by one where the rest is a half or more.
    const __m128d nearest = _mm_sub_pd(_mm_add_pd(size, two52), two52);
    const __m128d below = _mm_sub_pd(nearest, _mm_and_pd(_mm_cmpgt_pd(nearest, size), one));
    const __m128d away = _mm_add_pd(below, _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(size, below), _mm_set1_pd(0.5)), one));
    // From 2^52 up every value is whole already.
    const __m128d whole = _mm_cmpge_pd(size, two52);
    const __m128d rounded = _mm_or_pd(_mm_and_pd(whole, size), _mm_andnot_pd(whole, away));
    const __m128d thousandths = _mm_or_pd(rounded, _mm_and_pd(sign, y));
    // From 1e17 thousandths up RoundValue keeps the narrowed value; the
    // division gives it back exactly there (the thousandths are whole, so
    // they are the narrowed value times 1000, exactly).
    const __m128 decimal = _mm_cvtpd_ps(_mm_div_pd(thousandths, _mm_set1_pd(1000.0)));
    const __m128 zero = _mm_castpd_ps(_mm_or_pd(notNumber, _mm_cmpeq_pd(rounded, _mm_setzero_pd())));
    // The lane masks are 64 bits wide and the results 32: each lane's mask
    // is narrowed to its float's place.
    return _mm_andnot_ps(_mm_shuffle_ps(zero, zero, _MM_SHUFFLE(3, 3, 2, 0)), decimal);
}

// EvaluateSample of two samples: the same operations in the same order.
inline __m128d EvaluatePair(const ResolvedChannel& ch, __m128d dx) {
    const CoeffRec& k = *ch.coef;
    const auto mul = [](__m128d a, __m128d b) { return _mm_mul_pd(a, b); };
    const auto add = [](__m128d a, __m128d b) { return _mm_add_pd(a, b); };
    const auto c = [](double v) { return _mm_set1_pd(v); };
    const __m128d x2 = mul(dx, dx);
    if (ch.fifthDegree) {
        const __m128d x3 = mul(x2, dx);
        return add(add(add(add(add(mul(c(k.a), mul(x3, x2)), mul(c(k.b), mul(x2, x2))), mul(c(k.c), x3)),
                           mul(c(k.d), x2)),
                       mul(c(k.e), dx)),
                   c(k.f));
    }
    return add(add(mul(c(k.a), x2), mul(c(k.b), dx)), c(k.c));
}

} // namespace
#endif

void ConvertEverySample(const ResolvedChannel& ch, float* values) {
    // Inline and, in SSE2, two samples at a time: a table was a fixed cost of
    // half a millisecond for each channel ticked.
    if (!ch.coef) {
        std::fill_n(values, 65536, 0.0f);
        return;
    }
#ifdef __SSE2__
    // values[i] holds the sample whose 16 bits are i: 0 to 32767 first,
    // then -32768 to -1.
    for (const int half : {0, 1}) {
        __m128d x = _mm_set_pd(half ? -32767.0 : 1.0, half ? -32768.0 : 0.0);
        float* to = values + 32768 * half;
        for (int i = 0; i < 32768; i += 2, x = _mm_add_pd(x, _mm_set1_pd(2.0)))
            _mm_storel_pi(reinterpret_cast<__m64*>(to + i), RoundValues(EvaluatePair(ch, x)));
    }
#else
    for (int x = -32768; x <= 32767; ++x)
        values[static_cast<std::uint16_t>(x)] = RoundValue(EvaluateSample(ch, x));
#endif
}

void ConvertChannel(const ModGlobal& g, std::optional<Payload> payload, std::string_view chanText,
                    std::uint8_t firstByte, std::uint8_t secondByte, float& result) {
    result = ConvertSample(ResolveChannel(g, payload, chanText), RawSample(firstByte, secondByte));
}

} // namespace pellwin
