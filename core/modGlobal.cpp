#include "modGlobal.h"

namespace pellwin {

const CoeffRec* ModGlobal::coefficient(std::string_view payload, int n) const {
    if (n < 0)
        return nullptr;
    if (payload == "A")
        return n < kCoefACount ? &CoefA[static_cast<std::size_t>(n)] : nullptr;
    if (payload == "B")
        return n < kCoefBCount ? &CoefB[static_cast<std::size_t>(n)] : nullptr;
    return nullptr;
}

} // namespace pellwin
