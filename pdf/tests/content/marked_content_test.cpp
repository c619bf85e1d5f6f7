/*
 * These tests run marked-content operators (BMC, BDC, EMC) through a content interpreter and check
 * the state they leave behind. An opened sequence raises a depth counter and, up to a limit,
 * pushes one entry on an identifier stack and one on an ActualText stack; EMC undoes this. The
 * tests read the stacks directly and through current_mcid and current_actual_text, which search
 * from the innermost entry outwards. Warnings are compared as records, so a test that expects none
 * also checks that odd input is accepted silently. The last test follows the state into the text
 * spans that are produced.
 */
#include "pdf/src/content/interpreter/marked_content.h"
#include "pdf/src/limits.h"

#include "pdf/tests/content/content_test_support.h"
#include "pdf/tests/support/mini_pdf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace marked_content_test {

using testing::ContentRun;
using testing::MiniPdf;
using testing::run_warning_record;
using testing::RunRecord;

using Mcids = std::vector<std::optional<std::uint32_t>>;

// The ActualText of each recorded sequence, outermost first.
std::vector<std::optional<std::string>> actual_texts(const ContentInterpreter& run) {
    // An entry without ActualText stays in the result as nullopt, so positions match the stack and
    // a missing text differs from an empty one. The used flag is not copied.
    std::vector<std::optional<std::string>> out;
    for (const auto& entry : run.marked.actual_text_stack)
        out.push_back(entry.text);
    return out;
}

