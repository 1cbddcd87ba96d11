/*
 * Splits argv into the tool's Arguments in one left-to-right pass. Options before the command are
 * checked against the leading rules: the two file options and --strict. The first non-option
 * argument names the command, and from then on the rules are that command's own options plus the
 * file options. Each option is found by its long or short name, and its value comes from
 * "--name=value", an attached "-oVALUE" or the next argument. "--", --help and -h are handled
 * before any rule lookup. Helpers for bounded integers and payload letters sit beside it.
 */
#include "Arguments.h"

#include <algorithm>

namespace pellwin::cli {

namespace {

// "--name=value" as its name and value; any other argument as it is.
std::pair<std::string, std::optional<std::string>> SplitOption(const std::string& arg) {
    // Only long options split at "=", and the first "=" ends the name: "--to=a=b" gives the name
    // "--to" and the value "a=b". A long option without "=" skips the short-option test below,
    // because arg[1] is '-'.
    if (arg.rfind("--", 0) == 0)
        if (const auto eq = arg.find('='); eq != std::string::npos)
            return {arg.substr(0, eq), arg.substr(eq + 1)};
    // "-oFILE": a short option with its value attached.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-')
        return {arg.substr(0, 2), arg.substr(2)};
    // A bare "-o" or "--name" has no value here; if its rule wants one, TakeOption takes the next
    // argument.
    return {arg, std::nullopt};
}

// Either form of the name matches, so an option found by "-o" is still stored under its long name.
// The empty-shortName test stops an empty name from matching a rule that has no short form.
const OptionRule* FindOption(const std::vector<OptionRule>& rules, const std::string& name) {
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& s) {
        return s.name == name || (!s.shortName.empty() && s.shortName == name);
    });
    return it == rules.end() ? nullptr : &*it;
}

bool IsOption(const std::string& arg) {
    // A lone "-" is not an option; it is taken as the command or as an operand.
    return arg.size() >= 2 && arg[0] == '-';
}

// The command's options, with --coefficients and --limits, which may stand anywhere.
std::vector<OptionRule> OptionsAfter(const std::string& command, OptionsOf optionsOf) {
    const auto own = optionsOf(command);
    // An unknown command is a usage error that points to the tool's own usage (empty command).
    if (!own)
        throw UsageError{"unknown command \"" + command + "\"", ""};
    std::vector<OptionRule> rules = *own;
    // GeneralOptions returns one static vector, so both calls give iterators into the same object.
    rules.insert(rules.end(), GeneralOptions().begin(), GeneralOptions().end());
    return rules;
}

// Takes one option at argv[i] (and its value, which may be the next
// argument) into `a`.
void TakeOption(Arguments& a, const std::vector<OptionRule>& rules, int argc, char** argv, int& i) {
    const std::string arg = argv[i];
    auto [name, value] = SplitOption(arg);
    const OptionRule* rule = FindOption(rules, name);
    // When no rule matches the two-letter prefix, the whole argument becomes the name again so
    // that no part of it passes as an attached value. It still has no rule and is refused below.
    if (!rule && value && arg.rfind("--", 0) != 0) { // "-x" of several letters: no short option
        name = arg;
        value.reset();
    }
    if (!rule)
        throw UsageError{"unknown option " + arg + (a.command.empty() ? "" : " for " + a.command), a.command};
    if (!rule->takesValue && value)
        throw UsageError{std::string(rule->name) + " takes no value", a.command};
    if (rule->takesValue && !value) {
        if (i + 1 >= argc)
            throw UsageError{std::string(rule->name) + " needs a value", a.command};
        // The next argument is taken even if it starts with "-", so "-o -" works. Advancing i
        // makes the main loop skip that value.
        value = argv[++i];
    }
    // Only --strict before the command sets the flag. A command's own --strict, given after it,
    // goes into options like any other option.
    if (rule->name == "--strict" && a.command.empty()) {
        if (a.strict)
            throw UsageError{"--strict is given more than once", ""};
        a.strict = true;
        return;
    }
    if (rule->name == "--coefficients" || rule->name == "--limits") {
        // The file options go into their own fields wherever they stand, and each may appear only
        // once in total, before and after the command together.
        std::optional<std::string>& file = rule->name == "--limits" ? a.limits : a.coefficients;
        if (file)
            throw UsageError{std::string(rule->name) + " is given more than once", a.command};
        if (value->empty())
            throw UsageError{std::string(rule->name) + " needs a file name", a.command};
        file = *value;
        return;
    }
    // A non-repeatable option is refused the second time it appears. A repeatable one keeps every
    // value, in order, for values().
    if (!rule->repeatable && a.has(rule->name))
        throw UsageError{std::string(rule->name) + " is given more than once", a.command};
    // An option without a value is stored with "", so has(), not value(), tells whether it was
    // given.
    a.options.emplace_back(std::string(rule->name), value.value_or(""));
}

} // namespace

bool Arguments::has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

std::optional<std::string> Arguments::value(std::string_view name) const {
    // For a repeatable option, this returns the first value given.
    for (const auto& o : options)
        if (o.first == name)
            return o.second;
    return std::nullopt;
}

std::vector<std::string> Arguments::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& o : options)
        if (o.first == name)
            found.push_back(o.second);
    return found;
}

const std::vector<OptionRule>& GeneralOptions() {
    static const std::vector<OptionRule> general = {{"--coefficients", "", true, false},
                                                            {"--limits", "", true, false}};
    return general;
}

const std::vector<OptionRule>& LeadingOptions() {
    static const std::vector<OptionRule> leading = [] {
        std::vector<OptionRule> rules = GeneralOptions();
        rules.push_back({"--strict", "", false, false});
        return rules;
    }();
    return leading;
}

Arguments ParseArguments(int argc, char** argv, OptionsOf optionsOf) {
    Arguments a;
    std::vector<OptionRule> rules = LeadingOptions();
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--", every argument, even "--help", is the command (if there is none yet) or an
        // operand.
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            a.help = true;
        } else if (!optionsEnd && arg == "--version" && a.command.empty()) {
            a.version = true;
        } else if (optionsEnd || !IsOption(arg)) {
            if (a.command.empty()) {
                a.command = arg;
                rules = OptionsAfter(arg, optionsOf);
            } else {
                a.operands.push_back(arg);
            }
        } else {
            TakeOption(a, rules, argc, argv, i);
        }
    }
    // --strict before a command that has its own --strict is that one as well.
    if (a.strict && !a.command.empty() && !a.has("--strict")) {
        const auto own = optionsOf(a.command);
        // The option is added only for a command whose own rules list --strict; for other commands
        // just the flag stays set.
        if (own && FindOption(*own, "--strict"))
            a.options.emplace_back("--strict", "");
    }
    return a;
}

std::optional<int> ParseInt(std::string_view text, int low, int high) {
    // At most 9 digits keeps v at or below 999999999 before the range check. A sign, a space or
    // empty text gives no value. For example, "042" within [0, 100] gives 42, and "101" gives
    // none.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int v = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

Payload PayloadArgument(const std::string& value, std::string_view what, const std::string& command) {
    std::string upper = value;
    // Only a single lower-case letter is raised. Any other text goes to ParsePayload as it is, and
    // the error message quotes the text as the user wrote it.
    if (upper == "a" || upper == "b")
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    if (const std::optional<Payload> payload = ParsePayload(upper))
        return *payload;
    throw UsageError{std::string(what) + " must be A or B; got \"" + value + "\"", command};
}

} // namespace pellwin::cli
