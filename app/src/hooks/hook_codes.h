// What a hook says it does, wants and gives, as its handshake line declares
// them: the codes shared by the handshake, the processes, the requests and
// the runner.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zarn::app {

// A hook's capabilities, and its phase: hooks run in phase order.
enum class HookPhase : std::uint8_t { Ocr = 0, Layout = 1, Annotate = 2 };

// What a hook wants in each request.
enum class HookNeed : std::uint8_t { Image = 0, Spans = 1, Blocks = 2, Text = 3, Document = 4 };

// What a hook says it returns; kept, never consulted (answers are merged by
// the keys they hold).
enum class HookProvide : std::uint8_t {
    Spans = 0,
    Regions = 1,
    Tables = 2,
    Blocks = 3,
    Overlays = 4,
    Entities = 5,
    Labels = 6
};

// A valid handshake line.
struct Handshake {
    std::vector<HookPhase> capabilities;
    std::vector<HookNeed> needs;
    std::vector<HookProvide> provides;
    bool operator==(const Handshake&) const = default;
};

// A first line that is not a handshake (it may still be a JSON answer).
struct NotHandshake {
    bool operator==(const NotHandshake&) const = default;
};

// A handshake naming another protocol, with the text it named.
struct ProtocolMismatch {
    std::string protocol;
    bool operator==(const ProtocolMismatch&) const = default;
};

using HandshakeResult = std::variant<Handshake, NotHandshake, ProtocolMismatch>;

inline constexpr const char* hook_protocol = "zarn-hook-v1";

}  // namespace zarn::app
