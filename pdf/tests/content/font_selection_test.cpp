#include "pdf/src/content/interpreter/font_selection.h"

#include "pdf/src/content/interpreter/font_records.h"
#include "pdf/src/content/interpreter/text_showing.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/content/text_run_support.h"

#include "font/src/font_glyph_names.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace font_selection_test {

using testing::helvetica_font;
using testing::object;
using testing::ref;
using testing::run_record;
using testing::stream;
using testing::TextRun;

constexpr auto FontError = PdfWarningKind::FontError;

std::string bytes_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Objects 1 to 18: Helvetica; two subsets of Frutiger with embedded
// programs (the descriptors 4 and 5 hold "program-one" and "program-two");
// two nameless fonts with those programs; a third font named like the
// first subset; a Type 3 font with one glyph procedure; two composite fonts,
// one with /W widths.
std::vector<testing::Part> font_file() {
    return {
        object(helvetica_font),
        object("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Frutiger /FontDescriptor 4 0 R >>"),
        object("<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Frutiger /FontDescriptor 5 0 R >>"),
        object("<< /Type /FontDescriptor /FontFile2 6 0 R >>"),
        object("<< /Type /FontDescriptor /FontFile2 7 0 R >>"),
        stream("program-one"),
        stream("program-two"),
        object("<< /Type /Font /Subtype /TrueType /FontDescriptor 4 0 R >>"),
        object("<< /Type /Font /Subtype /TrueType /FontDescriptor 5 0 R >>"),
        object("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Frutiger /FontDescriptor 5 0 R >>"),
        object("<< /Type /Font /Subtype /Type1 /BaseFont /Bad /Encoding 99 0 R >>"),
        object("<< /Type /Font /Subtype /Type3 /BaseFont /Dingbat3 /FontMatrix [0.01 0 0 0.01 0 0] "
               "/CharProcs << /a1 13 0 R >> /Encoding << /Differences [65 /a1] >> /Resources 14 0 R "
               "/FirstChar 65 /LastChar 65 /Widths [50] >>"),
        stream("0 0 m 10 10 l S"),
        object("<< >>"),
        object("<< /Type /Font /Subtype /Type0 /BaseFont /CIDA /Encoding /Identity-H /DescendantFonts [16 0 R] >>"),
        object("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CIDA /DW 900 /W [1 [500]] /FontDescriptor 4 0 R >>"),
        object("<< /Type /Font /Subtype /Type0 /BaseFont /CIDB /Encoding /Identity-H /DescendantFonts [18 0 R] >>"),
        object("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CIDB /FontDescriptor 5 0 R >>"),
    };
}

ResourceRefs font_names() {
    return {{"F1", ref(1)},   {"Sub1", ref(2)},  {"Sub2", ref(3)}, {"Anon1", ref(8)},
            {"Anon2", ref(9)}, {"Same", ref(10)}, {"Bad", ref(11)}, {"T3", ref(12)},
            {"CIDA", ref(15)}, {"CIDB", ref(17)}, {"Gone", ref(99)}};
}

std::vector<PdfWarning> font_errors(const testing::RecordingSink& sink) {
    std::vector<PdfWarning> out;
    for (const auto& record : sink.records) {
        if (record.kind == FontError)
            out.push_back(record);
    }
    return out;
}

TEST(SetFont, WarnsOnEverySelectionThatFails) {
    TextRun t(font_file(), font_names());
    for (const char* name : {"F1", "F7", "Bad", "F1", "F7", "Bad"})
        t.select_font(name, 10);
    const std::string bad = "failed to load font /Bad: invalid structure: object 99 not found in xref table\n"
                            "  while resolving /Encoding\n  while loading encoding for simple font";
    EXPECT_EQ(font_errors(t.sink()),
              (std::vector<PdfWarning>{run_record(FontError, "font /F7 not found in page /Resources"),
                                       run_record(FontError, bad),
                                       run_record(FontError, "font /F7 not found in page /Resources"),
                                       run_record(FontError, bad)}));
    // The font that loads is loaded once; the failures are not remembered.
    EXPECT_EQ(testing::loaded_font_infos(t.sink()), 1u);
    EXPECT_EQ(t.run.fonts.loaded.size(), 1u);
    EXPECT_TRUE(t.run.fonts.loaded.contains(ref(1)));
}

