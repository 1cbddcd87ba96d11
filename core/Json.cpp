/*
 * Reads and writes JSON text for the program's own files. Parse runs a one-pass recursive-descent
 * Parser over the text, and the first error stops the read and is reported with its line and
 * column. Write walks a Value recursively. It keeps arrays of scalars on one line and puts every
 * other container member on its own line, indented by level. Value holds arrays and objects
 * through unique_ptr, so copying has to rebuild them deeply.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <unordered_set>

namespace pellwin::json {

Value::Value(Array a) : v_(std::make_unique<Array>(std::move(a))) {}
Value::Value(Object o) : v_(std::make_unique<Object>(std::move(o))) {}
Value::~Value() = default;

// Starts from the default null alternative and lets the copy assignment build the deep copy.
Value::Value(const Value& other) {
    *this = other;
}

Value& Value::operator=(const Value& other) {
    if (this == &other)
        return *this;
    // The unique_ptr alternatives cannot be copied as they are, so arrays and objects get a fresh
    // copy of their contents. Scalars are copied by kind.
    if (other.isArray())
        v_ = std::make_unique<Array>(other.array());
    else if (other.isObject())
        v_ = std::make_unique<Object>(other.object());
    else if (other.isBool())
        v_ = other.boolean();
    else if (other.isNumber())
        v_ = other.number();
    else if (other.isString())
        v_ = other.string();
    else
        v_ = std::monostate{};
    return *this;
}

const Value* Value::find(std::string_view key) const {
    if (!isObject())
        return nullptr;
    // A linear search that returns the first member with the key. Parse rejects repeated keys, but
    // an Object built in code can still hold two members with the same key. The pointer stays
    // valid only while this object is unchanged.
    for (const Member& m : object())
        if (m.first == key)
            return &m.second;
    return nullptr;
}

namespace {

// Counts only object and array levels: the value at the top is level 1. Opening a 101st nested
// bracket fails.
constexpr int kMaxDepth = 100;

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    // Accepts one value with only blanks around it, so "1 2" fails with "more text after the
    // value". On failure `error` gets the position where reading stopped, in front of the message,
    // and the result is null.
    Value document(std::string& error) {
        Value v;
        skipBlanks();
        if (value(v, 0)) {
            skipBlanks();
            if (pos_ != s_.size())
                fail("more text after the value");
        }
        if (!error_.empty()) {
            error = where() + error_;
            return Value{};
        }
        return v;
    }

private:
    // Only the first message is kept, and false is returned so that callers can pass it straight
    // up.
    bool fail(std::string text) {
        if (error_.empty())
            error_ = std::move(text);
        return false;
    }

    std::string where() const {
        std::size_t line = 1, column = 1;
        for (std::size_t k = 0; k < pos_ && k < s_.size(); ++k) {
            if (s_[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }

    bool atEnd() const { return pos_ >= s_.size(); }
    // Returns '\0' at the end, which matches no case that callers test, so they fail with their
    // own message.
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }

    void skipBlanks() {
        while (!atEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // A word that starts with t, f or n but does not match, such as "tru", fails as "unknown
    // word". The value was set beforehand, but the failure discards it.
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w)
            return fail("unknown word");
        pos_ += w.size();
        return true;
    }

    bool value(Value& out, int depth) {
        if (atEnd())
            return fail("the text ends where a value should be");
        switch (peek()) {
        // Only an object or array adds a level, so the depth limit counts brackets and not
        // scalars.
        case '{': return object(out, depth + 1);
        case '[': return array(out, depth + 1);
        case '"': {
            std::string text;
            if (!string(text))
                return false;
            out = Value(std::move(text));
            return true;
        }
        case 't': out = Value(true); return word("true");
        case 'f': out = Value(false); return word("false");
        case 'n': out = Value(nullptr); return word("null");
        // Anything else is tried as a number. A stray character such as ']' after a trailing comma
        // fails there with "expected a value".
        default: return number(out);
        }
    }

    bool object(Value& out, int depth) {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        ++pos_; // '{'
        Object members;
        // The keys seen, to find one written twice without comparing each
        // key with all those before it.
        std::unordered_set<std::string> keys;
        skipBlanks();
        // Only an empty object may close right after '{'. After a comma a key must follow, so
        // "{\"a\":1,}" fails with "expected a key in double quotes".
        if (peek() == '}') {
            ++pos_;
            out = Value(std::move(members));
            return true;
        }
        for (;;) {
            skipBlanks();
            if (peek() != '"')
                return fail("expected a key in double quotes");
            std::string key;
            if (!string(key))
                return false;
            // The set finds a repeated key in constant time on average. The members vector keeps
            // the keys in the order they were written.
            if (!keys.insert(key).second)
                return fail("the key \"" + key + "\" appears twice");
            skipBlanks();
            if (peek() != ':')
                return fail("expected ':' after a key");
            ++pos_;
            skipBlanks();
            Value v;
            if (!value(v, depth))
                return false;
            members.emplace_back(std::move(key), std::move(v));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                out = Value(std::move(members));
                return true;
            }
            return fail("expected ',' or '}' in an object");
        }
    }

    bool array(Value& out, int depth) {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        ++pos_; // '['
        Array items;
        skipBlanks();
        // An empty list is accepted only here. "[1,]" fails in value() on the ']'.
        if (peek() == ']') {
            ++pos_;
            out = Value(std::move(items));
            return true;
        }
        for (;;) {
            skipBlanks();
            Value v;
            if (!value(v, depth))
                return false;
            items.push_back(std::move(v));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                out = Value(std::move(items));
                return true;
            }
            return fail("expected ',' or ']' in a list");
        }
    }

    // Encodes one code point as UTF-8. Example: 0xE9 becomes C3 A9, and 0x1F600 becomes F0 9F 98
    // 80.
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(std::uint32_t& out) {
        // Checks the remaining length first, so the loop never reads beyond the text.
        if (s_.size() - pos_ < 4)
            return fail("a \\u escape needs four hexadecimal digits");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[pos_++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return fail("a \\u escape needs four hexadecimal digits");
            // Example: "00e9" gives 0*16 → 0 → 14 → 0xE9.
            out = out * 16 + static_cast<std::uint32_t>(d);
        }
        return true;
    }

    bool string(std::string& out) {
        ++pos_; // '"'
        for (;;) {
            if (atEnd())
                return fail("a text in double quotes is not closed");
            // Raw bytes below 0x20, such as a real newline, are not allowed inside quotes. Bytes
            // of 0x80 and up are copied as they are, without a UTF-8 check.
            if (static_cast<unsigned char>(s_[pos_]) < 0x20)
                return fail("a control character inside a text");
            const char c = s_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return fail("a text in double quotes is not closed");
            const char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return fail("a \\u escape holds half of a character");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (s_.substr(pos_, 2) != "\\u")
                        return fail("a \\u escape holds half of a character");
                    pos_ += 2;
                    if (!hex4(low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return fail("a \\u escape holds half of a character");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default: return fail("an unknown escape in a text");
            }
        }
    }

    // Follows the JSON grammar: an optional '-', then '0' or a run of digits, then an optional
    // fraction and exponent. A leading zero ends the integer part, so "01" reads 0 and then fails
    // on the '1' that follows.
    bool number(Value& out) {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (!atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9')
                ++pos_;
            return pos_ - from;
        };
        if (peek() == '-')
            ++pos_;
        if (peek() == '0')
            ++pos_;
        else if (digits() == 0) {
            // Moves back to the value's first character so that the error position points at it.
            pos_ = start;
            return fail("expected a value");
        }
        if (peek() == '.') {
            ++pos_;
            if (digits() == 0)
                return fail("a number needs digits after its '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            if (digits() == 0)
                return fail("a number needs digits in its exponent");
        }
        double d = 0.0;
        const auto r = std::from_chars(s_.data() + start, s_.data() + pos_, d);
        // from_chars reports both overflow and underflow as out of range. strtod of the same text
        // tells them apart, because on underflow its result is below 1 in magnitude. So 1e-400
        // reads as 0, while 1e400 is an error.
        if (r.ec == std::errc::result_out_of_range &&
            std::fabs(std::strtod(std::string(s_.substr(start, pos_ - start)).c_str(), nullptr)) < 1.0) {
            d = 0.0; // too small a number reads as zero
        } else if (r.ec != std::errc() || r.ptr != s_.data() + pos_) {
            pos_ = start;
            return fail("a number too large");
        }
        out = Value(d);
        return true;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string error_;
};

void WriteString(std::string& out, const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// to_chars without a format writes the shortest text that reads back as the same double, so 3.0 is
// written as "3". 32 bytes hold any such text.
void WriteNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, r.ptr);
}

// True for a scalar, or for an array that holds no array or object. Such a value is written on one
// line. An object is never flat.
bool Flat(const Value& v) {
    if (v.isObject())
        return false;
    if (!v.isArray())
        return true;
    for (const Value& item : v.array())
        if (item.isArray() || item.isObject())
            return false;
    return true;
}

// Example: an object with the member "a": [1, 2] is written as "{", a newline, "  \"a\": [1, 2]",
// a newline and "}". Members and items stay in their stored order.
void WriteValue(std::string& out, const Value& v, int level) {
    const auto indent = [&](int l) { out.append(static_cast<std::size_t>(2 * l), ' '); };
    if (v.isNull()) {
        out += "null";
    } else if (v.isBool()) {
        out += v.boolean() ? "true" : "false";
    } else if (v.isNumber()) {
        WriteNumber(out, v.number());
    } else if (v.isString()) {
        WriteString(out, v.string());
    } else if (v.isArray()) {
        const Array& a = v.array();
        if (a.empty()) {
            out += "[]";
            return;
        }
        const bool flat = Flat(v);
        out += '[';
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (k)
                out += flat ? ", " : ",";
            if (!flat) {
                out += '\n';
                indent(level + 1);
            }
            WriteValue(out, a[k], level + 1);
        }
        if (!flat) {
            out += '\n';
            indent(level);
        }
        out += ']';
    } else {
        const Object& o = v.object();
        if (o.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        for (std::size_t k = 0; k < o.size(); ++k) {
            out += k ? ",\n" : "\n";
            indent(level + 1);
            WriteString(out, o[k].first);
            out += ": ";
            WriteValue(out, o[k].second, level + 1);
        }
        out += '\n';
        indent(level);
        out += '}';
    }
}

} // namespace

Value Parse(std::string_view text, std::string& error) {
    // Cleared first, so an empty `error` after the call means the read succeeded.
    error.clear();
    return Parser(text).document(error);
}

std::string Write(const Value& value) {
    std::string out;
    WriteValue(out, value, 0);
    out += '\n';
    return out;
}

} // namespace pellwin::json
