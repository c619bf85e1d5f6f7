// The DOC reader on real files: features.doc, LibreOffice's export of a text
// that uses most of what the reader handles, structure.doc, whose text a
// reader must partly leave out, and damaged copies of story.doc
// that each break one field of the file (make_fixtures.py, make_hostile.py).
#include "doc/src/open.h"

#include "doc/src/convert.h"

#include "doc/tests/doc_fixtures.h"
#include "doc/tests/doc_printers.h"
#include "doc/tests/overlapping_pieces.h"

#include <gtest/gtest.h>
#include <map>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::doc {

namespace fixtures_test {

using Bytes = std::vector<std::uint8_t>;

using testing::read_fixture;

struct Opened {
    core::Result<DocDocument> result;
    std::vector<std::string> warnings;  // "Kind: message"
};

Opened open_bytes(std::span<const std::uint8_t> bytes) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    core::Result<DocDocument> result = doc_open(bytes, sink);
    std::vector<std::string> warnings;
    for (const core::Warning& warning : sink->take_warnings())
        warnings.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    return {std::move(result), std::move(warnings)};
}

std::vector<std::string> texts(const std::vector<DocParagraph>& paragraphs) {
    std::vector<std::string> out;
    for (const DocParagraph& paragraph : paragraphs)
        out.push_back(paragraph.text);
    return out;
}

// The first control character other than tab and line feed in UTF-8 text:
// C0 controls, DEL and the C1 range U+0080..U+009F.
std::optional<std::uint32_t> stray_control(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = std::uint8_t(text[k]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return byte;
        if (byte == 0xC2 && k + 1 < text.size() && std::uint8_t(text[k + 1]) >= 0x80 &&
            std::uint8_t(text[k + 1]) <= 0x9F)
            return std::uint8_t(text[k + 1]);
    }
    return std::nullopt;
}

// Every text the document holds: the paragraphs of all stories, the table
// cells and the font names.
std::vector<std::string> all_texts(const DocDocument& doc) {
    std::vector<std::string> all;
    for (const std::vector<DocParagraph>* story :
         {&doc.paragraphs, &doc.footnotes, &doc.endnotes, &doc.headers_footers})
        for (const DocParagraph& paragraph : *story)
            all.push_back(paragraph.text);
    for (const core::PageTable& table : doc.tables)
        for (const core::PageTableRow& row : table.rows)
            for (const core::PageTableCell& cell : row.cells)
                all.push_back(cell.text);
    all.insert(all.end(), doc.fonts.begin(), doc.fonts.end());
    return all;
}

void expect_no_stray_control(const DocDocument& doc) {
    for (const std::string& text : all_texts(doc)) {
        const std::optional<std::uint32_t> control = stray_control(text);
        EXPECT_FALSE(control) << "U+" << std::hex << control.value_or(0) << " in \"" << text << "\"";
    }
}

// Each damaged copy of story.doc, and what opening it gives: the error, or
// the warnings of a document that still opens.
struct HostileCase {
    const char* file;
    const char* error;  // nullptr: the document opens
    std::vector<std::string> warnings;
};

TEST(DocFixtures, DamagedCopiesEndOrWarnWithTheirMessage) {
    const std::vector<HostileCase> cases = {
        {"encrypted.doc", "parsing FIB from WordDocument: encrypted DOC files are not supported", {}},
        {"nfib_c0.doc", "parsing FIB from WordDocument: Word 95 format not supported: nFib=0x00C0, minimum is 0x00C1",
         {}},
        {"bad_magic.doc", "parsing FIB from WordDocument: not a Word document: magic 0x1234, expected 0xA5EC", {}},
        {"piece_past_stream.doc",
         "extracting body paragraphs: assembling body text from piece table: piece byte range 8257..8437 exceeds "
         "WordDocument stream length 4161",
         {}},
        {"lcbclx_zero.doc",
         nullptr,
         {"DocFastSaveFallback: CLX is empty (lcbClx == 0), using fast-save text extraction fallback"}},
        {"crun127.doc",
         nullptr,
         {"DocCharacterPropertiesFailed: failed to parse character properties: parsing ChpxFkp page 0 at offset "
          "0xA00: ChpxFkp rgfc exceeds page: need 512 bytes for 128 FCs"}},
        {"crun128.doc",
         nullptr,
         {"DocCharacterPropertiesFailed: failed to parse character properties: parsing ChpxFkp page 0 at offset "
          "0xA00: ChpxFkp crun too large: 128, maximum is 127"}},
    };
    for (const HostileCase& test : cases) {
        SCOPED_TRACE(test.file);
        const Bytes bytes = read_fixture(test.file);
        ASSERT_FALSE(bytes.empty());
        Opened opened = open_bytes(bytes);
        if (test.error) {
            ASSERT_FALSE(opened.result.ok());
            EXPECT_EQ(opened.result.error().text(), test.error);
        } else {
            EXPECT_TRUE(opened.result.ok()) << opened.result.error().text();
        }
        EXPECT_EQ(opened.warnings, test.warnings);
    }
}

