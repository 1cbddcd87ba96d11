#include "Coefficients.h"
#include "ByteOrderMark.h"
#include "FileIo.h"

#include "Channels.h"
#include "TextForms.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace pellwin {

namespace {

constexpr int kItemCount = 109;

struct Field {
    int column; // first column, counted from 1
    int length;
};

// Both kinds of line start with Chan and Desc in the same columns.
constexpr Field kChan{1, 2}, kDesc{7, 14};
// Columns of a main-channel line after Desc: c, b, a, Units.
constexpr Field kMainC{22, 12}, kMainB{35, 11}, kMainA{47, 11}, kMainUnits{59, 10};
// Columns of a Can/Lan line after Desc: a..f, Units.
constexpr Field kCanA{22, 16}, kCanB{39, 14}, kCanC{54, 14}, kCanD{69, 11}, kCanE{81, 11}, kCanF{93, 9},
    kCanUnits{103, 6};

std::string_view Cut(std::string_view line, Field f) {
    const auto start = static_cast<std::size_t>(f.column - 1);
    if (start >= line.size())
        return {};
    return line.substr(start, static_cast<std::size_t>(f.length));
}

// Reads the items of a coefficient text one by one, and keeps count of the
// line each starts on and of the column of a comma that ends one.
class ItemReader {
public:
    explicit ItemReader(std::istream& in) : in_(in) {}

    // Reads the next item: up to a line feed or a comma, leading blanks and
    // tabs dropped, a carriage return before the line feed and trailing
    // blanks left out.
    bool next(std::string& item) {
        item.clear();
        commaColumn_ = 0;
        itemLine_ = line_;
        int ch = in_.get();
        if (ch == std::char_traits<char>::eof())
            return false;
        bool leading = true;
        while (ch != std::char_traits<char>::eof() && ch != '\n' && ch != ',') {
            ++column_;
            if (!(leading && (ch == ' ' || ch == '\t'))) {
                leading = false;
                item.push_back(static_cast<char>(ch));
            }
            ch = in_.get();
        }
        if (ch == ',') {
            commaColumn_ = ++column_;
        } else {
            ++line_;
            column_ = 0;
        }
        // The CR of a CR LF line end, or of a last line that ends in CR alone.
        if (ch != ',' && !item.empty() && item.back() == '\r')
            item.pop_back();
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        return true;
    }
    // The line the last item started on, counted from 1.
    int itemLine() const { return itemLine_; }
    // Where on its line the comma that ended the last item stands; 0 when a
    // line end or the end of the text ended it.
    int commaColumn() const { return commaColumn_; }

private:
    std::istream& in_;
    int line_ = 1;
    int column_ = 0;
    int itemLine_ = 1;
    int commaColumn_ = 0;
};

// A coefficient's columns, its name and the member of the record it fills.
struct CoefficientField {
    Field field;
    char name;
    double CoeffRec::*member;
};

// Where a filled record stands, for the messages about its fields.
struct ItemPlace {
    int line;
    Payload payload;
    int channel;
};

void Fill(CoeffRec& rec, std::string_view line, std::initializer_list<CoefficientField> coefficients, Field units,
          const ItemPlace& place, std::vector<std::string>& problems) {
    rec.Chan = std::string(Cut(line, kChan));
    rec.Desc = TrimTrailingBlanks(Cut(line, kDesc));
    for (const CoefficientField& k : coefficients) {
        const std::string_view text = Cut(line, k.field);
        rec.*k.member = ParseCoefficient(text);
        if (const auto problem = CoefficientFieldProblem(text, rec.*k.member))
            problems.push_back("line " + IntText(place.line) + ", payload " + std::string(PayloadText(place.payload)) +
                               " channel " + ChannelText(place.channel) + ", coefficient " + k.name + ": " +
                               *problem);
    }
    rec.Units = std::string(Cut(line, units));
}

void FillMain(CoeffRec& rec, std::string_view line, const ItemPlace& place, std::vector<std::string>& problems) {
    Fill(rec, line, {{kMainC, 'c', &CoeffRec::c}, {kMainB, 'b', &CoeffRec::b}, {kMainA, 'a', &CoeffRec::a}},
         kMainUnits, place, problems);
}

void FillCanLan(CoeffRec& rec, std::string_view line, const ItemPlace& place, std::vector<std::string>& problems) {
    Fill(rec, line,
         {{kCanA, 'a', &CoeffRec::a}, {kCanB, 'b', &CoeffRec::b}, {kCanC, 'c', &CoeffRec::c},
          {kCanD, 'd', &CoeffRec::d}, {kCanE, 'e', &CoeffRec::e}, {kCanF, 'f', &CoeffRec::f}},
         kCanUnits, place, problems);
}

// Opens a regular file for reading; a folder of that name does not count.
void OpenTextFile(std::ifstream& in, const std::string& path) {
    std::error_code ec;
    const std::filesystem::path native = PathFromUtf8(path);
    if (std::filesystem::is_directory(native, ec))
        return;
    in.open(native, std::ios::binary);
}

// Decimal exponent of the first significant digit of a number text made of
// digits, an optional point and an optional exponent ("1234" gives 3,
// "0.05E+3" gives 1); 0 when every digit is 0. Saturates far beyond the range
// of double.
long long DecimalMagnitude(std::string_view number) {
    const auto expAt = number.find_first_of("Ee");
    const std::string_view mantissa = number.substr(0, expAt);
    long long exponent = 0;
    if (expAt != std::string_view::npos) {
        std::string_view digits = number.substr(expAt + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        for (char ch : digits) {
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (ch - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    const auto point = mantissa.find('.');
    const auto intDigits = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    long long position = 0; // digits seen before the first significant one, the point not counted
    for (char ch : mantissa) {
        if (ch == '.')
            continue;
        if (ch != '0')
            return intDigits - 1 - position + exponent;
        ++position;
    }
    return 0;
}

} // namespace

std::string JoinPath(const std::string& folder, std::string_view name) {
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(std::string(name)));
}

std::string TrimTrailingBlanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return std::string(text.substr(0, end));
}

double ParseCoefficient(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char ch : text)
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r')
            s.push_back(ch);

    // The longest leading decimal number: sign, digits, point, digits,
    // exponent. from_chars takes the longest valid prefix but no leading "+",
    // and it would also read "inf" and "nan", which are no numbers here.
    std::string_view number = s;
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    if (number.empty() || !((number.front() >= '0' && number.front() <= '9') || number.front() == '.'))
        return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the double range: too large gives the largest double, too
        // small gives 0. The decimal exponent of the first significant digit
        // tells which.
        const std::string_view read(number.data(), static_cast<std::size_t>(end - number.data()));
        value = DecimalMagnitude(read) > 0 ? DBL_MAX : 0.0;
    } else if (ec != std::errc()) {
        value = 0.0; // a point without digits
    }
    return negative ? -value : value;
}

