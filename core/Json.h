// A small JSON reader and writer for the program's own files (the Trend
// window's views): values of the six kinds, objects keeping their keys in
// the order written, and messages that say where a text goes wrong.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pellwin::json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(int i) : v_(static_cast<double>(i)) {}
    Value(long long i) : v_(static_cast<double>(i)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Array a);
    Value(Object o);
    Value(const Value& other);
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&&) noexcept = default;
    ~Value();

    bool isNull() const { return v_.index() == 0; }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isArray() const { return std::holds_alternative<std::unique_ptr<Array>>(v_); }
    bool isObject() const { return std::holds_alternative<std::unique_ptr<Object>>(v_); }

    // The value as that kind; only after the matching is...() check.
    bool boolean() const { return std::get<bool>(v_); }
    double number() const { return std::get<double>(v_); }
    const std::string& string() const { return std::get<std::string>(v_); }
    const Array& array() const { return *std::get<std::unique_ptr<Array>>(v_); }
    const Object& object() const { return *std::get<std::unique_ptr<Object>>(v_); }

    // The member `key` of an object; nullptr when it has none or this is no
    // object.
    const Value* find(std::string_view key) const;

private:
    std::variant<std::monostate, bool, double, std::string, std::unique_ptr<Array>, std::unique_ptr<Object>> v_;
};

// Reads a whole text as one value. On an error `error` says what and where
// ("line 3, column 7: expected ':' after a key") and the value is null.
// A key repeated in one object, nesting deeper than 100 levels, and numbers
// beyond the range of a double are errors.
Value Parse(std::string_view text, std::string& error);

// The value as text, indented by two spaces per level, arrays of numbers
// and strings kept on one line, ending in a newline. Numbers are written
// exactly (shortest text that reads back as the same double); NaN and the
// infinities, which JSON cannot hold, are written as null.
std::string Write(const Value& value);

} // namespace pellwin::json
