// The JSON reference, docs/json.md, names every key that the JSON and JSON
// Lines writers emit, and no key that they never emit.
//
// How the reference names a key: in a Markdown table whose header row starts
// with "| Key |", the first cell of every row holds one or more keys, each
// written `"name"` (the quoted name in backticks). Keys that appear anywhere
// else (prose, other tables, examples) do not count.
//
// The document written here reaches every writer function and every variant
// of every record, so that each key a writer can emit shows up in the output.
// Member names that are data rather than names (node identifiers, property
// names, footnote labels, bookmark names) are not keys; the records under
// them are still checked.
#include "app/src/output/json_document.h"
#include "app/src/output/jsonl_writer.h"

#include "app/tests/output/full_document.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::app {
namespace json_reference_test {

// The objects whose member names are data: metadata properties, footnote
// labels and bookmark names, and the node identifiers of the rest.
constexpr std::string_view maps_keyed_by_data[] = {
    "properties", "footnotes",    "bookmarks",    "captions",     "component_refs", "page_assignments",
    "geometry",   "text_styling", "block_layout", "column_specs", "layout_info",
};

bool is_keyed_by_data(std::string_view key) {
    return std::find(std::begin(maps_keyed_by_data), std::end(maps_keyed_by_data), key) != std::end(maps_keyed_by_data);
}

// Each key, with the path where it was first seen (".presentation.shapes[].kind").
using KeyPaths = std::map<std::string, std::string>;

void collect_keys(const nlohmann::json& value, const std::string& path, bool keyed_by_data, KeyPaths& keys) {
    if (value.is_array()) {
        for (const nlohmann::json& element : value)
            collect_keys(element, path + "[]", false, keys);
        return;
    }
    if (!value.is_object())
        return;
    for (const auto& [key, member] : value.items()) {
        if (keyed_by_data) {
            collect_keys(member, path + ".*", false, keys);
            continue;
        }
        keys.emplace(key, path + "." + key);
        collect_keys(member, path + "." + key, is_keyed_by_data(key), keys);
    }
}

// The full document and its full presentation layer, with what those leave
// out to keep their golden files in a fixed order (one entry per text-keyed
// map): a raw span drawn in a synthetic fallback font, and a bookmark whose
// place is known only in the source.
core::Document every_record_document() {
    core::Document document = testing::full_document();
    core::Presentation& presentation = core::presentation_mut(document);
    presentation = testing::full_presentation();
    core::RawSpan span;
    span.font_resolution = core::SharedValue(core::FontResolution{
        core::SyntheticFallbackFont{"Palatino-Roman", "serif", core::FallbackReason{core::NotEmbedded{}}}});
    presentation.raw_spans.push_back(std::move(span));
    core::relationships_mut(document).bookmarks.emplace("end", core::Anchor{core::PositionalAnchor{}});
    return document;
}

std::string document_json(const core::Document& document, JsonStyle style) {
    std::string text;
    StringSink sink(text);
    JsonDocumentOptions options;
    options.style = style;
    options.include_presentation = true;
    options.include_raw_spans = true;
    options.source = "input.pdf";
    EXPECT_TRUE(write_document_json(document, sink, options).ok());
    return text;
}

std::string document_jsonl(const core::Document& document) {
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_jsonl(document, "PDF", sink, &document.presentation->page_assignments, 2, "input.pdf").ok());
    return text;
}

// Every key of the document's JSON (with presentation and raw spans) and of
// its JSON Lines records, and of the records a failed input leaves in both.
KeyPaths emitted_keys() {
    const core::Document document = every_record_document();
    KeyPaths keys;
    collect_keys(nlohmann::json::parse(document_json(document, JsonStyle::Compact)), "", false, keys);
    collect_keys(nlohmann::json::parse(json_error_record("missing.pdf", "E_FILE_NOT_FOUND", "gone")), "(error)",
                 false, keys);
    const std::string lines =
        document_jsonl(document) + jsonl_error_record("missing.pdf", "E_FILE_NOT_FOUND", "gone");
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        collect_keys(nlohmann::json::parse(lines.substr(start, end - start)), "(jsonl)", false, keys);
        start = end + 1;
    }
    return keys;
}

