// The graph of up to five channel positions across all records of the
// loaded file: everything the graph window shows, computed without a window.
#pragma once

#include "Host.h"
#include "modGlobal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellwin {

inline constexpr int kGraphSlots = 5;

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Line colours of the five slots, and the text colours of their captions and
// of their parameter and units labels (slot 4's labels use the default text
// colour, given here as black).
inline constexpr std::array<Rgb, kGraphSlots> kGraphLineColors{
    Rgb{0, 0, 255}, Rgb{255, 0, 0}, Rgb{0, 128, 0}, Rgb{255, 0, 255}, Rgb{0, 0, 0}};
inline constexpr std::array<Rgb, kGraphSlots> kGraphCaptionColors{
    Rgb{0, 0, 255}, Rgb{255, 0, 0}, Rgb{0, 128, 0}, Rgb{192, 0, 192}, Rgb{0, 0, 0}};
inline constexpr std::array<Rgb, kGraphSlots> kGraphLabelColors{
    Rgb{0, 0, 192}, Rgb{192, 0, 0}, Rgb{0, 128, 0}, Rgb{192, 0, 192}, Rgb{0, 0, 0}};

// One straight piece of a line, in plot coordinates: x is the record index,
// y is top minus the value (0 at the top edge, growing downwards).
struct GraphSegment {
    int slot;
    double x1, y1, x2, y2;
    Rgb color;
};

struct GraphSlotTexts {
    bool takesPart = false;
    std::string parameter; // lblCnl
    std::string units;     // lblUnits
};

struct GraphModel {
    std::optional<Message> error;  // set when nothing can be drawn; show it
    std::array<GraphSlotTexts, kGraphSlots> slotTexts;
    // The plot's upper and lower edges: whole numbers, one above the largest
    // value's whole part and the smallest value's floor, the running maximum
    // starting at 0 and the minimum at 10000. Kept in double precision so
    // that values beyond 16 bits still fit inside the plot. With no records
    // they keep those starting values and the height is negative.
    double top = 1.0;
    double bottom = 10000.0;
    double width = 0.0;            // recordCount - 1: the plot's x range
    double height() const { return top - bottom; }
    std::array<std::string, 5> valueLabels; // lblY(0) (bottom) .. lblY(4) (top)
    std::array<std::string, 5> timeLabels;  // lblX(0) (left) .. lblX(4) (right)
    std::vector<GraphSegment> segments;     // in drawing order
};

// Builds the graph. `selection[i]` is the selected entry index of slot i's
// list (entry m stands for channel position m + 1), or -1 for none.
// `decimalPoint` is the locale's separator for the middle value labels.
// Fails ("Channel Error") when no slot takes part, and when a slot names a
// position that the data now loaded does not hold; nothing is converted then.
// One record gives labels but no segments.
GraphModel BuildGraph(const ModGlobal& g, const std::array<int, kGraphSlots>& selection,
                      const std::string& decimalPoint = ".");

// The graph's text forms.
std::string GraphDateTimeText(double days); // 24.05.2001- 09:05
std::string GraphClockText(double days);    // 09:30
std::string GraphValueText(double value, const std::string& decimalPoint = "."); // "##.0"

} // namespace pellwin
