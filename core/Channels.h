// The channels of the two Rudak payloads: their numbers and channel-list
// texts, the sizes of the two coefficient tables, and one channel's
// calibration record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellwin {

// One channel's calibration, as read from the coefficient file.
struct CoeffRec {
    std::string Chan;   // channel number text, two characters, never interpreted
    std::string Desc;   // description, trailing blanks removed
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;     // fifth-degree (Can/Lan) channels only
    double e = 0.0;
    double f = 0.0;
    std::string Units;
    friend bool operator==(const CoeffRec&, const CoeffRec&) = default;
};

inline constexpr int kCoefACount = 63;   // payload A: channels 0..62
inline constexpr int kCoefBCount = 42;   // payload B: channels 0..41
inline constexpr int kFirstCanLanA = 47; // A: 0..46 main, 47..62 Can/Lan
inline constexpr int kFirstCanLanB = 26; // B: 0..25 main, 26..41 Can/Lan
inline constexpr int kInvalidChannel = 99;        // the marker's number
inline constexpr std::string_view kInvalidChannelText = "63"; // its hex text

// The two sides of the Rudak payload. The texts "A" and "B" stand for them
// only where the shared data, a file, a label or the command line holds them.
enum class Payload { A, B };

inline constexpr std::string_view PayloadText(Payload p) { return p == Payload::B ? "B" : "A"; }
// "A" or "B" as the payload; anything else is none.
inline constexpr std::optional<Payload> ParsePayload(std::string_view text) {
    if (text == "A")
        return Payload::A;
    if (text == "B")
        return Payload::B;
    return std::nullopt;
}
// The size of the payload's coefficient table, its highest channel number and
// its first Can/Lan channel: channels 0..HighestChannel, of which
// FirstCanLanChannel and above are Can/Lan channels.
inline constexpr int CoefCount(Payload p) { return p == Payload::B ? kCoefBCount : kCoefACount; }
inline constexpr int HighestChannel(Payload p) { return CoefCount(p) - 1; }
inline constexpr int FirstCanLanChannel(Payload p) { return p == Payload::B ? kFirstCanLanB : kFirstCanLanA; }

// Channel number named by a channel-list text, read as hexadecimal digits.
// Text that holds no hex digits reads as 0; the marker "63" reads as 99.
int ChannelNumber(std::string_view chanText);

// Channel number as channel-list text: upper-case hex, no leading zeros.
std::string ChannelText(int channel);

} // namespace pellwin