// What the strings shown after a failed selection make: nothing for a name
// the page does not have (but an advance by 600-unit glyphs), a replacement
// character named by the resource for a font that failed to load, and the
// text itself for a font whose dictionary is missing.
TEST(SetFont, StringsAfterAFailedSelection) {
    TextRun t(font_file(), font_names());
    t.select_font("F7", 10);
    EXPECT_EQ(t.run.graphics.state.font_ref, std::nullopt);
    show_text(t.run, "ab");
    EXPECT_TRUE(t.run.output.spans.empty());
    EXPECT_DOUBLE_EQ(t.run.text.text_matrix.e, 12);

    t.select_font("Bad", 10);
    EXPECT_EQ(t.run.graphics.state.font_ref, ref(11));
    show_text(t.run, "ab");
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_EQ(t.run.output.spans[0].text, "\xEF\xBF\xBD");
    EXPECT_EQ(*t.run.output.spans[0].font_name, "Bad");
    EXPECT_EQ(t.run.output.spans[0].font_id, nullptr);
    EXPECT_DOUBLE_EQ(t.run.text.text_matrix.e, 24);

    // A font dictionary that is not there at all stands in as Helvetica, so
    // the text still reads.
    t.select_font("Gone", 10);
    EXPECT_EQ(t.run.graphics.state.font_ref, ref(99));
    show_text(t.run, "ab");
    ASSERT_EQ(t.run.output.spans.size(), 2u);
    EXPECT_EQ(t.run.output.spans[1].text, "ab");
}