// A damaged character-property page costs the character runs only: the
// text, the tables and the paragraph runs are read as from the good file.
TEST(DocFixtures, DamagedCharacterPageKeepsTextAndTables) {
    Opened good = open_bytes(read_fixture("story.doc"));
    Opened damaged = open_bytes(read_fixture("crun128.doc"));
    ASSERT_TRUE(good.result.ok() && damaged.result.ok());
    const DocDocument& expected = good.result.value();
    const DocDocument& doc = damaged.result.value();
    EXPECT_TRUE(doc.character_runs.empty());
    EXPECT_EQ(doc.paragraphs, expected.paragraphs);
    EXPECT_EQ(doc.tables, expected.tables);
    EXPECT_EQ(doc.footnotes, expected.footnotes);
    EXPECT_EQ(doc.paragraph_runs.size(), expected.paragraph_runs.size());
}

// The damaged copies that still open hold no control character but tab and
// line feed.
void expect_opens_without_stray_control(const char* file) {
    SCOPED_TRACE(file);
    Opened opened = open_bytes(read_fixture(file));
    ASSERT_TRUE(opened.result.ok()) << opened.result.error().text();
    expect_no_stray_control(opened.result.value());
}

TEST(DocFixtures, DamagedCopiesLeakNoControlCharacter) {
    // The fast-save fallback reads the zero bytes after the FIB as UTF-16
    // text: U+0000, which must not reach the paragraphs.
    for (const char* file : {"lcbclx_zero.doc", "crun127.doc", "crun128.doc"})
        expect_opens_without_stray_control(file);
}

// Half a million copies of the body would be 500 MB of text: the open stops
// at the story limit instead of assembling them.
TEST(DocFixtures, MillionOverlappingPiecesStopAtTheStoryLimit) {
    const Bytes bytes = testing::million_overlapping_pieces(read_fixture("story.doc"));
    ASSERT_FALSE(bytes.empty());
    Opened opened = open_bytes(bytes);
    ASSERT_FALSE(opened.result.ok());
    EXPECT_EQ(opened.result.error().text(),
              "extracting body paragraphs: body text too large: 52428801 bytes, maximum is 52428800");
    EXPECT_EQ(opened.warnings, (std::vector<std::string>{"DocPieceRunsBackwards: 500000 of 1000000 pieces run "
                                                         "backwards (first: piece 1, CP 1073741823 to 0); their "
                                                         "text is skipped"}));
}

