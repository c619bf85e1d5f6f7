/*
 * Checks how a page's /Resources dictionary becomes the tables a content interpreter looks names
 * up in, and how a component count is later found for a named colour space. Each test parses a
 * dictionary from text, opens a resolver on a small in-memory file, and passes both to
 * load_resource_category or new_content_interpreter. The resulting tables are compared whole, and
 * where a recording sink is passed, its messages are compared in order, so an extra report fails a
 * test as surely as a lost one. Look-ups need a built interpreter, since they read its tables and
 * may go back to the resolver.
 */
#include "pdf/src/content/new_content_interpreter.h"

#include "pdf/src/content/named_color_space.h"
#include "pdf/tests/resolve/resolver_test_support.h"
#include "pdf/tests/support/dictionary_text.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace resource_tables_test {

using testing::dictionary_from_text;
using testing::MiniPdf;
using testing::open_resolver;
using testing::RecordingSink;

// The catalog takes object 1, so the first string here is object 2, the second object 3, and so
// on; the references in the tests rely on this.
std::string file_with(const std::vector<std::string>& objects) { return testing::file_after_bare_catalog(objects); }

// /Length counts only the data, not the newline before endstream; empty data therefore gives
// /Length 0. The extra entries are spliced into the same dictionary.
std::string stream_object(std::string_view data, std::string_view dict_extra) {
    return "<< /Length " + std::to_string(data.size()) + " " + std::string(dict_extra) + " >>\nstream\n" +
           std::string(data) + "\nendstream";
}

// The messages of the sink's records, each checked to be an InvalidState
// info without page or offset: resource tables belong to no page.
std::vector<std::string> info_messages(const RecordingSink& sink) {
    std::vector<std::string> out;
    for (const auto& record : sink.records) {
        // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
        // value, and this way the full list still reaches the caller's comparison.
        EXPECT_EQ(record.level, core::WarningLevel::Info) << record.message;
        EXPECT_EQ(record.kind, PdfWarningKind::InvalidState) << record.message;
        EXPECT_EQ(record.page_index, std::nullopt) << record.message;
        EXPECT_EQ(record.offset, std::nullopt) << record.message;
        out.push_back(record.message);
    }
    return out;
}

// The resolver forgets every object: what resolves after this was not
// resolved from the file.
void forget_objects(PdfResolver& resolver) {
    // Both steps are needed: with the cache left alone, objects already read could still be
    // served, and with the xref left alone they could be read again.
    resolver.xref = XrefMap{};
    clear_object_cache(resolver);
}

TEST(LoadResourceCategory, OnlyIndirectEntriesAreUsableByName) {
    for (std::string_view category : {"Font", "XObject", "ExtGState", "Properties", "ColorSpace"}) {
        SCOPED_TRACE(category);
        // The file holds neither object 2 nor object 3, yet A and D must end up in the table:
        // references are stored as written, without being resolved.
        auto [resolver, ignored] = open_resolver(file_with({}));
        RecordingSink sink;
        // A string_view cannot be joined to string literals with +, hence the copy.
        const std::string cat(category);
        auto resources =
            dictionary_from_text("<< /" + cat + " << /A 2 0 R /B << /Type /Font >> /C 5 /D 3 1 R /E /DeviceRGB >> >>");
        ResourceRefs table = load_resource_category(resources, category, resolver, sink);
        // The generation number is kept along with the object number: /D 3 1 R becomes ObjRef{3,
        // 1}.
        EXPECT_EQ(table, (ResourceRefs{{"A", ObjRef{2, 0}}, {"D", ObjRef{3, 1}}}));
        // Direct colour spaces are used as written, so they are not reported.
        std::vector<std::string> expected;
        // B, C and E are each reported by name and type, and one bad entry does not stop the ones
        // after it from being read.
        if (category != "ColorSpace") {
            expected = {"/Resources /" + cat + " /B is a direct dictionary (expected indirect reference), skipping",
                        "/Resources /" + cat + " /C is a direct integer (expected indirect reference), skipping",
                        "/Resources /" + cat + " /E is a direct name (expected indirect reference), skipping"};
        }
        EXPECT_EQ(info_messages(sink), expected);
    }
}

