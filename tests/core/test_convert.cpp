// ConvertChannel: raw samples, the two calibration forms, the channel groups,
// the invalid channel marker and the rounding to three decimals.
#include "Conversion.h"
#include "CoreFixtures.h"
#include "TextForms.h"
#include "modGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace pellwin::test {
namespace {

float Convert(const ModGlobal& g, const char* payload, const char* chan, std::uint8_t lo, std::uint8_t hi) {
    float result = -12345.0f;
    ConvertChannel(g, ParsePayload(payload), chan, lo, hi, result);
    return result;
}

TEST(RawSample, SignedSixteenBitsFirstByteLow) {
    struct Case {
        std::uint8_t lo, hi;
        int x;
    };
    const Case cases[] = {
        {0x10, 0x01, 272}, {0x05, 0x12, 4613},    {0x34, 0x12, 4660}, {0xFF, 0xFF, -1},
        {0x00, 0x80, -32768}, {0xFF, 0x7F, 32767}, {0x00, 0x00, 0},   {0x01, 0x00, 1},
    };
    // A channel whose value is x itself shows the sample through ConvertChannel.
    ModGlobal g;
    g.CoefA[0x1B].b = 1.0;
    for (const Case& c : cases) {
        EXPECT_EQ(RawSample(c.lo, c.hi), c.x) << int(c.lo) << "," << int(c.hi);
        EXPECT_EQ(Convert(g, "A", "1B", c.lo, c.hi), static_cast<float>(c.x));
    }
}

// Main channels give a x^2 + b x + c, Can/Lan channels a x^5 + b x^4 +
// c x^3 + d x^2 + e x + f, rounded to three decimals.
TEST(ConvertChannel, CalibrationPolynomials) {
    struct Case {
        const char* payload;
        const char* chan;
        std::size_t entry; // the channel's place in its table
        CoeffRec rec;
        std::uint8_t lo, hi;
        float value;
    };
    const Case cases[] = {
        {"A", "5", 5, {"", "", 0.0, 0.5, -10.0, 0, 0, 0, ""}, 0x10, 0x01, 126.0f}, // x = 272
        {"A", "7", 7, {"", "", 0, 0.666666666666667, 0, 0, 0, 0, ""}, 0x01, 0x00, 0.667f},
        {"B", "3", 3, {"", "", 0.001, -2.0, 1.0, 0, 0, 0, ""}, 0x9C, 0xFF, 211.0f}, // x = -100: 10 + 200 + 1
        {"A", "32", 50, {"", "", 0, 0, 0, 0.001, 0.1, -5.0, ""}, 0x64, 0x00, 15.0f}, // x = 100: 10 + 10 - 5
        {"B", "1E", 30, {"", "", 1e-9, 1e-6, 1e-3, 0, 0, 0.5, ""}, 0x0A, 0x00, 1.51f}, // x = 10: 1e-4 + 1e-2 + 1 + 0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.payload) + " " + c.chan);
        ModGlobal g;
        (std::string_view(c.payload) == "B" ? g.CoefB.at(c.entry) : g.CoefA.at(c.entry)) = c.rec;
        EXPECT_EQ(Convert(g, c.payload, c.chan, c.lo, c.hi), c.value);
    }
}

// Each channel below gives x^2 in the quadratic form and x^5 + 100 x^2 +
// 100 x + 100 in the fifth-degree form; x = 2 tells them apart (4 or 732).
TEST(ConvertChannel, GroupBordersChooseTheForm) {
    ModGlobal g;
    auto fill = [](CoeffRec& r) {
        r.a = 1.0;
        r.d = r.e = r.f = 100.0;
    };
    for (auto& r : g.CoefA)
        fill(r);
    for (auto& r : g.CoefB)
        fill(r);
    struct Case {
        const char* payload;
        const char* chan;
        float value;
    };
    const Case cases[] = {
        {"A", "0", 4.0f},  {"A", "2E", 4.0f},  {"A", "2F", 732.0f}, {"A", "3E", 732.0f},
        {"B", "0", 4.0f},  {"B", "19", 4.0f},  {"B", "1A", 732.0f}, {"B", "29", 732.0f},
        {"A", "19", 4.0f}, {"A", "1A", 4.0f},  // B's border means nothing to A
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(g, c.payload, c.chan, 0x02, 0x00), c.value) << c.payload << " " << c.chan;
}

TEST(ConvertChannel, MarkerAndChannelsOutsideTheTableGiveZero) {
    ModGlobal g;
    for (auto& r : g.CoefA)
        r = {"XX", "D", 1, 2, 3, 4, 5, 6, "U"};
    for (auto& r : g.CoefB)
        r = {"XX", "D", 1, 2, 3, 4, 5, 6, "U"};
    const std::pair<std::uint8_t, std::uint8_t> samples[] = {{0, 0}, {1, 0}, {0xFF, 0x7F}, {0x00, 0x80}};
    for (const char* payload : {"A", "B"}) {
        for (const auto& [lo, hi] : samples) {
            const float v = Convert(g, payload, "63", lo, hi);
            EXPECT_EQ(v, 0.0f);
            EXPECT_FALSE(std::signbit(v));
        }
    }
    // Payload B holds channels 0 to 41 only; A's channels 42 to 62 and
    // anything above are no entries of it.
    for (const char* chan : {"2A", "3E", "FF", "FFFF", "123456"})
        EXPECT_EQ(Convert(g, "B", chan, 0x05, 0x00), 0.0f) << chan;
    for (const char* chan : {"3F", "FF", "123456"})
        EXPECT_EQ(Convert(g, "A", chan, 0x05, 0x00), 0.0f) << chan;
    EXPECT_EQ(Convert(g, "", "5", 0x05, 0x00), 0.0f); // no payload selected
    EXPECT_EQ(g.coefficient(Payload::B, 42), nullptr);
    EXPECT_EQ(g.coefficient(Payload::A, 63), nullptr);
    EXPECT_EQ(g.coefficient(Payload::A, -1), nullptr);
    EXPECT_EQ(g.coefficient(Payload::B, 41), &g.CoefB[41]);
}

TEST(ConvertChannel, ValuesBeyondSinglePrecisionAreHeldAtItsLimit) {
    ModGlobal g;
    g.CoefA[1].a = 1e300;                // x^2 * 1e300 overflows double
    g.CoefA[2].a = DBL_MAX;              // infinite minus infinite: not a number
    g.CoefA[2].b = -DBL_MAX;
    g.CoefA[3].c = -1e39;                // beyond single precision
    g.CoefA[0x30].a = 1e300;             // x^5 * 1e300
    EXPECT_EQ(Convert(g, "A", "1", 0xFF, 0x7F), FLT_MAX);
    EXPECT_EQ(Convert(g, "A", "2", 0xFF, 0x7F), 0.0f);
    EXPECT_EQ(Convert(g, "A", "3", 0x00, 0x00), -FLT_MAX);
    EXPECT_EQ(Convert(g, "A", "30", 0x00, 0x80), -FLT_MAX);
}

// The table of every sample that the trend draws from is ConvertSample of
// each, to the bit, for both polynomial forms, values beyond single
// precision, values that are not a number, coefficients of every size and a
// channel without coefficients.
TEST(ConvertEverySample, IsConvertSampleOfEverySample) {
    struct Case {
        const char* what;
        CoeffRec coef;
        bool fifthDegree;
    };
    const auto quadratic = [](double a, double b, double c) {
        CoeffRec k;
        k.a = a, k.b = b, k.c = c;
        return k;
    };
    const auto fifth = [](double a, double b, double c, double d, double e, double f) {
        CoeffRec k;
        k.a = a, k.b = b, k.c = c, k.d = d, k.e = e, k.f = f;
        return k;
    };
    const Case cases[] = {
        {"quadratic", quadratic(1.5e-6, -0.0123, 42.0625), false},
        {"halves", quadratic(0.0, 0.0005, 0.0), false},
        {"overflow", quadratic(1e300, 0.0, 0.0), false},
        {"not a number", quadratic(DBL_MAX, -DBL_MAX, 0.0), false},
        {"beyond single precision", quadratic(0.0, 1e35, -1e39), false},
        {"fifth degree", fifth(1e-19, -2e-15, 3e-11, -4e-7, 0.0061, -12.5), true},
        {"fifth degree overflow", fifth(1e300, 0.0, 0.0, 0.0, 0.0, 0.0), true},
    };
    std::vector<float> table(65536);
    for (const Case& c : cases) {
        ResolvedChannel ch{&c.coef, c.fifthDegree};
        ConvertEverySample(ch, table.data());
        for (int x = -32768; x <= 32767; ++x) {
            const float want = ConvertSample(ch, x), got = table[static_cast<std::uint16_t>(x)];
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want)) << c.what << ", x " << x;
        }
    }
    // Coefficients of every size, from a fixed seed: the rounding of the
    // thousandths, the halves and the narrowing meet in many more places.
    std::mt19937_64 random(26);
    const auto any = [&](int lowest, int highest) {
        return std::uniform_real_distribution<double>(-1.0, 1.0)(random) *
               std::pow(10.0, std::uniform_int_distribution<int>(lowest, highest)(random));
    };
    for (int n = 0; n < 40; ++n) {
        const CoeffRec k = n % 2 ? fifth(any(-25, 0), any(-20, 2), any(-15, 5), any(-10, 8), any(-6, 9), any(-3, 40))
                                 : quadratic(any(-12, 30), any(-8, 35), any(-4, 40));
        ResolvedChannel ch{&k, n % 2 == 1};
        ConvertEverySample(ch, table.data());
        for (int x = -32768; x <= 32767; ++x) {
            const float want = ConvertSample(ch, x), got = table[static_cast<std::uint16_t>(x)];
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want)) << "set " << n << ", x " << x;
        }
    }
    ConvertEverySample(ResolvedChannel{}, table.data());
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](float v) { return std::bit_cast<std::uint32_t>(v) == 0; }));
}