// A row of 25 columns keeps its properties in the Data stream: without
// them its row-end marks are no table marks and the table falls apart.
TEST(DocFixtures, WideTableRowsReadTheirPropertiesFromTheDataStream) {
    Opened opened = open_bytes(read_fixture("wide.doc"));
    ASSERT_TRUE(opened.result.ok()) << opened.result.error().text();
    EXPECT_TRUE(opened.warnings.empty()) << ::testing::PrintToString(opened.warnings);
    const DocDocument& doc = opened.result.value();
    EXPECT_EQ(texts(doc.paragraphs), (std::vector<std::string>{"Before the wide table.", "After the wide table."}));
    ASSERT_EQ(doc.tables.size(), 1u);
    const core::PageTable& table = doc.tables[0];
    EXPECT_EQ(table.num_columns, 25u);
    ASSERT_EQ(table.rows.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
        ASSERT_EQ(table.rows[r].cells.size(), 25u);
        for (std::size_t c = 0; c < 25; c += 24)
            EXPECT_EQ(table.rows[r].cells[c].text, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    EXPECT_EQ(doc.table_positions, (std::vector<std::size_t>{1}));
}

// LibreOffice keeps a text box's text as a story after the endnotes; a
// document may hold all its words there.
TEST(DocFixtures, TextBoxTextIsAStoryOfItsOwn) {
    Opened opened = open_bytes(read_fixture("textbox.doc"));
    ASSERT_TRUE(opened.result.ok()) << opened.result.error().text();
    EXPECT_TRUE(opened.warnings.empty()) << ::testing::PrintToString(opened.warnings);
    const DocDocument& doc = opened.result.value();
    EXPECT_EQ(texts(doc.paragraphs), (std::vector<std::string>{"Body words."}));
    EXPECT_EQ(texts(doc.text_boxes), (std::vector<std::string>{"Boxed words."}));
}

class FeaturesFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { opened = new Opened(open_bytes(read_fixture("features.doc"))); }
    static void TearDownTestSuite() {
        delete opened;
        opened = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(opened->result.ok()) << opened->result.error().text(); }
    static const DocDocument& doc() { return opened->result.value(); }

    // The first paragraph run over a paragraph: the one its style and table
    // flags are read from.
    static const DocParaRun* run_of(const DocParagraph& paragraph) {
        for (const DocParaRun& run : doc().paragraph_runs)
            if (run.cp_start < paragraph.cp_end && paragraph.cp_start < run.cp_end)
                return &run;
        return nullptr;
    }
    static std::optional<std::uint16_t> font_index_of(std::string_view name) {
        auto found = std::find(doc().fonts.begin(), doc().fonts.end(), name);
        if (found == doc().fonts.end())
            return std::nullopt;
        return std::uint16_t(found - doc().fonts.begin());
    }

    static Opened* opened;
};

Opened* FeaturesFile::opened = nullptr;

TEST_F(FeaturesFile, OpensWithoutWarning) {
    EXPECT_TRUE(opened->warnings.empty()) << ::testing::PrintToString(opened->warnings);
}

// The hyperlink keeps its shown text and loses its instruction; the note
// marks are dropped; 0x1F and 0x1E become the soft and the non-breaking
// hyphen; Greek, Japanese, Latin-1 and the euro sign keep their characters.
TEST_F(FeaturesFile, BodyParagraphsAroundTheTable) {
    EXPECT_EQ(texts(doc().paragraphs),
              (std::vector<std::string>{
                  "Survey results",
                  "Plain words, bold sans words and italic mono words together.",
                  "Scripts",
                  "Greek Καλημέρα κόσμε, Japanese 日本語のテキスト, French café naïve, price 5 € each.",
                  "Hyphens: co\u00ADoperate and well\u2011known.",
                  "Grid",
                  "See the grid page first.",
                  "Below the grid.",
              }));
}

TEST_F(FeaturesFile, TableOfTwoRowsAndTwoColumns) {
    ASSERT_EQ(doc().tables.size(), 1u);
    const core::PageTable& table = doc().tables[0];
    EXPECT_EQ(table.num_columns, 2u);
    std::vector<std::vector<std::string>> rows;
    for (const core::PageTableRow& row : table.rows) {
        rows.emplace_back();
        for (const core::PageTableCell& cell : row.cells)
            rows.back().push_back(cell.text);
    }
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Alpha", "Beta"}, {"Gamma", "Delta"}}));
}

TEST_F(FeaturesFile, NotesHeaderAndFooter) {
    EXPECT_EQ(texts(doc().footnotes), std::vector<std::string>{"Counted by hand."});
    EXPECT_EQ(texts(doc().endnotes), std::vector<std::string>{"Closing remark."});
    // The header/footer story's table says which is which.
    EXPECT_EQ(texts(doc().headers), std::vector<std::string>{"Report header"});
    EXPECT_EQ(texts(doc().footers), std::vector<std::string>{"Report footer"});
    EXPECT_TRUE(doc().headers_footers.empty());
}

// Heading 1 and Heading 2 are the styles 1 and 2, which give the heading
// levels; no other paragraph has a style of that range.
TEST_F(FeaturesFile, HeadingStyles) {
    for (const DocParagraph& paragraph : doc().paragraphs) {
        SCOPED_TRACE(paragraph.text);
        const DocParaRun* run = run_of(paragraph);
        ASSERT_NE(run, nullptr);
        const std::uint16_t expected = paragraph.text == "Survey results"                     ? 1
                                       : paragraph.text == "Scripts" || paragraph.text == "Grid" ? 2
                                                                                                 : 0;
        if (expected)
            EXPECT_EQ(run->istd, expected);
        else
            EXPECT_TRUE(run->istd == 0 || run->istd > 9) << run->istd;
        EXPECT_FALSE(run->in_table);
    }
}

// Bold at 14 points in the sans font, italic at 9 points in the mono font.
TEST_F(FeaturesFile, RunsNameTheirFontsAndSizes) {
    const std::optional<std::uint16_t> sans = font_index_of("Liberation Sans");
    const std::optional<std::uint16_t> mono = font_index_of("Liberation Mono");
    ASSERT_TRUE(sans && mono && font_index_of("Liberation Serif")) << ::testing::PrintToString(doc().fonts);
    const std::vector<DocCharRun> runs = expand_char_runs(doc().character_runs);
    auto has_run = [&](auto predicate) {
        return std::any_of(runs.begin(), runs.end(), predicate);
    };
    EXPECT_TRUE(has_run([&](const DocCharRun& run) {
        return run.bold == true && run.italic != true && run.font_index == sans && run.font_size == 28;
    }));
    EXPECT_TRUE(has_run([&](const DocCharRun& run) {
        return run.italic == true && run.bold != true && run.font_index == mono && run.font_size == 18;
    }));
}

TEST_F(FeaturesFile, MetadataFromSummaryInformation) {
    EXPECT_EQ(doc().metadata.title, "Field report");
    EXPECT_EQ(doc().metadata.author, "Grace Hopper");
    EXPECT_EQ(doc().metadata.subject, "Formatting, notes and scripts");
    EXPECT_EQ(doc().metadata.page_count, 1u);
}

TEST_F(FeaturesFile, NoControlCharacterButTabAndLineFeed) { expect_no_stray_control(doc()); }

// LibreOffice's export of tracked changes, hidden text, five headings,
// nested lists and a hyperlink (make_fixtures.py, structure).
TEST(DocFixtures, StructureKeepsWhatTheDocumentShows) {
    const Bytes bytes = read_fixture("structure.doc");
    ASSERT_FALSE(bytes.empty());
    Opened opened = open_bytes(bytes);
    ASSERT_TRUE(opened.result.ok()) << opened.result.error().text();
    EXPECT_TRUE(opened.warnings.empty()) << ::testing::PrintToString(opened.warnings);
    const DocDocument& doc = opened.result.value();

    // The deletion and both kinds of hidden text are gone; the insertion stays.
    const std::vector<std::string> expected = {
        "First heading", "Kept words then INSERTED text.", "Visible words and more.", "Second heading", "One",
        "One a", "One b", "Two", "Third heading", "Dot", "Inner dot", "Last dot", "Chapter heading",
        "See the guide now.", "Outline heading", "The end."};
    EXPECT_EQ(texts(doc.paragraphs), expected);

    ASSERT_EQ(doc.links.size(), 1u);
    EXPECT_EQ(doc.links[0].url, "https://example.com/guide");

    const ParaRunIndex runs(doc.paragraph_runs);
    std::vector<std::string> headings;
    std::vector<std::string> items;
    for (const DocParagraph& paragraph : doc.paragraphs) {
        if (auto level = doc_heading_level(runs, doc.styles, paragraph))
            headings.push_back(std::to_string(*level) + " " + paragraph.text);
        else if (auto place = doc_list_item_place(runs, doc.styles, doc.lists, paragraph))
            items.push_back(std::string(place->place.kind == core::ListKind::Ordered ? "ol" : "ul") +
                            std::to_string(place->place.start) + "." + std::to_string(place->level) + " " +
                            paragraph.text);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"1 First heading", "2 Second heading", "3 Third heading",
                                                  "1 Chapter heading", "2 Outline heading"}));
    EXPECT_EQ(items, (std::vector<std::string>{"ol3.0 One", "ol1.1 One a", "ol1.1 One b", "ol3.0 Two", "ul1.0 Dot",
                                               "ul1.1 Inner dot", "ul1.0 Last dot"}));

    EXPECT_EQ(doc.metadata.author, "Ada Lovelace");
    EXPECT_EQ(doc.metadata.creation_date, "2021-03-04T05:06:07Z");
    EXPECT_EQ(doc.metadata.modification_date, "2022-08-09T10:11:12Z");
    const std::map<std::string, std::string> properties(doc.metadata.properties.begin(),
                                                        doc.metadata.properties.end());
    EXPECT_EQ(properties, (std::map<std::string, std::string>{{"keywords", "lists, headings"},
                                                              {"lastModifiedBy", "Grace Hopper"}}));
}

}  // namespace fixtures_test
}  // namespace zarn::doc