TEST(LoadResourceCategory, CategoryThatDoesNotResolveToADictionaryGivesAnEmptyTable) {
    struct Case {
        std::string_view value;
        std::string_view error;  // empty: no report
    };
    // An array is not searched for a dictionary: [2 0 R] fails even though object 2 is one. 3 0 R
    // does resolve, but to the integer 7. For object 9 the resolver's own error is carried into
    // the message, with its second line of context.
    const Case cases[] = {
        {"/Name", "invalid structure: expected dictionary for key /XObject, got name"},
        {"[2 0 R]", "invalid structure: expected dictionary for key /XObject, got array"},
        {"9 0 R",
         "invalid structure: object 9 not found in xref table\n  while resolving /XObject reference"},
        {"3 0 R", "invalid structure: expected dictionary for key /XObject, got integer"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto [resolver, ignored] = open_resolver(file_with({"<< /Im0 4 0 R >>", "7"}));
        RecordingSink sink;
        // The empty value leaves the key out altogether, which is the one case that must stay
        // silent: a page need not have every category.
        std::string resources = c.value.empty() ? "<< >>" : "<< /XObject " + std::string(c.value) + " >>";
        ResourceRefs table = load_resource_category(dictionary_from_text(resources), "XObject", resolver, sink);
        EXPECT_TRUE(table.empty());
        std::vector<std::string> expected;
        if (!c.error.empty())
            expected.push_back("failed to resolve /Resources /XObject: " + std::string(c.error));
        EXPECT_EQ(info_messages(sink), expected);
    }
}

TEST(LoadResourceCategory, CategoryMayBeAReferenceToADictionaryOrStream) {
    // Object 2 is a plain dictionary and object 3 a stream with an extra /F2 entry. Their targets,
    // 12 and 13, are not in the file and need not be.
    auto [resolver, ignored] = open_resolver(file_with({"<< /F1 12 0 R >>", stream_object("", "/F2 13 0 R")}));
    RecordingSink sink;
    auto resources = dictionary_from_text("<< /Font 2 0 R /XObject 3 0 R >>");
    EXPECT_EQ(load_resource_category(resources, "Font", resolver, sink), (ResourceRefs{{"F1", ObjRef{12, 0}}}));
    // A stream's dictionary stands for the category; its /Length is direct.
    EXPECT_EQ(load_resource_category(resources, "XObject", resolver, sink), (ResourceRefs{{"F2", ObjRef{13, 0}}}));
    // The sink is shared by both loads, so this also shows that the /Font load reported nothing.
    EXPECT_EQ(info_messages(sink),
              std::vector<std::string>{
                  "/Resources /XObject /Length is a direct integer (expected indirect reference), skipping"});
}

TEST(LoadResourceCategory, NamesBecomeUtf8WithInvalidBytesReplaced) {
    auto [resolver, ignored] = open_resolver(file_with({}));
    RecordingSink sink;
    // #FE and #FF both become U+FFFD: the later entry wins.
    auto resources = dictionary_from_text("<< /Font << /F#C3#A9 2 0 R /#FE 3 0 R /#FF 4 0 R /G#FF 5 >> >>");
    // The bytes C3 A9 are valid UTF-8 and pass through unchanged. FE and FF cannot occur in UTF-8,
    // so two different PDF names collapse into one key, and 4 0 R replaces 3 0 R without a report.
    ResourceRefs table = load_resource_category(resources, "Font", resolver, sink);
    EXPECT_EQ(table, (ResourceRefs{{"F\xC3\xA9", ObjRef{2, 0}}, {"\xEF\xBF\xBD", ObjRef{4, 0}}}));
    // The message carries the converted name too, so it is valid UTF-8 even when the file's name
    // is not.
    EXPECT_EQ(info_messages(sink),
              std::vector<std::string>{
                  "/Resources /Font /G\xEF\xBF\xBD is a direct integer (expected indirect reference), skipping"});
}

// A page's resources with an entry of each kind; object numbers:
// 2 ICC profile (N 3), 3 /DeviceCMYK, 4 [/Pattern /DeviceRGB], 5 a shading.
struct PageResources {
    // Only objects 2 to 5 exist after the catalog. References to 20 to 24 and 99 lead nowhere, so
    // a table that holds one of them was built without resolving it.
    std::string file = file_with({stream_object("", "/N 3"), "/DeviceCMYK", "[/Pattern /DeviceRGB]",
                                  "<< /ShadingType 2 >>"});
    // The first four categories each mix a reference, a usable direct dictionary where one is
    // accepted, and a value to be skipped. /Properties is written first here but reported last,
    // which is what shows that the reading order is fixed.
    PdfDictionary resources = dictionary_from_text(
        "<< /Properties << /MC0 20 0 R /MC1 << /MCID 1 >> /MC2 /Name >>"
        " /ExtGState << /GS0 21 0 R /GS1 << /LW 2 >> /GS2 5 >>"
        " /XObject << /Im0 22 0 R /Im1 [1] >>"
        " /Font << /F1 23 0 R /F2 << /Type /Font >> /F3 (x) >>"
        " /ColorSpace << /CS0 [/ICCBased 2 0 R] /CS1 3 0 R /CS2 /DeviceRGB /P0 /Pattern"
        " /P1 [/Pattern /DeviceRGB] /P2 4 0 R /Idx [/Indexed /DeviceRGB 1 <000000FFFFFF>]"
        " /Sep [/Separation /All /DeviceCMYK 24 0 R] /DN [/DeviceN [/C] /DeviceCMYK 24 0 R] /Bad 99 0 R >>"
        " /Shading << /Sh0 << /ShadingType 2 /Extend [true false] >> /Sh1 5 0 R /Sh2 /Name >> >>");
};

TEST(NewContentInterpreter, BuildsEveryTableInOrder) {
    PageResources page;
    auto [resolver, ignored] = open_resolver(page.file);
    auto sink = std::make_shared<RecordingSink>();
    // The interpreter accepts more than load_resource_category does: direct dictionaries under
    // /Font, /ExtGState and /Properties are kept instead of reported. F2 gets the key ObjRef{0,
    // 1}, which no ordinary object can have, because PDF reserves object number 0.
    ContentInterpreter run = new_content_interpreter(page.resources, resolver, sink, 3);

    EXPECT_EQ(run.environment.page_index, 3u);
    // The run holds the resolver's address, not a copy, so the resolver must outlive the run.
    EXPECT_EQ(run.environment.resolver, &resolver);
    EXPECT_EQ(run.environment.sink, sink);
    const ResourceTables& tables = run.resources;
    // A font written in place takes the first key of the run's registry.
    EXPECT_EQ(tables.named.fonts, (ResourceRefs{{"F1", ObjRef{23, 0}}, {"F2", ObjRef{0, 1}}}));
    EXPECT_EQ(tables.named.xobjects, (ResourceRefs{{"Im0", ObjRef{22, 0}}}));
    EXPECT_EQ(tables.named.ext_gstates, (ResourceRefs{{"GS0", ObjRef{21, 0}}}));
    // Direct dictionaries go into a table of their own, so a name is found either as a reference
    // or as a dictionary, not both.
    EXPECT_EQ(tables.named.direct_ext_gstates, (ResourceDictionaries{{"GS1", dictionary_from_text("<< /LW 2 >>")}}));
    EXPECT_EQ(tables.named.properties, (ResourceRefs{{"MC0", ObjRef{20, 0}}}));
    EXPECT_EQ(tables.named.direct_properties,
              (ResourceDictionaries{{"MC1", dictionary_from_text("<< /MCID 1 >>")}}));
    // Bad is kept although object 99 does not exist; the failure only shows when the name is
    // looked up.
    EXPECT_EQ(tables.color_spaces.references,
              (ResourceRefs{{"CS1", ObjRef{3, 0}}, {"P2", ObjRef{4, 0}}, {"Bad", ObjRef{99, 0}}}));
    // CS0 gets its 3 from /N of object 2, so a reference inside a direct space is followed while
    // building. Idx, Sep and DN get no count and no report.
    EXPECT_EQ(tables.direct_color_space_components,
              (std::unordered_map<std::string, std::uint8_t>{{"CS0", 3}, {"CS2", 3}}));
    // Indirect pattern spaces are left to cs, which resolves them.
    EXPECT_EQ(tables.color_spaces.direct_patterns, (std::unordered_set<std::string>{"P0", "P1"}));
    // Fatal, because at() below would throw on an absent key.
    ASSERT_EQ(tables.shading_resources.size(), 3u);
    // Copies of the entries as written: the reference is not resolved.
    EXPECT_EQ(tables.shading_resources.at("Sh0"),
              PdfObject(dictionary_from_text("<< /ShadingType 2 /Extend [true false] >>")));
    EXPECT_EQ(tables.shading_resources.at("Sh1"), PdfObject(ObjRef{5, 0}));
    // Shading entries are not filtered by type: even a name is copied in, without a report.
    EXPECT_EQ(tables.shading_resources.at("Sh2"), PdfObject(PdfName{"Name"}));

    // The categories are read in a fixed order, whatever the file's.
    EXPECT_EQ(info_messages(*sink),
              (std::vector<std::string>{
                  "/Resources /Font /F3 is a direct string (expected indirect reference), skipping",
                  "/Resources /XObject /Im1 is a direct array (expected indirect reference), skipping",
                  "/Resources /ExtGState /GS2 is a direct integer (expected indirect reference), skipping",
                  "/Resources /Properties /MC2 is a direct name (expected indirect reference), skipping",
              }));
}

TEST(NewContentInterpreter, OtherFieldsTakeTheirInitialValues) {
    auto [resolver, ignored] = open_resolver(file_with({}));
    // An empty dictionary with no sink and no page index is accepted input, and the font maps
    // argument can be left out.
    ContentInterpreter run = new_content_interpreter(PdfDictionary{}, resolver, nullptr, std::nullopt);
    EXPECT_EQ(run.environment.page_index, std::nullopt);
    ASSERT_NE(run.environment.sink, nullptr);  // a null sink drops the run's reports
    EXPECT_TRUE(run.resources.named.fonts.empty());
    EXPECT_TRUE(run.resources.shading_resources.empty());
    EXPECT_EQ(run.graphics.state.fill_components, 3);
    EXPECT_EQ(run.graphics.state.ctm, core::identity_transform);
    EXPECT_TRUE(run.graphics.saved_states.empty());
    EXPECT_TRUE(run.operands.empty());
    EXPECT_EQ(run.marked.depth, 0u);
    EXPECT_EQ(run.output.z_counter, 0u);
    EXPECT_FALSE(run.collect.paths);
    EXPECT_FALSE(run.collect.paint);
    EXPECT_TRUE(run.collect.images);
    // The two font maps differ when none is given: the shared font cache stays null, while the run
    // gets a name cache of its own.
    EXPECT_EQ(run.fonts.shared, nullptr);
    EXPECT_NE(run.fonts.name_cache, nullptr);
}

TEST(NewContentInterpreter, SharesTheDocumentMapsItIsGiven) {
    auto [resolver, ignored] = open_resolver(file_with({}));
    auto fonts = std::make_shared<LoadedFontCache>();
    auto names = std::make_shared<FontNameCache>();
    ContentInterpreter shared = new_content_interpreter(PdfDictionary{}, resolver, nullptr, 0, {fonts, names});
    // Comparing shared_ptrs compares addresses, so the run must hold the very maps passed in, not
    // copies of them.
    EXPECT_EQ(shared.fonts.shared, fonts);
    EXPECT_EQ(shared.fonts.name_cache, names);

    // Explicit nulls act like leaving the argument out.
    ContentInterpreter own = new_content_interpreter(PdfDictionary{}, resolver, nullptr, 0, {nullptr, nullptr});
    EXPECT_EQ(own.fonts.shared, nullptr);
    EXPECT_NE(own.fonts.name_cache, nullptr);
}

TEST(NewContentInterpreter, DamagedColorSpaceAndShadingCategories) {
    struct Case {
        std::string_view resources;
        std::vector<std::string> infos;
    };
    // The three colour space tables come from one category, yet a damaged one gives a single
    // message. A damaged /Shading gives none, neither for an array nor for a reference that does
    // not resolve.
    const Case cases[] = {
        // The colour-space failure is reported once, by the reference table.
        {"<< /ColorSpace /DeviceRGB /Shading [1 2] >>",
         {"failed to resolve /Resources /ColorSpace: invalid structure: expected dictionary for key /ColorSpace, "
          "got name"}},
        {"<< /ColorSpace 9 0 R /Shading 9 0 R >>",
         {"failed to resolve /Resources /ColorSpace: invalid structure: object 9 not found in xref table\n  while "
          "resolving /ColorSpace reference"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources);
        auto [resolver, ignored] = open_resolver(file_with({}));
        auto sink = std::make_shared<RecordingSink>();
        ContentInterpreter run = new_content_interpreter(dictionary_from_text(c.resources), resolver, sink, 0);
        EXPECT_TRUE(run.resources.color_spaces.references.empty());
        EXPECT_TRUE(run.resources.direct_color_space_components.empty());
        EXPECT_TRUE(run.resources.color_spaces.direct_patterns.empty());
        EXPECT_TRUE(run.resources.shading_resources.empty());
        EXPECT_EQ(info_messages(*sink), c.infos);
    }
}

TEST(NamedColorSpaceComponents, DirectCountsWereComputedWhenTheRunWasBuilt) {
    PageResources page;
    auto [resolver, ignored] = open_resolver(page.file);
    ContentInterpreter run = new_content_interpreter(page.resources, resolver, nullptr, 0);
    // CS1 is object 3, /DeviceCMYK, hence 4. Looking it up before the objects are forgotten proves
    // that the later nullopt comes from their loss.
    EXPECT_EQ(named_color_space_components(run, "CS1"), 4);
    forget_objects(resolver);
    // CS0's ICC profile is not read again; CS1 is resolved at every look-up.
    EXPECT_EQ(named_color_space_components(run, "CS0"), 3);
    EXPECT_EQ(named_color_space_components(run, "CS2"), 3);
    EXPECT_EQ(named_color_space_components(run, "CS1"), std::nullopt);
}

TEST(NamedColorSpaceComponents, SpacesWithoutAKnownCount) {
    PageResources page;
    auto [resolver, ignored] = open_resolver(page.file);
    auto sink = std::make_shared<RecordingSink>();
    ContentInterpreter run = new_content_interpreter(page.resources, resolver, sink, 0);
    // Building the run already reported four skipped entries, F3, Im1, GS2 and MC2; they are
    // cleared so that the last check sees only what the look-ups add.
    sink->records.clear();
    // P2 and Bad are references, one resolving to a pattern array and one to nothing. DeviceRGB is
    // not a key of this /ColorSpace dictionary, and the look-up does not fall back to the device
    // space of that name.
    for (std::string name : {"Idx", "Sep", "DN", "P0", "P1", "P2", "Bad", "Missing", "DeviceRGB"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(named_color_space_components(run, name), std::nullopt);
    }
    EXPECT_TRUE(sink->records.empty());  // a failing resolution is dropped
}

}  // namespace resource_tables_test
}  // namespace zarn::pdf
