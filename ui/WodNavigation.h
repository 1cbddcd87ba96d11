// The record moves of the WOD data file window: where each of the six
// buttons (and its key) goes from the current record.
#pragma once

#include <algorithm>

enum class WodMove { Zero, Rev10, Rev, Fwd, Fwd10, End };

// The record index a move goes to. In the initial state (no record shown
// since the last read) "<" goes to the last record, ">" to the first, ">>"
// to the eleventh and "<<" to the first. Every move ends on a record that
// was read; with none, on index 0.
inline int MoveTarget(WodMove move, int current, int recordCount, bool initial) {
    const int last = recordCount - 1; // -1 when the file holds no record
    int k = current;
    switch (move) {
    case WodMove::Zero: k = 0; break;
    case WodMove::End: k = last; break;
    case WodMove::Rev10: k = initial ? 0 : k - 10; break;
    case WodMove::Rev: k = initial ? last : k - 1; break;
    case WodMove::Fwd: k = initial ? 0 : k + 1; break;
    case WodMove::Fwd10: k = initial ? 10 : k + 10; break;
    }
    return std::clamp(k, 0, std::max(last, 0));
}