std::string read_reference() {
    const std::string path = std::string(ZARN_SOURCE_DIR) + "/docs/json.md";
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    std::string text(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{});
    // The chunk records and the command reports come after the document and
    // have writers of their own, checked against the page elsewhere.
    const std::size_t others = text.find("\n## Chunk records");
    EXPECT_NE(others, std::string::npos) << "docs/json.md has no chunk records section";
    return others == std::string::npos ? text : text.substr(0, others);
}

// Every `"name"` in the first cell of the rows of the tables headed "| Key |".
std::set<std::string> documented_keys(std::string_view reference) {
    std::set<std::string> keys;
    bool in_key_table = false;
    std::size_t start = 0;
    while (start < reference.size()) {
        std::size_t end = reference.find('\n', start);
        if (end == std::string_view::npos)
            end = reference.size();
        const std::string_view line = reference.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with('|')) {
            in_key_table = false;
            continue;
        }
        if (line.starts_with("| Key |")) {
            in_key_table = true;
            continue;
        }
        if (!in_key_table || line.starts_with("|---"))
            continue;
        const std::string_view cell = line.substr(1, line.find('|', 1) - 1);
        for (std::size_t open = cell.find("`\""); open != std::string_view::npos; open = cell.find("`\"", open)) {
            const std::size_t close = cell.find("\"`", open + 2);
            if (close == std::string_view::npos)
                break;
            keys.emplace(cell.substr(open + 2, close - open - 2));
            open = close + 2;
        }
    }
    return keys;
}

TEST(JsonReference, ReadsKeysFromTheFirstCellOfKeyTablesOnly) {
    const std::string_view reference =
        "Prose naming `\"prose\"`.\n"
        "\n"
        "| Key | Type | Meaning |\n"
        "|---|---|---|\n"
        "| `\"one\"` | string | names `\"not_a_key\"` |\n"
        "| `\"two\"`, `\"three\"` | number | two keys in one cell |\n"
        "\n"
        "| `\"type\"` | further keys |\n"
        "|---|---|\n"
        "| `\"other\"` | a table not headed Key |\n";
    EXPECT_EQ(documented_keys(reference), (std::set<std::string>{"one", "three", "two"}));
}

TEST(JsonReference, CollectsNamesButNotTheDataKeysOfMaps) {
    const auto value = nlohmann::json::parse(
        R"({"version":1,"geometry":{"12":{"x_min":0.0}},"footnotes":{"fn:1":{"label":"fn:1"}},)"
        R"("list":[{"inner":{"deep":true}}]})");
    KeyPaths keys;
    collect_keys(value, "", false, keys);
    const KeyPaths expected = {
        {"deep", ".list[].inner.deep"}, {"footnotes", ".footnotes"}, {"geometry", ".geometry"},
        {"inner", ".list[].inner"},     {"label", ".footnotes.*.label"}, {"list", ".list"},
        {"version", ".version"},        {"x_min", ".geometry.*.x_min"},
    };
    EXPECT_EQ(keys, expected);
}

TEST(JsonReference, NamesEveryKeyTheWritersEmit) {
    const std::set<std::string> documented = documented_keys(read_reference());
    for (const auto& [key, path] : emitted_keys()) {
        if (!documented.contains(key))
            ADD_FAILURE() << "key \"" << key << "\" (first at " << path
                          << ") is in no Key table of docs/json.md; if its object is keyed by data, list "
                             "the object in maps_keyed_by_data";
    }
}

TEST(JsonReference, NamesNoKeyTheWritersNeverEmit) {
    const KeyPaths emitted = emitted_keys();
    for (const std::string& key : documented_keys(read_reference())) {
        if (!emitted.contains(key))
            ADD_FAILURE() << "docs/json.md names \"" << key
                          << "\", which no writer emitted for a document holding every record kind";
    }
}

// The reference promises the same keys and values in both forms; the pretty
// form has writers of its own (byte arrays) that must not drift.
TEST(JsonReference, PrettyFormHoldsTheSameValuesAsTheCompactForm) {
    const core::Document document = every_record_document();
    EXPECT_EQ(nlohmann::json::parse(document_json(document, JsonStyle::Pretty)),
              nlohmann::json::parse(document_json(document, JsonStyle::Compact)));
}

}  // namespace json_reference_test
}  // namespace zarn::app
