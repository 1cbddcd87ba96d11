// The coefficient tables as a fixed-column text report.
#pragma once

#include "modGlobal.h"

#include <string>
#include <string_view>

namespace pellwin {

// Report of payload "A" or "B", every line ended by CR LF. Numbers are
// general number text with 15 digits and "." as the point unless another
// decimal separator is given.
std::string CoefficientReportText(const ModGlobal& g, Payload payload,
                                  const std::string& decimalPoint = ".");

// One channel line of the report (without CR LF).
std::string CoefficientReportLine(const CoeffRec& rec, bool canLan, const std::string& decimalPoint = ".");

} // namespace pellwin
