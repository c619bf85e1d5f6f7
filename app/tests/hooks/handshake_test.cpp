/*
 * Checks how the opening line of a hook is read. parse_handshake sorts a line into a handshake, a
 * mismatch of protocol or no handshake at all; phase_of reduces the accepted capabilities to one
 * phase; and the two name functions turn a single JSON value into a code or nothing.
 */
#include "app/src/hooks/handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::app {
namespace handshake_test {

TEST(HookHandshake, JudgesTheFirstLine) {
    using P = HookPhase;
    using N = HookNeed;
    using V = HookProvide;
    struct Case {
        std::string_view line;
        HandshakeResult expected;
    };
    // The protocol decides first. If it is a string other than zarn-hook-v1, the result is a
    // mismatch carrying that string, even when the other keys are absent or malformed; if it is
    // missing or a number, the line is no handshake. With the right protocol, at least one
    // capability must be known, whereas needs and provides may be empty lists. An absent needs, or
    // a string where a list belongs, rejects the line.
    const Case cases[] = {
        {R"({"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":["image"],"provides":["spans"]})",
         Handshake{{P::Ocr}, {N::Image}, {V::Spans}}},
        // Unknown names and non-strings are skipped, repeats and order kept,
        // other keys ignored.
        {R"({"protocol":"zarn-hook-v1","capabilities":["annotate","layout","x"],)"
         R"("needs":["image","image","video",7],"provides":["labels","tables",null],"extra":{}})",
         Handshake{{P::Annotate, P::Layout}, {N::Image, N::Image}, {V::Labels, V::Tables}}},
        {R"({"protocol":"zarn-hook-v1","capabilities":["layout"],"needs":[],"provides":[]})",
         Handshake{{P::Layout}, {}, {}}},
        // Capabilities that map to nothing: case matters.
        {R"({"protocol":"zarn-hook-v1","capabilities":["OCR"],"needs":[],"provides":[]})", NotHandshake{}},
        {R"({"protocol":"zarn-hook-v1","capabilities":[],"needs":[],"provides":[]})", NotHandshake{}},
        {R"({"protocol":"zarn-hook-v1","capabilities":["ocr"],"provides":[]})", NotHandshake{}},
        {R"({"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":"image","provides":[]})", NotHandshake{}},
        {R"({"protocol":"zarn-hook-v1","capabilities":"ocr","needs":[],"provides":[]})", NotHandshake{}},
        {R"({"protocol":1,"capabilities":["ocr"],"needs":[],"provides":[]})", NotHandshake{}},
        {R"({"capabilities":["ocr"],"needs":[],"provides":[]})", NotHandshake{}},
        {R"({"spans":[]})", NotHandshake{}},
        {"{}", NotHandshake{}},
        {"[]", NotHandshake{}},
        {"\"zarn-hook-v1\"", NotHandshake{}},
        {"hello", NotHandshake{}},
        {"", NotHandshake{}},
        // Another protocol: nothing else is looked at.
        {R"({"protocol":"","capabilities":["ocr"],"needs":[],"provides":[]})", ProtocolMismatch{""}},
        {R"({"protocol":"zarn-hook-v2"})", ProtocolMismatch{"zarn-hook-v2"}},
        {R"({"protocol":"ZARN-HOOK-V1","capabilities":"none"})", ProtocolMismatch{"ZARN-HOOK-V1"}},
    };
    for (const auto& c : cases) {
        // The cases have no names, so the line itself identifies a failing one.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse_handshake(c.line), c.expected);
    }
}

// The order is Ocr, Layout, Annotate, whatever the order in the list: {Annotate, Layout} gives
// Layout although Annotate stands first.
TEST(HookHandshake, PhaseIsTheEarliestCapability) {
    using P = HookPhase;
    struct Case {
        std::vector<HookPhase> capabilities;
        HookPhase phase;
    };
    // The empty list falls back to Annotate. parse_handshake rejects a line with no known
    // capability, so that case is reached here by calling phase_of directly.
    const Case cases[] = {
        {{P::Annotate, P::Layout}, P::Layout},
        {{P::Layout, P::Ocr}, P::Ocr},
        {{P::Annotate}, P::Annotate},
        {{P::Annotate, P::Annotate}, P::Annotate},
        {{}, P::Annotate},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phase_of(c.capabilities), c.phase);
}

TEST(HookHandshake, EveryNameMapsToItsCode) {
    const std::pair<const char*, HookNeed> needs[] = {{"image", HookNeed::Image},
                                                      {"spans", HookNeed::Spans},
                                                      {"blocks", HookNeed::Blocks},
                                                      {"text", HookNeed::Text},
                                                      {"document", HookNeed::Document}};
    // The result is an optional compared with a plain code, so an unknown name fails as surely as
    // a wrong code.
    for (const auto& [name, code] : needs)
        EXPECT_EQ(need_from_name(JsonValue(name)), code) << name;
    // "spans" and "blocks" are also needs, but each table maps them to its own enum, so a name
    // added to one is not thereby known to the other.
    const std::pair<const char*, HookProvide> provides[] = {
        {"spans", HookProvide::Spans},       {"regions", HookProvide::Regions}, {"tables", HookProvide::Tables},
        {"blocks", HookProvide::Blocks},     {"overlays", HookProvide::Overlays},
        {"entities", HookProvide::Entities}, {"labels", HookProvide::Labels}};
    for (const auto& [name, code] : provides)
        EXPECT_EQ(provide_from_name(JsonValue(name)), code) << name;
    // Names match by exact case.
    EXPECT_EQ(need_from_name(JsonValue("Image")), std::nullopt);
    // "image" is a need only, so as a provide it gives nothing.
    EXPECT_EQ(provide_from_name(JsonValue("image")), std::nullopt);
    // A number is not taken as an enum value, not even 0; this is why the 7 among the needs above
    // is skipped.
    EXPECT_EQ(need_from_name(JsonValue(std::uint64_t{0})), std::nullopt);
}

}  // namespace handshake_test
}  // namespace zarn::app
