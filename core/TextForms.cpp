#include "TextForms.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pellwin {

namespace {

// Significant digits (trailing zeros removed) and decimal exponent of a
// value rounded to `digits` significant digits. `negative` tells the sign.
struct Decimal {
    bool negative = false;
    std::string digits; // at least one digit, no trailing zeros unless "0"
    int exponent = 0;   // value = 0.d1d2d3... * 10^(exponent+1)
};

Decimal ToDecimal(double value, int digits) {
    Decimal d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    if (!s.empty() && s.front() == '-') {
        d.negative = true;
        s.remove_prefix(1);
    }
    const auto e = s.find('e');
    for (char ch : s.substr(0, e))
        if (ch != '.')
            d.digits.push_back(ch);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    int exp = 0;
    std::string_view es = s.substr(e + 1);
    if (!es.empty() && es.front() == '+')
        es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exp);
    d.exponent = exp;
    return d;
}

void AppendExponentForm(std::string& out, const Decimal& d, const std::string& point) {
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out += point;
        out.append(d.digits, 1);
    }
    out.push_back('E');
    out.push_back(d.exponent < 0 ? '-' : '+');
    const int mag = std::abs(d.exponent);
    if (mag < 10)
        out.push_back('0');
    out += std::to_string(mag);
}

// Plain form; `leadingZero` puts a 0 before the point for magnitudes below 1.
void AppendPlainForm(std::string& out, const Decimal& d, const std::string& point, bool leadingZero) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent >= 0) {
        const int intDigits = d.exponent + 1;
        if (n <= intDigits) {
            out += d.digits;
            out.append(static_cast<std::size_t>(intDigits - n), '0');
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(intDigits));
            out += point;
            out.append(d.digits, static_cast<std::size_t>(intDigits));
        }
    } else {
        if (leadingZero)
            out.push_back('0');
        out += point;
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
    }
}

