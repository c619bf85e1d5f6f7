/*
 * Checks how a hook's JSON answers become flat string entries in the document's metadata:
 * hook.label.<key>, hook.overlay.<name>.<key> and hook.entities.page.<number>. The table tests
 * parse an answer, run one store function with standard error captured, and compare both the
 * message and the resulting entries. The later tests start from a map filled up to or just below
 * 10,000 entries, or send more labels than that, to see where storing stops.
 */
#include "app/src/hooks/properties.h"

#include "app/tests/hooks/hook_documents.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zarn::app {
namespace properties_test {

using testing::document_of;
using testing::json;

using Properties = std::map<std::string, std::string>;

// The copy into a std::map gives a fixed key order, so comparisons and failure output do not
// depend on the document's own container.
Properties sorted(const core::Document& document) {
    return Properties(document.metadata.properties.begin(), document.metadata.properties.end());
}

// The result refers into the argument. Callers pass a temporary from json(), which lives until the
// end of the full expression, so the reference must be used there and not kept in a variable.
const JsonObject& object(const JsonValue& value) { return std::get<JsonObject>(value.value); }

// Fills the map up to `count` entries with keys that no hook writes.
void fill(core::Document& document, std::size_t count) {
    // Counting starts at the present size, so entries already there count: with one entry and a
    // count of 10,000, source.1 to source.9999 are added.
    for (std::size_t i = document.metadata.properties.size(); i < count; ++i)
        document.metadata.properties["source." + std::to_string(i)] = "x";
}

std::string repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The stored entries are the whole map expected afterwards, and the message is all of standard
// error; an empty message means the store must stay silent.
struct StoreCase {
    const char* name;
    std::string answer;
    Properties stored;
    std::string message;
};

TEST(HookProperties, Labels) {
    const std::string longest(256, 'k');
    const std::string too_long(257, 'k');
    // Strings are stored without quotes, other values as compact JSON with sorted keys. A refused
    // key does not stop the ones after it. Messages show at most 50 bytes of a key: in the last
    // row 'a' and 24 letters make 49 bytes, the 25th letter would need byte 51, so it is left out
    // whole.
    const StoreCase cases[] = {
        {"string text and compact JSON", R"({"lang":"de","score":0.9,"tree":{"b":1,"a":[true,null]}})",
         {{"hook.label.lang", "de"}, {"hook.label.score", "0.9"}, {"hook.label.tree", R"({"a":[true,null],"b":1})"}},
         ""},
        {"every allowed byte", R"({"Az-09._z":"v"})", {{"hook.label.Az-09._z", "v"}}, ""},
        {"256 bytes", "{\"" + longest + "\":1}", {{"hook.label." + longest, "1"}}, ""},
        {"257 bytes", "{\"" + too_long + "\":1}", {},
         "hook: invalid label key " + std::string(50, 'k') + ", skipping\n"},
        {"empty key", R"({"":1})", {}, "hook: invalid label key , skipping\n"},
        {"space and slash", R"({"a b":1,"a/b":2,"ok":3})", {{"hook.label.ok", "3"}},
         "hook: invalid label key a b, skipping\nhook: invalid label key a/b, skipping\n"},
        {"a line feed stays in its line", "{\"a\\nb\":1}", {}, "hook: invalid label key a?b, skipping\n"},
        // 'a' and 30 two-byte letters: the cut at byte 50 falls inside one.
        {"cut inside a character", "{\"a" + repeat("\xC3\xA9", 30) + "\":1}", {},
         "hook: invalid label key a" + repeat("\xC3\xA9", 24) + ", skipping\n"},
    };
    for (const StoreCase& c : cases) {
        core::Document document = document_of({});
        ::testing::internal::CaptureStderr();
        store_hook_labels(document, object(json(c.answer)));
        // Only one capture can be active at a time, so this row's must end before the next one
        // begins.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.name;
        EXPECT_EQ(sorted(document), c.stored) << c.name;
    }
}

TEST(HookProperties, Overlays) {
    // A bad overlay name is reported, while a bad key inside an overlay is dropped without a word.
    // An overlay that is empty or no object leaves neither entry nor message.
    const StoreCase cases[] = {
        {"valid keys stored, invalid ones dropped silently", R"({"ner":{"count":3,"a key":1}})",
         {{"hook.overlay.ner.count", "3"}}, ""},
        {"invalid overlay name", R"({"a/b":{"k":1},"ok":{"k":"v"}})", {{"hook.overlay.ok.k", "v"}},
         "hook: invalid overlay name a/b, skipping\n"},
        {"values that are not objects", R"({"a":[1],"b":{},"c":"text","d":null})", {}, ""},
    };
    for (const StoreCase& c : cases) {
        core::Document document = document_of({});
        ::testing::internal::CaptureStderr();
        store_hook_overlays(document, object(json(c.answer)));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.name;
        EXPECT_EQ(sorted(document), c.stored) << c.name;
    }
}

TEST(HookProperties, EntitiesPerPageReplaceEarlierOnes) {
    core::Document document = document_of({});
    // An empty list is stored as "[]" and not left out. The next call for page 2 replaces it,
    // while page 3 gets a key of its own.
    store_hook_entities(document, {}, 2);
    EXPECT_EQ(sorted(document), (Properties{{"hook.entities.page.2", "[]"}}));
    store_hook_entities(document, std::get<JsonArray>(json(R"([{"t":"PER","b":"x"},1])").value), 2);
    store_hook_entities(document, {JsonValue("x")}, 3);
    EXPECT_EQ(sorted(document), (Properties{{"hook.entities.page.2", R"([{"b":"x","t":"PER"},1])"},
                                            {"hook.entities.page.3", R"(["x"])"}}));
}

TEST(HookProperties, TheCapStopsEveryStore) {
    const std::string limit = "hook: metadata property limit (10000) reached, skipping remaining\n";
    struct Case {
        const char* name;
        std::size_t before;
        void (*store)(core::Document&);
        Properties hook_keys;
        std::string message;
    };
    // With 9,999 entries there is room for one. Keys are taken in byte order, not in the order
    // written: label a is stored although c comes first, and overlay x gets its k before l hits
    // the limit, so y adds nothing. The limit is reported once. In the last row the bad key " " is
    // judged before the limit stops the store at a.
    const Case cases[] = {
        {"labels: the first key in byte order still fits", 9'999,
         [](core::Document& d) { store_hook_labels(d, object(json(R"({"c":3,"a":1,"b":2})"))); },
         {{"hook.label.a", "1"}}, limit},
        {"overlays stop across overlay names", 9'999,
         [](core::Document& d) { store_hook_overlays(d, object(json(R"({"y":{"k":1},"x":{"k":2,"l":3}})"))); },
         {{"hook.overlay.x.k", "2"}}, limit},
        {"entities", 10'000, [](core::Document& d) { store_hook_entities(d, {}, 4); }, {},
         "zarn: hook entity limit reached (10000), skipping page 4 entities\n"},
        {"an invalid key is still reported past the cap", 10'000,
         [](core::Document& d) { store_hook_labels(d, object(json(R"({" ":1,"a":2})"))); }, {},
         "hook: invalid label key  , skipping\n" + limit},
    };
    for (const Case& c : cases) {
        core::Document document = document_of({});
        fill(document, c.before);
        ::testing::internal::CaptureStderr();
        c.store(document);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.name;
        Properties hook_keys;
        // The filler entries are left out of the comparison, which would otherwise need thousands
        // of expected keys.
        for (const auto& [key, value] : sorted(document))
            if (key.rfind("hook.", 0) == 0)
                hook_keys.emplace(key, value);
        EXPECT_EQ(hook_keys, c.hook_keys) << c.name;
    }
}

TEST(HookProperties, AFullMapRefusesEvenAReplacement) {
    core::Document document = document_of({});
    document.metadata.properties["hook.label.a"] = "old";
    fill(document, 10'000);
    ::testing::internal::CaptureStderr();
    // The map holds exactly 10,000 entries, the old label among them. The limit applies although a
    // replacement would not make the map larger, so the old value stays.
    store_hook_labels(document, object(json(R"({"a":"new"})")));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(document.metadata.properties["hook.label.a"], "old");
}

TEST(HookProperties, TwentyThousandLabelsStopAtTheCap) {
    std::string answer = "{";
    for (int i = 0; i < 20'000; ++i)
        answer += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    answer += "}";
    core::Document document = document_of({});
    ::testing::internal::CaptureStderr();
    store_hook_labels(document, object(json(answer)));
    // One message covers the 10,000 labels that are left out. The size check below ties the number
    // in this text to max_hook_properties.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "hook: metadata property limit (10000) reached, skipping remaining\n");
    EXPECT_EQ(document.metadata.properties.size(), max_hook_properties);
}

}  // namespace properties_test
}  // namespace zarn::app