TEST(RoundEngineeringValue, ThreeDecimalsInSinglePrecision) {
    struct Case {
        double in;
        float out;
    };
    const Case cases[] = {
        {1234.56789, 1234.568f}, {-1234.56789, -1234.568f}, {0.0004, 0.0f},   {-0.0004, 0.0f},
        {0.0006, 0.001f},        {-0.0006, -0.001f},        {126.0, 126.0f},  {2.0625, 2.063f},
        {-2.0625, -2.063f},      {0.666666666666667, 0.667f}, {1e-300, 0.0f}, {-0.0, 0.0f},
        {12345678.9, 12345679.0f},
    };
    for (const Case& c : cases) {
        const float v = RoundEngineeringValue(c.in);
        EXPECT_EQ(v, c.out) << c.in;
        if (c.out == 0.0f) {
            EXPECT_FALSE(std::signbit(v)) << c.in << " gives -0";
        }
    }
    EXPECT_EQ(RoundEngineeringValue(std::numeric_limits<double>::infinity()), FLT_MAX);
    EXPECT_EQ(RoundEngineeringValue(-std::numeric_limits<double>::infinity()), -FLT_MAX);
    EXPECT_EQ(RoundEngineeringValue(std::nan("")), 0.0f);
}

// The float nearest to the decimal number thousandths / 1000, read from its
// text, as a reference that does not go through double.
float NearestToDecimal(double thousandths) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::fabs(thousandths))).ptr;
    std::string text(digits, end);
    text.insert(0, text.size() < 4 ? 4 - text.size() : 0, '0');
    text.insert(text.size() - 3, ".");
    if (thousandths < 0)
        text.insert(0, "-");
    float f = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), f);
    return f;
}