std::optional<std::string> CoefficientFieldProblem(std::string_view text, double value) {
    std::string s;
    for (char ch : text)
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r')
            s.push_back(ch);
    if (s.empty())
        return std::nullopt; // an empty field is 0 by design
    // A number as written: sign, digits with at most one point (at least one
    // digit), an exponent of E or e, a sign and digits.
    std::string_view rest = s;
    if (rest.front() == '+' || rest.front() == '-')
        rest.remove_prefix(1);
    std::size_t digits = 0, at = 0;
    bool point = false, nonZero = false;
    for (; at < rest.size(); ++at) {
        const char ch = rest[at];
        if (ch >= '0' && ch <= '9') {
            ++digits;
            nonZero = nonZero || ch != '0';
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    bool whole = digits > 0;
    if (whole && at < rest.size() && (rest[at] == 'E' || rest[at] == 'e')) {
        std::size_t e = at + 1;
        if (e < rest.size() && (rest[e] == '+' || rest[e] == '-'))
            ++e;
        const std::size_t expStart = e;
        while (e < rest.size() && rest[e] >= '0' && rest[e] <= '9')
            ++e;
        whole = e > expStart;
        at = e;
    }
    const std::string quoted = "\"" + s + "\"";
    if (!whole || at != rest.size())
        return quoted + " is not a number; it is read as " + GeneralNumberText(value, 15);
    if (std::fabs(value) > FLT_MAX)
        return quoted + " lies outside single precision; it is read as " + GeneralNumberText(value, 15);
    if (nonZero && static_cast<float>(value) == 0.0f)
        return quoted + " lies outside single precision (too close to 0); it is read as " +
               GeneralNumberText(value, 15) + " and counts as 0";
    return std::nullopt;
}

CoefficientReading ReadCoefficientFile(ModGlobal& g, std::istream& in) {
    CoefficientReading reading;
    std::string item;
    SkipByteOrderMark(in);
    ItemReader items(in);
    for (int n = 1; n <= kItemCount; ++n) {
        if (!items.next(item))
            break;
        reading.items = n;
        const int line = items.itemLine();
        if (items.commaColumn() > 0 && n < kItemCount)
            reading.problems.push_back("line " + IntText(line) + ": the comma in column " +
                                       IntText(items.commaColumn()) +
                                       " ends an item; the rest of the line is read as the next item, and every "
                                       "later line one item further on");
        if ((n >= 1 && n <= 17) || (n >= 67 && n <= 82))
            item.insert(0, " ");
        if (n >= 2 && n <= 48)
            FillMain(g.CoefA[static_cast<std::size_t>(n - 2)], item, {line, Payload::A, n - 2}, reading.problems);
        else if (n >= 50 && n <= 65)
            FillCanLan(g.CoefA[static_cast<std::size_t>(n - 3)], item, {line, Payload::A, n - 3}, reading.problems);
        else if (n >= 67 && n <= 92)
            FillMain(g.CoefB[static_cast<std::size_t>(n - 67)], item, {line, Payload::B, n - 67}, reading.problems);
        else if (n >= 94 && n <= 109)
            FillCanLan(g.CoefB[static_cast<std::size_t>(n - 68)], item, {line, Payload::B, n - 68},
                       reading.problems);
    }
    return reading;
}

int ReadCoefficientItems(ModGlobal& g, std::istream& in) {
    return ReadCoefficientFile(g, in).items;
}

std::string CoefficientFileProblemsText(const std::string& path, const CoefficientReading& reading) {
    std::string text;
    if (!reading.problems.empty()) {
        text = "The coefficient file " + path + " has fields that are not read as they are written:";
        for (const std::string& problem : reading.problems)
            text += "\n" + problem + ".";
    }
    if (reading.items < kItemCount)
        text += (text.empty() ? "" : "\n") + CoefficientFileCutShortText(path, reading.items);
    return text;
}

std::string CoefficientFileCutShortText(const std::string& path, int items) {
    return "The coefficient file " + path + " is incomplete: it holds only " + IntText(items) +
           " of the 109 lines it should have.  The channels after that point have no description, no units and "
           "no calibration, and all of their values convert to 0.";
}

void LoadCoefficients(ModGlobal& g, const std::string& programFolder, Host& host) {
    g.cdDataFile.filter = "All Files (*.*)|*.*";
    g.cdDataFile.fileName = JoinPath(programFolder, "rudcoefx");
    std::ifstream in;
    OpenTextFile(in, g.cdDataFile.fileName);
    if (!in.is_open()) {
        g.cdDataFile.fileName = JoinPath(programFolder, "rudcoefx.txt");
        OpenTextFile(in, g.cdDataFile.fileName);
    }
    if (!in.is_open()) {
        host.notify({std::string(kCoeffMissingText), std::string(kCoeffMissingTitle), Buttons::Ok, Icon::Error});
        return;
    }
    // Everything the file holds that is not read as written, in one warning.
    const CoefficientReading reading = ReadCoefficientFile(g, in);
    if (const std::string problems = CoefficientFileProblemsText(g.cdDataFile.fileName, reading); !problems.empty())
        host.notify({problems, std::string(kCoeffMissingTitle), Buttons::Ok, Icon::Warning});
    g.coeffLoaded = true;
    g.cdDataFile.fileName.clear();
}

bool StartUp(ModGlobal& g, const std::string& programFolder, Host& host) {
    g.helpFilePath = JoinPath(programFolder, "Pellwin.hlp");
    g.coeffLoaded = false;
    LoadCoefficients(g, programFolder, host);
    if (!g.coeffLoaded)
        return false;
    g.dataLoaded = false;
    g.selectedPayload = PayloadText(Payload::A);
    return true;
}

} // namespace pellwin