TEST(MarkedContent, InlinePropertyLists) {
    struct Case {
        std::string_view properties;
        std::optional<std::uint32_t> mcid;
        std::optional<std::string> text;
    };
    // These rows fix how direct values are read. 4294967295 is the largest value that fits 32
    // bits, and one more is dropped instead of wrapping to 0. -0.5 is rejected although truncation
    // would give 0. Among duplicate keys the last usable one wins, keys are case-sensitive, and an
    // empty ActualText string counts as present.
    const Case cases[] = {
        {"<< /MCID 3 >>", 3, std::nullopt},
        {"<< /MCID 2.9 >>", 2, std::nullopt},  // truncated toward zero
        {"<< /MCID -1 >>", std::nullopt, std::nullopt},
        {"<< /MCID -0.5 >>", std::nullopt, std::nullopt},
        {"<< /MCID 1 /MCID 5 >>", 5, std::nullopt},
        {"<< /MCID 5 /MCID -1 >>", 5, std::nullopt},  // an unusable value replaces nothing
        {"<< /MCID 4294967295 >>", 4294967295u, std::nullopt},
        {"<< /MCID 4294967296 >>", std::nullopt, std::nullopt},
        {"<< /MCID (3) >>", std::nullopt, std::nullopt},
        {"<< /MCID /Three >>", std::nullopt, std::nullopt},
        {"<< /MCID true >>", 1, std::nullopt},  // true reads as the number 1
        {"<< /ActualText (fi) /MCID 0 >>", 0, "fi"},
        {"<< /ActualText <FEFF00660069> >>", std::nullopt, "fi"},
        {"<< /ActualText (\\200) >>", std::nullopt, "\xE2\x80\xA2"},  // PDFDocEncoding bullet
        {"<< /ActualText () >>", std::nullopt, ""},
        {"<< /ActualText (a) /ActualText (b) >>", std::nullopt, "b"},
        {"<< /ActualText /fi >>", std::nullopt, std::nullopt},
        {"<< /actualtext (fi) /mcid 3 >>", std::nullopt, std::nullopt},
        {"<< >>", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        ContentRun content;
        // No EMC follows, so the sequence is still open when the stacks are inspected.
        content.interpret("/Span " + std::string(c.properties) + " BDC");
        EXPECT_EQ(content.run.marked.depth, 1u);
        EXPECT_EQ(content.run.marked.mcid_stack, Mcids{c.mcid});
        EXPECT_EQ(actual_texts(content.run), std::vector<std::optional<std::string>>{c.text});
        EXPECT_EQ(current_mcid(content.run), c.mcid);
        EXPECT_TRUE(content.records().empty());
    }
}

// Operands of the wrong kind, or none at all, still open a sequence and push an entry on both
// stacks. Without that, the EMC that belongs to it would close an outer sequence instead.
TEST(MarkedContent, PropertiesOfOtherKindsOpenAPlainSequence) {
    for (std::string_view content_text : {"/Tag (props) BDC", "/Tag 5 BDC", "/Tag [1 2] BDC", "BDC", "/Tag BMC",
                                          "BMC", "(tag) BMC"}) {
        SCOPED_TRACE(content_text);
        ContentRun content;
        content.interpret(content_text);
        EXPECT_EQ(content.run.marked.depth, 1u);
        EXPECT_EQ(content.run.marked.mcid_stack, Mcids{std::nullopt});
        EXPECT_EQ(actual_texts(content.run), std::vector<std::optional<std::string>>{std::nullopt});
        EXPECT_TRUE(content.records().empty());
    }
}

TEST(MarkedContent, OperatorsPopOnlyTheirOwnOperands) {
    // The operators are called directly here, so the operand stack is built by hand, with the last
    // element as the top.
    auto operand_name = [](std::string text) { return Operand{OperandName{std::move(text)}}; };
    OperandDictionary properties;
    properties.entries.push_back({"MCID", Operand{3.0}});

    // The 7.0 at the bottom belongs to neither operator. Finding it still there shows that no more
    // than the tag and properties were taken.
    ContentRun content;
    // BDC takes the properties and the tag below them.
    content.run.operands = {Operand{7.0}, operand_name("Span"), Operand{properties}};
    begin_marked_content_with_properties(content.run);
    EXPECT_EQ(content.run.operands, std::vector<Operand>{Operand{7.0}});
    EXPECT_EQ(current_mcid(content.run), 3u);

    // With a single operand, that operand is the property list.
    content.run.operands = {Operand{properties}};
    begin_marked_content_with_properties(content.run);
    EXPECT_TRUE(content.run.operands.empty());
    // The sequence from the first call is still open, hence two entries. The braces form a list of
    // elements, not a count and a value, and the extra parentheses keep the comma from splitting
    // the macro argument.
    EXPECT_EQ(content.run.marked.mcid_stack, (Mcids{3, 3}));

    // BMC takes its tag only.
    content.run.operands = {Operand{7.0}, operand_name("Span")};
    begin_marked_content(content.run);
    EXPECT_EQ(content.run.operands, std::vector<Operand>{Operand{7.0}});
    EXPECT_EQ(content.run.marked.mcid_stack, (Mcids{3, 3, std::nullopt}));
    EXPECT_TRUE(content.records().empty());
}

TEST(MarkedContent, InnermostIdentifierAndActualText) {
    ContentRun content;
    // The three sequences nest as /P with an identifier, /Span with a text and /X with neither.
    // The q and Q pair saves and restores graphics state and must leave the marked-content stacks
    // alone.
    content.interpret("/P << /MCID 1 >> BDC /Span << /ActualText (fi) >> BDC /X BMC q 0.5 g Q");
    EXPECT_EQ(content.run.marked.mcid_stack, (Mcids{1, std::nullopt, std::nullopt}));
    // The innermost entries have none, so the readers look further out.
    EXPECT_EQ(current_mcid(content.run), 1u);
    ActualTextEntry* text = current_actual_text(content.run);
    ASSERT_NE(text, nullptr);
    // Comparing addresses shows that the reader returns the stack entry itself, not a copy, so a
    // change to its used flag through this pointer reaches the stack.
    EXPECT_EQ(text, &content.run.marked.actual_text_stack[1]);
    EXPECT_EQ(text->text, "fi");
    EXPECT_FALSE(text->used);

    // This closes /X and /Span. The remaining /P has identifier 1 but no text, so the two readers
    // now give different kinds of answer.
    content.interpret("EMC EMC");
    EXPECT_EQ(current_mcid(content.run), 1u);
    EXPECT_EQ(current_actual_text(content.run), nullptr);
    content.interpret("EMC");
    EXPECT_EQ(current_mcid(content.run), std::nullopt);
    EXPECT_EQ(content.run.marked.depth, 0u);
    EXPECT_TRUE(content.run.marked.actual_text_stack.empty());
    EXPECT_TRUE(content.records().empty());
}

// Property lists named in /Resources /Properties: object 2 is usable, 3 has
// a real /MCID, 4 a negative one, 5 an /MCID by reference and no string
// ActualText, 6 is no dictionary, 7 a stream whose dictionary serves.
class NamedProperties : public ::testing::Test {
protected:
    // Objects are numbered from 1 in the order they are added, and the references in the
    // constructor and in object 5 rely on that. Inserting one in the middle shifts those after it.
    // The function is static because it runs before the content member exists.
    static std::string file() {
        MiniPdf pdf;
        pdf.object("<< /Type /Catalog >>");
        pdf.object("<< /MCID 7 /ActualText (x) >>");
        pdf.object("<< /MCID 4.0 /ActualText <FEFF0079> >>");
        pdf.object("<< /MCID -1 >>");
        pdf.object("<< /MCID 8 0 R /ActualText /x >>");
        pdf.object("5");
        pdf.stream("", "/MCID 9");
        pdf.object("3");
        pdf.xref_table();
        return pdf.bytes();
    }

    NamedProperties() : content(file()) {
        // Pairs are object and generation number. Object 99 is deliberately absent from the file,
        // so /Gone is a known name whose target can't be found, unlike a name that is not in this
        // map.
        ResourceRefs& properties = content.run.resources.named.properties;
        properties = {{"Ok", {2, 0}},     {"Real", {3, 0}},  {"Neg", {4, 0}}, {"ByRef", {5, 0}},
                      {"NotDict", {6, 0}}, {"Stream", {7, 0}}, {"Gone", {99, 0}}};
    }

    ContentRun content;
};

TEST_F(NamedProperties, IdentifierAndActualTextFromTheResolvedDictionary) {
    struct Case {
        std::string_view name;
        std::optional<std::uint32_t> mcid;
        std::optional<std::string> text;
    };
    // The rules are stricter than for inline lists: 4.0 gives no identifier here, while an inline
    // 2.9 gives 2. For /ByRef, object 8 holds the integer 3, yet the reference is not followed.
    const Case cases[] = {
        {"Ok", 7, "x"},
        {"Real", std::nullopt, "y"},  // only integers are read from resolved dictionaries
        {"Neg", std::nullopt, std::nullopt},
        {"ByRef", std::nullopt, std::nullopt},
        {"Stream", 9, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's interpreter is shared by all rows and nothing is closed with EMC, so both
        // stacks and the depth have to be reset together before the next sequence opens.
        content.run.marked.mcid_stack.clear();
        content.run.marked.actual_text_stack.clear();
        content.run.marked.depth = 0;
        content.interpret("/Span /" + std::string(c.name) + " BDC");
        EXPECT_EQ(content.run.marked.mcid_stack, Mcids{c.mcid});
        EXPECT_EQ(actual_texts(content.run), std::vector<std::optional<std::string>>{c.text});
    }
    // Checked after the loop, this covers all rows: a dictionary that resolves but holds unusable
    // values causes no warning.
    EXPECT_TRUE(content.records().empty());
}

TEST_F(NamedProperties, MissingOrUnresolvableNamesWarnAndOpenAPlainSequence) {
    struct Case {
        std::string_view name;
        std::vector<std::string> warnings;
    };
    const std::string not_dict = "invalid structure: expected dictionary, got integer\n  while resolving 6 0 R as dictionary";
    const std::string gone = "invalid structure: object 99 not found in xref table";
    // An unknown name warns once. A known name that fails to resolve warns twice, first for the
    // properties and then for the ActualText lookup, and the order of the strings matters in the
    // comparison below.
    const Case cases[] = {
        {"Missing", {"BDC: properties name /Missing not found in /Resources /Properties"}},
        {"NotDict",
         {"BDC: failed to resolve properties /NotDict: " + not_dict,
          "failed to resolve /ActualText properties NotDict: " + not_dict}},
        {"Gone",
         {"BDC: failed to resolve properties /Gone: " + gone, "failed to resolve /ActualText properties Gone: " + gone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Records pile up in the shared sink, so without this a row would also see the warnings of
        // the rows before it.
        content.sink->records.clear();
        content.run.marked.mcid_stack.clear();
        content.run.marked.actual_text_stack.clear();
        content.run.marked.depth = 0;
        content.interpret("/Span /" + std::string(c.name) + " BDC");
        EXPECT_EQ(content.run.marked.depth, 1u);
        EXPECT_EQ(content.run.marked.mcid_stack, Mcids{std::nullopt});
        EXPECT_EQ(actual_texts(content.run), std::vector<std::optional<std::string>>{std::nullopt});
        std::vector<RunRecord> expected;
        for (const auto& message : c.warnings)
            expected.push_back(run_warning_record(message));
        EXPECT_EQ(content.records(), expected);
        content.messages();  // page 0, no offset
    }
}

TEST(MarkedContent, SequencesBeyondTheLimitAreCountedNotRecorded) {
    struct Case {
        std::string_view open;
        std::string_view warning;
    };
    // The trailing space keeps the operators apart when the string is repeated.
    const Case cases[] = {{"/X BMC ", "marked content stack overflow (BMC)"},
                          {"/X << /MCID 1 >> BDC ", "marked content stack overflow (BDC)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        std::string opens;
        for (int i = 0; i < 300; ++i)
            opens += c.open;
        ContentRun content;
        content.interpret(opens);
        EXPECT_EQ(content.run.marked.depth, 300u);
        EXPECT_EQ(content.run.marked.mcid_stack.size(), limits::max_marked_content_depth);
        EXPECT_EQ(content.run.marked.actual_text_stack.size(), limits::max_marked_content_depth);
        // With 300 sequences opened and 256 recorded, 44 overflow, and each of those warns. If the
        // limit changes, the 44 here and below must change with it, and 300 must stay above the
        // limit.
        EXPECT_EQ(content.records(), std::vector<RunRecord>(44, run_warning_record(std::string(c.warning))));

        // The 44 counted sequences close first, then the recorded ones.
        std::string closes;
        for (int i = 0; i < 44; ++i)
            closes += "EMC ";
        content.interpret(closes);
        // Depth has fallen from 300 to 256 while the stacks kept their size, so an EMC for an
        // unrecorded sequence must not pop an entry that belongs to an outer one.
        EXPECT_EQ(content.run.marked.mcid_stack.size(), limits::max_marked_content_depth);
        content.interpret("EMC");
        EXPECT_EQ(content.run.marked.mcid_stack.size(), limits::max_marked_content_depth - 1);
        // Starts at 1 because one recorded sequence was already closed above.
        for (std::size_t i = 1; i < limits::max_marked_content_depth; ++i)
            content.interpret("EMC");
        EXPECT_EQ(content.run.marked.depth, 0u);
        EXPECT_TRUE(content.run.marked.mcid_stack.empty());
        EXPECT_TRUE(content.run.marked.actual_text_stack.empty());
        EXPECT_EQ(content.records().size(), 44u);  // no EMC warning
        content.messages();
    }
}

TEST(MarkedContent, UnmatchedEmcWarnsAndChangesNothing) {
    ContentRun content;
    // The first EMC finds nothing open. Depth must stay at 0 then, since the BMC after it is
    // expected to bring it to exactly 1.
    content.interpret("EMC /X BMC");
    EXPECT_EQ(content.run.marked.depth, 1u);
    EXPECT_EQ(content.run.marked.mcid_stack, Mcids{std::nullopt});
    content.interpret("EMC");
    EXPECT_EQ(content.run.marked.depth, 0u);
    EXPECT_TRUE(content.run.marked.mcid_stack.empty());
    EXPECT_EQ(content.records(), std::vector<RunRecord>{run_warning_record("EMC without matching BMC/BDC")});
    content.messages();
}

// Spans are stamped with the innermost identifier and take the innermost
// ActualText once.
TEST(MarkedContent, SpansCarryTheSequenceTheyAreShownIn) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.xref_table();
    ContentRun content(pdf.bytes());
    // Object 2 is the font dictionary above, made available to the content as /F1.
    content.font("F1", 2);
    content.interpret("BT /F1 12 Tf /Span << /MCID 3 >> BDC (Hello) Tj EMC"
                      " /P << /MCID 1 >> BDC /Span << /ActualText (fi) >> BDC (f) Tj (i) Tj EMC EMC (end) Tj ET");
    // Four Tj operators give three spans. Showing "f" takes the replacement text "fi", and showing
    // "i" inside the same sequence adds nothing more; taking the text twice would give "fifi".
    // That span gets identifier 1 from the enclosing /P, as its own /Span has none.
    ASSERT_EQ(content.run.output.spans.size(), 3u);
    EXPECT_EQ(content.run.output.spans[0].text, "Hello");
    EXPECT_EQ(content.run.output.spans[0].mcid, 3);
    EXPECT_EQ(content.run.output.spans[1].text, "fi");
    EXPECT_EQ(content.run.output.spans[1].mcid, 1);
    EXPECT_EQ(content.run.output.spans[2].text, "end");
    // Both sequences are closed before this text is shown, so no identifier is left over from
    // them.
    EXPECT_EQ(content.run.output.spans[2].mcid, std::nullopt);
}

}  // namespace marked_content_test
}  // namespace zarn::pdf
