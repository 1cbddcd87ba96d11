/*
 * Builds the coefficient report as text. CoefficientReportText writes the payload title, the
 * main-channel header and dashes, and one line per main channel, then a blank line. After that
 * come the CANA title, its header and dashes, and one line per Can/Lan channel. Each channel line
 * comes from CoefficientReportLine, which pads every field with FillTo to a fixed start column so
 * the fields line up under the headers. Every channel below CoefCount must have a record, because
 * the result of g.coefficient is dereferenced without a check.
 */
#include "CoeffReport.h"

#include "TextForms.h"

namespace pellwin {

namespace {

constexpr std::string_view kMainHeader =
    "Chanl   Description         c              b              a                                                 Units";
constexpr std::string_view kMainDashes =
    "-----   -----------      -----------    -----------   -------------                                        --------";
constexpr std::string_view kCanHeader =
    "Chanl   Description           a              b              c               d             e          f      Units";
constexpr std::string_view kCanDashes =
    "-----   -----------      -----------    -----------    -----------     -----------   -----------  -------    --------";

// Appends blanks while the line is shorter than `column` characters.
void FillTo(std::string& line, std::size_t column) {
    // Never cuts: a field that runs past its column pushes the following fields to the right.
    if (line.size() < column)
        line.append(column - line.size(), ' ');
}

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

} // namespace

std::string CoefficientReportLine(const CoeffRec& rec, bool canLan, const std::string& point) {
    auto number = [&](double v) { return GeneralNumberText(v, 15, point); };
    std::string line = rec.Chan;
    // A one-character channel gets a blank, so "3" plus five blanks puts the description at the
    // eighth character.
    if (line.size() == 1)
        line += ' ';
    line += "     ";
    line += rec.Desc;
    FillTo(line, 22);
    // Main lines show c, b, a in that order, as their header does; Can/Lan lines show a, b, c.
    line += number(canLan ? rec.a : rec.c);
    FillTo(line, 38);
    line += number(rec.b);
    FillTo(line, 53);
    line += number(canLan ? rec.c : rec.a);
    FillTo(line, 71);
    if (canLan)
        line += number(rec.d);
    FillTo(line, 84);
    if (canLan)
        line += number(rec.e);
    FillTo(line, 98);
    if (canLan)
        line += number(rec.f);
    FillTo(line, 109);
    line += rec.Units;
    return line;
}

std::string CoefficientReportText(const ModGlobal& g, Payload payload, const std::string& point) {
    const int firstCanLan = FirstCanLanChannel(payload);
    const int count = CoefCount(payload);
    const std::string name = "Rudak " + std::string(PayloadText(payload));
    std::string out;
    AppendLine(out, name);
    AppendLine(out, kMainHeader);
    AppendLine(out, kMainDashes);
    for (int n = 0; n < firstCanLan; ++n)
        AppendLine(out, CoefficientReportLine(*g.coefficient(payload, n), false, point));
    AppendLine(out, "");
    AppendLine(out, name + " CANA");
    AppendLine(out, kCanHeader);
    AppendLine(out, kCanDashes);
    for (int n = firstCanLan; n < count; ++n)
        AppendLine(out, CoefficientReportLine(*g.coefficient(payload, n), true, point));
    return out;
}

} // namespace pellwin