void AppendUnsigned(std::string& out, std::uint64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void AppendTwoDigits(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

} // namespace

std::string GeneralNumberText(double value, int digits, const std::string& decimalPoint) {
    if (value == 0.0 || !std::isfinite(value))
        return value == 0.0 || std::isnan(value) ? "0" : (value > 0 ? "Inf" : "-Inf");
    const Decimal d = ToDecimal(value, digits);
    std::string out;
    if (d.negative)
        out.push_back('-');
    if (d.exponent < -4 || d.exponent >= digits)
        AppendExponentForm(out, d, decimalPoint);
    else
        AppendPlainForm(out, d, decimalPoint, true);
    return out;
}

namespace {

// Writes the digits of `u` at `p`; returns the end.
inline char* WriteDigits(char* p, std::uint32_t u) {
    return std::to_chars(p, p + 10, u).ptr;
}

// Writes r / 10^Decimals with its decimals, trailing zeros and a trailing
// point left out, and no digit before the point when the whole part is 0.
template <int Decimals>
char* WriteScaled(char* p, std::uint32_t r) {
    constexpr std::uint32_t unit = Decimals == 3 ? 1000 : Decimals == 2 ? 100 : Decimals == 1 ? 10 : 1;
    const std::uint32_t whole = r / unit;
    if (whole != 0)
        p = WriteDigits(p, whole);
    if constexpr (Decimals > 0) {
        const std::uint32_t frac = r % unit;
        if (frac != 0) {
            *p++ = '.';
            // All the decimals first (the digits of unit + frac after its
            // leading 1), then the trailing zeros dropped.
            char d[static_cast<std::size_t>(Decimals) + 1];
            std::to_chars(d, d + sizeof d, unit + frac);
            std::memmove(d, d + 1, Decimals);
            int len = Decimals;
            while (d[len - 1] == '0')
                --len;
            std::memcpy(p, d, Decimals);
            p += len;
        }
    }
    return p;
}

// Rounds a whole-number-or-half value exactly, half away from zero, as
// llround does; |y| must be below 2^52.
std::int64_t RoundHalfAway(double y) {
    const auto t = static_cast<std::int64_t>(y); // toward zero
    const double rest = y - static_cast<double>(t);
    return t + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// The general way: the float's seven significant digits from the library.
std::string GeneralShortNumberText(float value) {
    std::string out;
    if (std::isinf(value))
        return value > 0 ? " Inf" : "-Inf";
    const Decimal d = ToDecimal(static_cast<double>(value), 7);
    out.push_back(d.negative ? '-' : ' ');
    if (d.exponent >= 7)
        AppendExponentForm(out, d, ".");
    else
        AppendPlainForm(out, d, ".", false);
    return out;
}

} // namespace

char* WriteShortNumberText(char* p, float value) {
    if (value == 0.0f || std::isnan(value)) {
        *p++ = ' ';
        *p++ = '0';
        return p;
    }
    const double v = value;
    const double mag = std::fabs(v);
    // Values of the conversion have at most three decimals; below 1000 they
    // have at most six significant digits and the float's seven-digit text is
    // exactly that three-decimal number.
    if (mag < 1000.0) {
        const std::int64_t r = RoundHalfAway(v * 1000.0); // exact product
        if (r != 0 && static_cast<float>(static_cast<double>(r) / 1000.0) == value) {
            *p++ = r < 0 ? '-' : ' ';
            return WriteScaled<3>(p, static_cast<std::uint32_t>(r < 0 ? -r : r));
        }
    }
    // From 1000 up to 10000000 the text has 4 to 7 whole digits and the
    // decimals that make seven digits in all. The float times the power of
    // ten that keeps those decimals is exact in double precision, so rounding
    // it to a whole number rounds the exact value. An exact half (where
    // rounding goes to the even digit) and a carry into an eighth digit take
    // the general path below.
    else if (mag < 10000000.0) {
        int decimals;
        double scale;
        if (mag < 10000.0) { decimals = 3; scale = 1000.0; }
        else if (mag < 100000.0) { decimals = 2; scale = 100.0; }
        else if (mag < 1000000.0) { decimals = 1; scale = 10.0; }
        else { decimals = 0; scale = 1.0; }
        const double scaled = mag * scale;
        const auto whole = static_cast<std::uint32_t>(scaled);
        const double rest = scaled - static_cast<double>(whole);
        if (rest != 0.5) {
            const std::uint32_t r = whole + (rest > 0.5 ? 1u : 0u);
            if (r < 10000000u) {
                *p++ = v < 0 ? '-' : ' ';
                switch (decimals) {
                case 3: return WriteScaled<3>(p, r);
                case 2: return WriteScaled<2>(p, r);
                case 1: return WriteScaled<1>(p, r);
                default: return WriteScaled<0>(p, r);
                }
            }
        }
    }
    const std::string text = GeneralShortNumberText(value);
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

void AppendShortNumberText(std::string& out, float value) {
    char buf[kShortNumberTextMax];
    out.append(buf, WriteShortNumberText(buf, value));
}

std::string ShortNumberText(float value) {
    std::string out;
    AppendShortNumberText(out, value);
    return out;
}

DateTimeFields SplitDateTime(double days) {
    DateTimeFields f;
    if (!std::isfinite(days))
        return f;
    double secondsD = std::round(days * 86400.0);
    // Keep far-off values within the years the calendar types hold (about
    // 30,000 years either way; WOD files lie within 1901 to 2048).
    constexpr double kLimit = 86400.0 * 365.0 * 30000.0;
    if (secondsD > kLimit) secondsD = kLimit;
    if (secondsD < -kLimit) secondsD = -kLimit;
    const auto [dayNumber, secOfDay] = SplitWholeSeconds(static_cast<std::int64_t>(secondsD));
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{std::chrono::seconds{secOfDay}};
    f.hour = static_cast<int>(time.hours().count());
    f.minute = static_cast<int>(time.minutes().count());
    f.second = static_cast<int>(time.seconds().count());
    // Day 25569 of the program's count is 1 January 1970.
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{dayNumber - 25569}}};
    f.year = static_cast<int>(date.year());
    f.month = static_cast<int>(static_cast<unsigned>(date.month()));
    f.day = static_cast<int>(static_cast<unsigned>(date.day()));
    return f;
}

void AppendMDYHMS(std::string& out, double days, const LocaleSeparators& loc) {
    const DateTimeFields f = SplitDateTime(days);
    AppendUnsigned(out, static_cast<std::uint64_t>(f.month));
    out += loc.dateSeparator;
    AppendUnsigned(out, static_cast<std::uint64_t>(f.day));
    out += loc.dateSeparator;
    if (f.year < 0)
        out.push_back('-');
    AppendUnsigned(out, static_cast<std::uint64_t>(f.year < 0 ? -f.year : f.year));
    out.push_back(' ');
    AppendUnsigned(out, static_cast<std::uint64_t>(f.hour));
    out += loc.timeSeparator;
    AppendTwoDigits(out, f.minute);
    out += loc.timeSeparator;
    AppendTwoDigits(out, f.second);
}

std::string FormatMDYHMS(double days, const LocaleSeparators& loc) {
    std::string out;
    AppendMDYHMS(out, days, loc);
    return out;
}

ThousandthsTables::ThousandthsTables() {
    for (int w = 0; w < 10000; ++w) {
        char text[8];
        const int n = w == 0 ? 0 : std::snprintf(text, sizeof text, "%d", w);
        std::memset(whole[w], 0, 4);
        std::memcpy(whole[w], text, static_cast<std::size_t>(n));
        wholeLength[w] = static_cast<std::uint8_t>(n);
    }
    for (int f = 0; f < 1000; ++f) {
        char text[8];
        int n = 0;
        if (f != 0) {
            n = std::snprintf(text, sizeof text, ".%03d", f);
            while (text[n - 1] == '0')
                --n;
        }
        std::memset(decimals[f], 0, 4);
        std::memcpy(decimals[f], text, static_cast<std::size_t>(n));
        decimalsLength[f] = static_cast<std::uint8_t>(n);
    }
}

const ThousandthsTables& TheThousandthsTables() {
    static const ThousandthsTables tables;
    return tables;
}

std::string IntText(std::int64_t value) {
    return std::to_string(value);
}

} // namespace pellwin