// The document's cache holds each font once: a second run over the same
// document takes the first run's font, and the loader reports once.
TEST(SetFont, LoadsEachFontOncePerDocument) {
    struct Case {
        const char* name;
        bool shared;
        std::size_t infos;
    };
    const Case cases[] = {{"document cache", true, 1}, {"no document cache", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document_fonts = c.shared ? std::make_shared<LoadedFontCache>() : nullptr;
        TextRun first(font_file(), font_names());
        first.run.fonts.shared = document_fonts;
        first.select_font("F1", 10);
        // The second page of the same document: same resolver, same sink.
        ContentInterpreter second;
        second.environment.resolver = first.run.environment.resolver;
        second.environment.sink = first.run.environment.sink;
        second.resources = first.run.resources;
        second.fonts.shared = document_fonts;
        second.graphics.state.font_name = "F1";
        set_font(second);
        set_font(second);
        EXPECT_EQ(testing::loaded_font_infos(first.sink()), c.infos);
        ASSERT_TRUE(second.fonts.loaded.contains(ref(1)));
        EXPECT_EQ(second.fonts.loaded.at(ref(1)) == first.run.fonts.loaded.at(ref(1)), c.shared);
        if (document_fonts) {
            EXPECT_EQ(document_fonts->value.size(), 1u);
        }
    }
}

// Two pages of one document, each run made as page extraction makes it:
// the font is loaded and reported once, and both pages' spans share its
// name strings.
TEST(SetFont, PagesOfOneDocumentShareTheirFonts) {
    testing::MiniPdf pdf;
    pdf.object(helvetica_font);
    pdf.object("<< /Font << /F1 1 0 R >> >>");
    pdf.xref_table();
    testing::TestResolver file = testing::open_resolver(pdf.bytes());
    auto resources = resolve_dict(file.resolver, ref(2));
    ASSERT_TRUE(resources.ok());
    SharedRunMaps document{std::make_shared<LoadedFontCache>(), std::make_shared<FontNameCache>()};
    std::vector<PdfTextSpan> spans;
    for (std::uint64_t page = 0; page < 2; ++page) {
        ContentInterpreter run = new_content_interpreter(resources.value(), file.resolver, file.sink, page, document);
        interpret_content(run, "BT /F1 12 Tf (Page) Tj ET");
        ASSERT_EQ(run.output.spans.size(), 1u);
        spans.push_back(std::move(run.output.spans[0]));
    }
    EXPECT_EQ(testing::loaded_font_infos(*file.sink), 1u);
    EXPECT_EQ(spans[0].font_name, spans[1].font_name);
    EXPECT_EQ(document.shared_fonts->value.size(), 1u);
}

TEST(SetFont, FailuresAreNotCachedForTheDocument) {
    TextRun t(font_file(), font_names());
    t.run.fonts.shared = std::make_shared<LoadedFontCache>();
    t.select_font("Bad", 10);
    EXPECT_TRUE(t.run.fonts.shared->value.empty());
    EXPECT_TRUE(t.run.fonts.loaded.empty());
}

TEST(InternFontStrings, OneStringUnlessATagIsStripped) {
    auto simple = [](std::optional<std::string> name) {
        font::SimpleFont font;
        font.base_font = std::move(name);
        return font::PdfFont{font};
    };
    struct Case {
        const char* name;
        font::PdfFont font;
        std::string font_name;
        std::string font_id;
    };
    const Case cases[] = {
        {"subset tag", simple("ABCDEF+Frutiger"), "Frutiger", "ABCDEF+Frutiger"},
        {"no tag", simple("Frutiger"), "Frutiger", "Frutiger"},
        // A font without a name is told apart by its object number.
        {"no name", simple(std::nullopt), "unknown", "unknown#4"},
        {"lower-case tag is kept", simple("abcdef+Frutiger"), "abcdef+Frutiger", "abcdef+Frutiger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontNameCache cache;
        FontNameStrings strings = intern_font_strings(cache, ref(4), c.font);
        EXPECT_EQ(*strings.name, c.font_name);
        EXPECT_EQ(*strings.id, c.font_id);
        EXPECT_EQ(strings.name == strings.id, c.font_name == c.font_id);
        // Later calls hand out the same strings, whatever font comes along.
        FontNameStrings again = intern_font_strings(cache, ref(4), simple("Other"));
        EXPECT_EQ(again.name, strings.name);
        EXPECT_EQ(again.id, strings.id);
    }
}

// Holds a registry's lock on this thread and publishes on another one: the
// publication must not wait for the lock.
template <class Registry>
bool publishes_without_locking(const ContentInterpreter& run, Registry& held, FontAssetRegistry& assets,
                               FontResourceRegistry& resources) {
    std::unique_lock lock(held.mutex);
    auto published = std::async(std::launch::async, [&] { publish_font_records(run, assets, resources); });
    bool done = published.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    lock.unlock();
    published.get();
    return done;
}

TEST(PublishFontRecords, RunWithoutFontsLocksNothing) {
    TextRun t(font_file(), font_names());
    FontAssetRegistry assets;
    FontResourceRegistry resources;
    EXPECT_TRUE(publishes_without_locking(t.run, assets, assets, resources));
    EXPECT_TRUE(publishes_without_locking(t.run, resources, assets, resources));
    // Helvetica has no program and is no Type 3 font: nothing to publish.
    t.select_font("F1", 10);
    EXPECT_TRUE(publishes_without_locking(t.run, assets, assets, resources));
    EXPECT_TRUE(assets.value.empty());
    EXPECT_TRUE(resources.value.empty());
}

// Two subsets of one font share the name without tag but keep their own
// ids, and both programs are published under their full names.
TEST(PublishFontRecords, SubsetsOfOneFont) {
    TextRun t(font_file(), font_names());
    t.select_font("Sub1", 10);
    show_text(t.run, "a");
    t.select_font("Sub2", 10);
    show_text(t.run, "a");
    ASSERT_EQ(t.run.output.spans.size(), 2u);
    EXPECT_EQ(*t.run.output.spans[0].font_name, "Frutiger");
    EXPECT_EQ(*t.run.output.spans[1].font_name, "Frutiger");
    EXPECT_EQ(*t.run.output.spans[0].font_id, "ABCDEF+Frutiger");
    EXPECT_EQ(*t.run.output.spans[1].font_id, "GHIJKL+Frutiger");

    FontAssetRegistry assets;
    FontResourceRegistry resources;
    publish_font_records(t.run, assets, resources);
    ASSERT_EQ(assets.value.size(), 2u);
    EXPECT_EQ(bytes_text(*assets.value.at("ABCDEF+Frutiger").program), "program-one");
    EXPECT_EQ(bytes_text(*assets.value.at("GHIJKL+Frutiger").program), "program-two");
    EXPECT_EQ(assets.value.at("ABCDEF+Frutiger").program_kind, font::ProgramKind::FontFile2);
}

// Fonts of one name reach the registry in reference order, whatever the
// order they were selected in; later runs do not replace the first record.
// Fonts without a name are kept apart under their object numbers.
TEST(PublishFontRecords, FirstNameWins) {
    struct Case {
        const char* name;
        std::vector<std::string> selections;
        std::vector<std::string> later_run;
        std::map<std::string, std::string> programs;  // registry key: program
    };
    const Case cases[] = {
        {"same base font, lower reference first", {"Same", "Sub1"}, {}, {{"ABCDEF+Frutiger", "program-one"}}},
        {"nameless fonts stay apart",
         {"Anon2", "Anon1"},
         {},
         {{"unknown#8", "program-one"}, {"unknown#9", "program-two"}}},
        {"a later run adds another nameless font",
         {"Anon2"},
         {"Anon1"},
         {{"unknown#8", "program-one"}, {"unknown#9", "program-two"}}},
        {"a later run keeps the first record", {"Anon2"}, {"Anon2"}, {{"unknown#9", "program-two"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontAssetRegistry assets;
        FontResourceRegistry resources;
        TextRun t(font_file(), font_names());
        for (const std::string& name : c.selections)
            t.select_font(name, 10);
        publish_font_records(t.run, assets, resources);
        TextRun later(font_file(), font_names());
        for (const std::string& name : c.later_run)
            later.select_font(name, 10);
        publish_font_records(later.run, assets, resources);
        std::map<std::string, std::string> programs;
        for (const auto& [key, asset] : assets.value)
            programs.emplace(key, bytes_text(*asset.program));
        EXPECT_EQ(programs, c.programs);
    }
}

TEST(PublishFontRecords, NamelessFontStrings) {
    TextRun t(font_file(), font_names());
    t.select_font("Anon1", 10);
    show_text(t.run, "a");
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_EQ(*t.run.output.spans[0].font_name, "unknown");
    EXPECT_EQ(*t.run.output.spans[0].font_id, "unknown#8");
}

TEST(CollectFontDecoders, RecordsOfFontsWithPrograms) {
    TextRun t(font_file(), font_names());
    for (const char* name : {"CIDB", "T3", "F1", "CIDA", "Sub1"})
        t.select_font(name, 10);
    std::vector<PdfFontAsset> assets = collect_font_decoders(t.run);
    // By reference: 2 (Sub1), 15 (CIDA), 17 (CIDB); Helvetica and the Type 3
    // font carry no program.
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0].name, "ABCDEF+Frutiger");
    EXPECT_EQ(assets[0].code_glyph_names, font::simple_font_glyph_names(t.run.fonts.loaded.at(ref(2))->font));
    EXPECT_TRUE(assets[0].code_glyph_names.has_value());
    EXPECT_EQ(assets[0].cid_widths, std::nullopt);
    EXPECT_EQ(assets[1].name, "CIDA");
    EXPECT_EQ(bytes_text(*assets[1].program), "program-one");
    EXPECT_EQ(assets[1].code_glyph_names, std::nullopt);
    EXPECT_EQ(assets[1].cid_widths, (font::CidWidths{900, {{1, 500}}}));
    EXPECT_EQ(assets[2].name, "CIDB");
    EXPECT_EQ(bytes_text(*assets[2].program), "program-two");
    EXPECT_EQ(assets[2].cid_widths, std::nullopt);  // no /W: nothing beyond the default
}

TEST(CollectFontResources, Type3Fonts) {
    TextRun t(font_file(), font_names());
    t.select_font("F1", 10);
    t.select_font("T3", 10);
    // A Type 3 font the run holds without its procedures.
    font::Type3Font bare;
    bare.glyph_names = {{66, "b"}};
    t.run.fonts.loaded.emplace(ref(40), std::make_shared<const LoadedFont>(LoadedFont{font::PdfFont{bare}, {}, {}}));

    std::vector<Type3FontResources> records = collect_font_resources(t.run);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Dingbat3");
    EXPECT_EQ(records[0].char_procs, (std::map<std::string, ObjRef>{{"a1", ref(13)}}));
    EXPECT_EQ(records[0].resources, ref(14));
    EXPECT_EQ(records[0].code_glyph_names, (std::map<std::uint8_t, std::string>{{65, "a1"}}));
    EXPECT_EQ(records[0].font_matrix, (core::Transform{0.01, 0, 0, 0.01, 0, 0}));
    EXPECT_EQ(records[1].name, "unknown#40");
    EXPECT_TRUE(records[1].char_procs.empty());
    EXPECT_EQ(records[1].resources, std::nullopt);
    EXPECT_EQ(records[1].code_glyph_names, (std::map<std::uint8_t, std::string>{{66, "b"}}));

    FontAssetRegistry assets;
    FontResourceRegistry resources;
    publish_font_records(t.run, assets, resources);
    EXPECT_TRUE(assets.value.empty());
    EXPECT_EQ(resources.value.size(), 2u);
    EXPECT_TRUE(resources.value.contains("Dingbat3"));
}

}  // namespace font_selection_test
}  // namespace zarn::pdf