// Every 1031st finite float, each sign: the result is the float nearest to
// the value rounded to three decimals, half away from zero.
TEST(RoundEngineeringValue, IsTheFloatNearestToTheDecimalNumber) {
    int compared = 0;
    for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 1031) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
            const std::uint32_t b = bits | sign;
            float v;
            std::memcpy(&v, &b, sizeof v);
            const double thousandths = std::round(static_cast<double>(v) * 1000.0);
            if (thousandths == 0.0 || std::fabs(thousandths) >= 1e17)
                continue;
            const float expected = NearestToDecimal(thousandths);
            ASSERT_EQ(RoundEngineeringValue(v), expected) << "value " << v;
            ++compared;
        }
    }
    EXPECT_GT(compared, 900000); // the sample reaches the rounding
}

// The exports write a value below kSmallValueLimit straight from its
// thousandths. For every thousandth below the limit, and for the values
// halfway between two of them and (for a sample) just beside those, the
// thousandths must be
// those of RoundEngineeringValue, and the table's text the shortest one of
// the rounded value that std::to_chars writes.
TEST(SmallValueThousandths, GiveTheRoundedValueAndItsShortestText) {
    const ThousandthsTables& digits = TheThousandthsTables();
    const auto limit = static_cast<std::int64_t>(kSmallValueLimit * 1000.0);
    char fast[32];
    char exact[32];
    std::int64_t compared = 0;
    for (std::int64_t k = -limit + 1; k < limit; ++k) {
        const double decimal = static_cast<double>(k) / 1000.0;
        const double half = (static_cast<double>(k) + 0.5) / 1000.0;
        const bool beside = k % 7 == 0; // the values just beside the half, for every 7th thousandth
        for (const double value : {decimal, half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)}) {
            if (!(std::fabs(value) < kSmallValueLimit) || (!beside && value != decimal && value != half))
                continue;
            float rounded = RoundEngineeringValue(value);
            if (rounded == 0.0f)
                rounded = 0.0f; // the table writes no "-0"
            const std::int64_t t = SmallValueThousandths(value);
            ASSERT_EQ(static_cast<float>(static_cast<double>(t) / 1000.0), rounded) << "value " << value;
            const std::string_view written(fast, static_cast<std::size_t>(WriteShortestThousandths(fast, t, digits) - fast));
            const std::string_view shortest(exact, static_cast<std::size_t>(std::to_chars(exact, exact + 32, rounded).ptr - exact));
            ASSERT_EQ(written, shortest) << "value " << value;
            ++compared;
        }
    }
    EXPECT_GT(compared, 45000000);
}

} // namespace
} // namespace pellwin::test
