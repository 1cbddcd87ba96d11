// Number and date texts: general number text, the export's short number
// form and the "m/d/yyyy h:mm:ss" pattern.
#include "Conversion.h"
#include "TextForms.h"
#include "modGlobal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

namespace pellwin {
namespace {

// With 15 digits, the text is fixed for decimal exponents from -4 up to 14 and takes the E form
// otherwise, with a signed exponent of at least two digits. So 0.0001 stays fixed, 0.00001 gives
// "1E-05", and 1e15 gives "1E+15". Negative zero gives "0".
TEST(GeneralNumberText, DoublePrecision) {
    const std::pair<double, std::string> cases[] = {
        {0.000015, "1.5E-05"},
        {1e15, "1E+15"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.00123, "-0.00123"},
        {2.5, "2.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {-12.5, "-12.5"},
        {100.0, "100"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E+15"},     // rounding reaches the 16th digit
        {0.000099999999999999999, "0.0001"}, // rounding lifts the exponent to -4
        {-1.23456789012345E-05, "-1.23456789012345E-05"},
        {1e100, "1E+100"},
        {1.5e-300, "1.5E-300"},
        {-2.0 / 3.0, "-0.666666666666667"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GeneralNumberText(value, 15), text) << value;
    // The third argument replaces the decimal point, in both the fixed and the E form.
    EXPECT_EQ(GeneralNumberText(2.5, 15, ","), "2,5");
    EXPECT_EQ(GeneralNumberText(1.5e-5, 15, ","), "1,5E-05");
}

// At 7 digits, 12345678 has exponent 7 and so takes the E form, rounded to seven digits:
// "1.234568E+07".
TEST(GeneralNumberText, SinglePrecisionHasSevenDigits) {
    const std::pair<float, std::string> cases[] = {
        {0.1f, "0.1"},          {0.667f, "0.667"},       {2.0f / 3.0f, "0.6666667"},
        {1234567.0f, "1234567"}, {12345678.0f, "1.234568E+07"}, {126.0f, "126"},
        {-0.00123f, "-0.00123"}, {1234.568f, "1234.568"}, {0.00001f, "1E-05"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GeneralNumberText(value, 7), text) << value;
}

// A non-negative value starts with a space and a negative one with '-'. No zero stands before the
// point below 1, and the E form starts at exponent 7: 9999999 stays fixed, 1e7 gives " 1E+07".
// Negative zero gives " 0".
TEST(ShortNumberText, TheExportForm) {
    const std::pair<float, std::string> cases[] = {
        {0.5f, " .5"},         {-0.25f, "-.25"},         {12345.678f, " 12345.68"},
        {12345678.0f, " 1.234568E+07"}, {3.0f, " 3"},     {0.0f, " 0"},
        {-0.0f, " 0"},         {12.345f, " 12.345"},      {-3.5f, "-3.5"},
        {126.0f, " 126"},      {0.001f, " .001"},         {-0.0005f, "-.0005"},
        {1000.5f, " 1000.5"},  {999.999f, " 999.999"},    {1234.568f, " 1234.568"},
        {1e7f, " 1E+07"},      {9999999.0f, " 9999999"},  {-12345678.0f, "-1.234568E+07"},
        {FLT_MAX, " 3.402823E+38"}, {100.0f, " 100"},     {-1000.0f, "-1000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ShortNumberText(value), text) << value;
}

// A reference built on printf for every three-decimal value the conversion
// can give between -20000 and 20000: the short form must agree with it.
std::string ReferenceShort(float value) {
    // Zero is returned at once, since %e would give a string of zeros, and negative zero would
    // start with '-'.
    if (value == 0.0f)
        return " 0";
    char buf[64];
    // %.6e rounds to seven significant digits, one before the point and six after: 12345.678f
    // gives "1.234568e+04".
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value));
    std::string s(buf);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const auto e = s.find('e');
    // Joins the lead digit with the six after the point, skipping the point at index 1:
    // "1.234568e+04" gives digits "1234568" and exponent 4.
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    const int exponent = std::stoi(s.substr(e + 1));
    // Trailing zeros go, keeping at least one digit: "3.000000e+00" leaves "3".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out(1, negative ? '-' : ' ');
    // From exponent 7 on, the E form is used with a two-digit exponent: digits "1234568" at
    // exponent 7 give " 1.234568E+07".
    if (exponent >= 7) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E+%02d", exponent);
        return out + exp;
    }
    // Below 1, the point comes first, then -exponent-1 zeros: 0.001 has exponent -3 and gives "
    // .001".
    if (exponent < 0)
        return out + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    // Digits that all fit before the point are padded with zeros: 100 has digits "1" and exponent
    // 2, giving " 100".
    if (digits.size() <= static_cast<std::size_t>(exponent) + 1)
        return out + digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
    // Otherwise the point goes after exponent+1 digits: "1234568" at exponent 4 gives " 12345.68".
    return out + digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
           digits.substr(static_cast<std::size_t>(exponent) + 1);
}

// Walks k/1000 from -20000 to 20000 in steps of 997, each rounded by RoundEngineeringValue. It
// stops after ten mismatches so that a broken form does not flood the output.
TEST(ShortNumberText, AgreesWithSevenDigitReferenceOverConversionResults) {
    int mismatches = 0;
    for (long long k = -20000000; k <= 20000000 && mismatches < 10; k += 997) {
        const float v = RoundEngineeringValue(static_cast<double>(k) / 1000.0);
        const std::string got = ShortNumberText(v), want = ReferenceShort(v);
        if (got != want) {
            ++mismatches;
            ADD_FAILURE() << "value " << k << "/1000: got \"" << got << "\", want \"" << want << '"';
        }
    }
    // Values outside the swept span: tiny, huge, and 1e6 + 0.5, whose eighth digit is dropped.
    for (float v : {1.5e-10f, 3.0e20f, -7.25e-5f, 0.1f, 1e6f + 0.5f})
        EXPECT_EQ(ShortNumberText(v), ReferenceShort(v)) << v;
}

// Every magnitude from a thousandth to well past the exponent form's border,
// taken as single-precision numbers spread over the whole range, including
// numbers with more than three decimals and exact halves.
TEST(ShortNumberText, AgreesWithSevenDigitReferenceOverAllMagnitudes) {
    // For positive floats, the bit pattern grows with the value, so stepping it by 1231 spreads
    // samples evenly over the representation from 0.001 to 3e8.
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    int mismatches = 0;
    for (std::uint32_t u = bits(0.001f); u <= bits(3.0e8f) && mismatches < 10; u += 1231) {
        float v;
        std::memcpy(&v, &u, sizeof v);
        // Each sample is checked with its negation as well, which covers the sign character.
        for (float w : {v, -v}) {
            const std::string got = ShortNumberText(w), want = ReferenceShort(w);
            if (got != want) {
                ++mismatches;
                ADD_FAILURE() << "value " << w << ": got \"" << got << "\", want \"" << want << '"';
            }
        }
    }
    // Exact halves and quarters, several with more digits than the seven kept, so the reference's
    // rounding decides the text.
    for (float v : {1000.0625f, 2048.5f, 12345.625f, 123456.75f, 1234567.5f, 9999999.5f, 8388607.5f, 4194303.75f})
        EXPECT_EQ(ShortNumberText(v), ReferenceShort(v)) << v;
}

// FormatMDYHMS takes a day count, where 0.0 is 12/30/1899. Month, day and hour have no leading
// zero, while minutes and seconds have two digits. The second separator goes between the date
// parts and the third between the time parts. The outer cases are the ends of signed 32-bit
// seconds.
TEST(FormatMDYHMS, PatternAndSeparators) {
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(990662400)), "5/24/2001 0:00:00");
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(-1)), "12/31/1969 23:59:59");
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(990662400 + 3600 + 60 + 5)), "5/24/2001 1:01:05");
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(951827696)), "2/29/2000 12:34:56");
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(2147483647)), "1/19/2038 3:14:07");
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(-2147483647 - 1)), "12/13/1901 20:45:52");
    EXPECT_EQ(FormatMDYHMS(0.0), "12/30/1899 0:00:00");
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(990662400), {".", ".", "-"}), "5.24.2001 0-00-00");
    EXPECT_EQ(FormatMDYHMS(DateFromUnixSeconds(990662400 + 45296), {",", "-", "h"}), "5-24-2001 12h34h56");
}

// Rounds to the nearest second, carrying back across midnight: 0.6 s before midnight shows the
// previous day's 23:59:59.
TEST(FormatMDYHMS, RoundsToTheNearestSecond) {
    const double midnight = DateFromUnixSeconds(990662400);
    EXPECT_EQ(FormatMDYHMS(midnight + 0.4 / 86400), "5/24/2001 0:00:00");
    EXPECT_EQ(FormatMDYHMS(midnight + 0.6 / 86400), "5/24/2001 0:00:01");
    EXPECT_EQ(FormatMDYHMS(midnight - 0.4 / 86400), "5/24/2001 0:00:00");
    EXPECT_EQ(FormatMDYHMS(midnight - 0.6 / 86400), "5/23/2001 23:59:59");
    // Fifty minutes as a sum of days carries the division's rounding, and
    // still shows as a whole minute.
    EXPECT_EQ(FormatMDYHMS(midnight + 100 * (30 / 86400.0)), "5/24/2001 0:50:00");
}

} // namespace
} // namespace pellwin
