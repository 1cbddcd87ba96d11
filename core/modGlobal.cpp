/*
 * Looks up a channel's coefficient record in payload A's or payload B's table, checking range
 * first.
 */
#include "modGlobal.h"

namespace pellwin {

const CoeffRec* ModGlobal::coefficient(std::optional<Payload> payload, int n) const {
    if (!payload || n < 0 || n > HighestChannel(*payload))
        return nullptr;
    return *payload == Payload::A ? &CoefA[static_cast<std::size_t>(n)] : &CoefB[static_cast<std::size_t>(n)];
}

} // namespace pellwin
