// PDF end to end: the real program on the fixtures of pdf/tests/data, whose
// words pdftotext recorded beside them; damaged copies made here.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"
#include "app/tests/output/golden.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/poppler_oracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace pdf_extract_test {

// The name carries its extension and may hold a subdirectory, as "damaged/classic-junk.pdf" does
// further down.
std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name; }

// Opened as binary because the offsets inside a PDF count bytes, so no newline may be translated.
// A file that cannot be opened gives an empty string and no error, so a caller has to notice that
// by what it checks afterwards.
std::string read_fixture(const std::string& name) {
    std::ifstream in(fixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A prefix of the document's JSON rather than a whole value: it stops at the open brace of
// "properties", so what the properties hold is not fixed. It is searched for as one substring, so
// the order of the keys and the absence of spaces between them are part of what is tested.
const std::string pdftex_metadata =
    R"("metadata":{"title":"pdfTeX fixture","author":"Tex Writer","subject":"Two page sizes","creator":"TeX",)"
    R"("producer":"pdfTeX-1.40.24","creation_date":"2023-11-14T22:13:20Z","modification_date":"2023-11-14T22:13:20Z",)"
    R"("page_count":2,"properties":{)";

TEST(PdfExtractE2e, MetadataAndPageCountAsJson) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Has a use where the arguments name "-" as the input; the cases that give a path leave it
        // empty.
        std::string stdin_bytes;
        // Pieces that must occur somewhere in standard output. They are looked up separately, so
        // neither their order nor what stands between them is checked.
        std::vector<std::string> fragments;
    };
    // The path and standard input cases share one expected fragment, so both ways of reading must
    // give the same metadata. The last case passes one password along with two files, of which
    // ghostscript.pdf opens without one in the other tests; both titles must still appear.
    const Case cases[] = {
        {"by path", {"--out", "json", "--max-pages", "0", fixture("pdftex.pdf")}, "", {pdftex_metadata}},
        {"from standard input", {"--out", "json", "--max-pages", "0", "-"}, read_fixture("pdftex.pdf"),
         {pdftex_metadata}},
        {"encrypted, with its password",
         {"--out", "json", "--max-pages", "0", "--password", "user-secret", fixture("encrypted.pdf")},
         "",
         {R"("title":"Fixture report","author":"Ann Writer")", R"("page_count":2)"}},
        {"in child processes, the password passed on",
         {"--processes", "2", "--out", "jsonl", "--max-pages", "0", "--password", "user-secret",
          fixture("encrypted.pdf"), fixture("ghostscript.pdf")},
         "",
         {R"("title":"Fixture report")", R"("title":"Ghostscript fixture")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.stdin_bytes = c.stdin_bytes;
        RunOutput run = run_zarn(c.arguments, options);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        // Standard error must be empty as well: a warning fails the case even when the exit status
        // is 0.
        EXPECT_EQ(run.err, "");
        for (const std::string& fragment : c.fragments)
            EXPECT_NE(run.out.find(fragment), std::string::npos) << fragment << " in " << run.out;
    }
}

TEST(PdfExtractE2e, EncryptionFailures) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    // The path appears twice in the expected record, as "context" and at the start of "message".
    // It is spliced in as it stands, which fits a path that needs no escaping in JSON.
    const std::string encrypted = fixture("encrypted.pdf");
    const Case cases[] = {
        {"no password", {"--errors", "json", "--max-pages", "0", encrypted},
         R"({"code":"E_ENCRYPTION_REQUIRED","context":")" + encrypted + R"(","message":")" + encrypted +
             ": the document is encrypted; give its password with --password\"}\n"},
        {"wrong password", {"--errors", "json", "--password", "nope", encrypted},
         R"({"code":"E_ENCRYPTION_REQUIRED","context":")" + encrypted + R"(","message":")" + encrypted +
             ": the password does not open the document\"}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 1);
        // A document that does not open leaves nothing on standard output, not even the start of a
        // JSON value.
        EXPECT_EQ(run.out, "");
        // The expected text ends with the closing brace and a newline, so the first record is
        // compared whole. What may follow it on standard error is left open.
        EXPECT_TRUE(run.err.starts_with(c.error)) << run.err;
    }
}

// The words of a text as pdftotext would give them: a word broken by a
// hyphen at the end of a line is joined again (pdftotext joins them, plain
// text keeps the line as printed) and the "#" marks of headings and the "*"
// around emphasis are dropped.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    // Carries over from one line to the next: the last word seen ended in a letter and a hyphen,
    // so the next line's first word belongs to it.
    bool join_next = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream tokens(line);
        std::vector<std::string> line_words;
        for (std::string word; tokens >> word;) {
            // A token made up of these marks alone, such as "##" or "*", is no word. Skipping it
            // here also means the search for the first character other than "*" below finds one,
            // so the substring bounds are valid.
            if (word.find_first_not_of("#*") == std::string::npos)
                continue;
            // Strips asterisks from both ends only: "**Total**" becomes "Total", while "a*b" and
            // "#1" stay as they are.
            const std::size_t first = word.find_first_not_of('*');
            line_words.push_back(word.substr(first, word.find_last_not_of('*') - first + 1));
        }
        std::size_t first = 0;
        // With "docu-" at the end of one line and "ment" at the start of the next, the hyphen is
        // popped and "ment" appended, giving "document". A blank line in between has no words, so
        // nothing is joined and the hyphen stays.
        if (join_next && !line_words.empty() && !words.empty()) {
            words.back().pop_back();
            words.back() += line_words[0];
            first = 1;
        }
        // Starts at 1 after a join, since the line's first word is already part of the previous
        // one and would otherwise be counted twice.
        words.insert(words.end(), line_words.begin() + std::ptrdiff_t(first), line_words.end());
        // Points into line_words, which lives until the end of this iteration; the insertion above
        // copied the words and left them in place. A line without words gives null, which clears
        // join_next.
        const std::string* last = line_words.empty() ? nullptr : &line_words.back();
        // A letter must stand before the hyphen, so "docu-" joins but "1999-", "--" and a lone "-"
        // do not. The size test keeps the index of the last character but one in range, and the
        // cast is needed because std::isalpha is undefined for negative char values.
        join_next = last && last->size() > 1 && last->back() == '-' &&
                    std::isalpha(static_cast<unsigned char>((*last)[last->size() - 2]));
    }
    return words;
}

// The share of `expected` found in `actual` in the same order (longest
// common subsequence).
double ordered_agreement(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // Avoids dividing by zero, and makes a page recorded as having no words agree only with output
    // that has none either.
    if (expected.empty())
        return actual.empty() ? 1.0 : 0.0;
    // One row of the usual table is enough: after each expected word, row[j] is the length of the
    // longest common subsequence of the expected words so far and the first j actual words. row[0]
    // stays 0.
    std::vector<std::size_t> row(actual.size() + 1, 0);
    for (const std::string& word : expected) {
        // The previous row's value at j - 1, which a match extends by one. It starts as row[0],
        // which is 0.
        std::size_t diagonal = 0;
        for (std::size_t j = 1; j <= actual.size(); ++j) {
            // Saved before row[j] is overwritten, because the next column needs the old value as
            // its diagonal.
            std::size_t above = row[j];
            // For expected a b c and actual a c b, the row goes from 1 1 1 to 1 1 2 to 1 2 2, so
            // the result is 2/3: one word is out of order.
            row[j] = word == actual[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    // Divided by the expected count alone, so extra words in the actual text do not lower the
    // share.
    return double(row.back()) / double(expected.size());
}

// The share of `expected` found in `actual` in any order.
double bag_agreement(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // The same convention for an empty page as in ordered_agreement, which also keeps the division
    // below valid.
    if (expected.empty())
        return actual.empty() ? 1.0 : 0.0;
    std::map<std::string, int> counts;
    for (const auto& word : actual)
        ++counts[word];
    std::size_t found = 0;
    // Each match uses up one occurrence, so repeated words count as often as they really appear:
    // expected a a b against actual a b gives 2/3. A word that is absent enters the map as 0 and
    // then goes negative, which does not count as found.
    for (const auto& word : expected)
        if (counts[word]-- > 0)
            ++found;
    return double(found) / double(expected.size());
}

// pdftotext's words per page: from the recorded -bbox words, or from its
// recorded plain text with pages split at form feeds.
std::vector<std::vector<std::string>> pdftotext_pages(const std::string& name) {
    std::vector<std::vector<std::string>> pages;
    // The name comes without an extension. The two kinds of recording differ in form, but both end
    // in words_of, so the expected words are cleaned by the same rules as zarn's output.
    if (name.starts_with("columns-")) {
        std::string text = read_fixture(name + ".txt");
        std::size_t start = 0;
        // A form feed closes a page: text after the last one is dropped, and a text without one
        // gives no pages.
        for (std::size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
            pages.push_back(words_of(text.substr(start, end - start)));
        return pages;
    }
    // The words of a page are strung together on one line, so words_of drops the same marks as
    // elsewhere but has no line ends at which to join hyphenated words.
    for (const auto& page : pdf::testing::read_bbox(name)) {
        std::string text;
        for (const auto& word : page.words)
            text += word.text + " ";
        pages.push_back(words_of(text));
    }
    return pages;
}

TEST(PdfExtractE2e, WordsAgreeWithPdftotextOnEveryPage) {
    struct Case {
        const char* name;
        // Without a value the --password option is left out altogether, rather than passed with an
        // empty argument.
        std::optional<std::string> password;
        bool same_order;  // a table reads across its rows, pdftotext down its columns
    };
    const Case cases[] = {
        {"libreoffice", std::nullopt, true}, {"pdftex", std::nullopt, true},
        {"ghostscript", std::nullopt, true}, {"rotated", std::nullopt, true},
        {"objstreams", std::nullopt, true},  {"encrypted", "user-secret", true},
        {"figure", std::nullopt, true},      {"table", std::nullopt, false},
        {"columns-one", std::nullopt, true}, {"columns-two", std::nullopt, true},
    };
    for (const auto& c : cases) {
        auto pages = pdftotext_pages(c.name);
        // Without this an empty recording would make the loop below run zero times and the case
        // would pass with nothing compared.
        ASSERT_FALSE(pages.empty()) << c.name;
        for (std::size_t index = 0; index < pages.size(); ++index) {
            SCOPED_TRACE(std::string(c.name) + " page " + std::to_string(index + 1));
            // One run per page, so a word that lands on the wrong page earns nothing. The index
            // counts from 0 and --pages from 1.
            std::vector<std::string> arguments = {"--pages", std::to_string(index + 1),
                                                  fixture(std::string(c.name) + ".pdf")};
            if (c.password)
                arguments.insert(arguments.begin(), {"--password", *c.password});
            RunOutput run = run_zarn(arguments);
            ASSERT_EQ(run.exit_status, 0) << run.err;
            std::vector<std::string> words = words_of(run.out);
            // At 0.98 a page of 50 words may miss one (49/50), while on a shorter page a single
            // missing word already fails (48/49 is about 0.9796).
            EXPECT_GE(bag_agreement(pages[index], words), 0.98);
            // The ordered share cannot exceed the share in any order. A failure here alone
            // therefore means that the words are present but in another order.
            if (c.same_order) {
                EXPECT_GE(ordered_agreement(pages[index], words), 0.98);
            }
        }
    }
}

TEST(PdfExtractE2e, OutputModesOnARealFile) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
    };
    const std::string file = fixture("pdftex.pdf");
    // Page numbers in the citations count from 0. In the raw strings "\n" is the two-character
    // JSON escape, while the ordinary "\n" literals after them are the real newlines that end each
    // record.
    const Case cases[] = {
        {"text", {file}, "Computer Modern text with mathematics: \u03b1 + \u03b2 \u2264 \u03b3.\nA line in Helvetica.\n\n\nSecond page, A5.\n"},
        {"markdown", {"-m", file},
         "<!-- zarn:page=0 node=node:"},
        {"chunks by page", {"--out", "chunks", "--chunk-by", "page", file},
         R"({"text":"Computer Modern text with mathematics: α + β ≤ γ.\nA line in Helvetica.","citation":{"page":0,"source":")" +
             file + R"("},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}})" "\n"
             R"({"text":"Second page, A5.","citation":{"page":1,"source":")" + file +
             R"("},"metadata":{"strategy":"page","chunk_index":1,"oversize":false}})" "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        // The expectation itself picks the comparison: one that ends in a newline is the complete
        // output and must match exactly, any other is a prefix. The markdown case breaks off at
        // "node=node:", so the identifier after it is not fixed.
        if (c.out.ends_with('\n')) {
            EXPECT_EQ(run.out, c.out);
        } else {
            EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        }
    }

    RunOutput lines = run_zarn({"-J", file});
    ASSERT_EQ(lines.exit_status, 0);
    std::vector<std::string> records;
    std::istringstream in(lines.out);
    for (std::string line; std::getline(in, line);)
        records.push_back(line);
    // Header, three blocks, one page break, footer.
    ASSERT_EQ(records.size(), 6u) << lines.out;
    // The size check above stops the test on any other count, so these indexes exist. Records 1
    // and 2 are the first page's blocks, 3 the break, 4 the second page's block.
    EXPECT_NE(records[1].find(R"("page":0,"type":"paragraph")"), std::string::npos) << records[1];
    EXPECT_NE(records[3].find(R"("type":"page_break")"), std::string::npos) << records[3];
    EXPECT_NE(records[4].find(R"("page":1,"type":"paragraph")"), std::string::npos) << records[4];
}

// table.pdf holds a 3 x 3 bordered table with a shaded first row, set in
// one regular font, in the upper half of the page.
TEST(PdfExtractE2e, BorderedTableBecomesATableBlock) {
    const std::string file = fixture("table.pdf");
    RunOutput tables = run_zarn({"tables", file});
    ASSERT_EQ(tables.exit_status, 0) << tables.err;
    EXPECT_NE(tables.out.find("Region\tQ1\tQ2\nNorth\t12\t15\nSouth\t9\t11\n"), std::string::npos) << tables.out;
    // The tables command and the tsv output format must give identical bytes, not merely the same
    // cells.
    EXPECT_EQ(run_zarn({"--out", "tsv", file}).out, tables.out);
    // The text shows the table once: its lines are not repeated after it.
    RunOutput text = run_zarn({file});
    ASSERT_EQ(text.exit_status, 0) << text.err;
    EXPECT_NE(text.out.find("Region\tQ1\tQ2"), std::string::npos) << text.out;
    // Equal first and last positions mean that the word does not occur a second time.
    EXPECT_EQ(text.out.find("North"), text.out.rfind("North")) << text.out;

    RunOutput json = run_zarn({"-j", file});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    EXPECT_NE(json.out.find(R"("type":"table")"), std::string::npos) << json.out;
    // Regular type is not a header; the table stands well clear of both
    // page edges.
    EXPECT_NE(json.out.find(R"("num_columns":3,"header_row_count":0,"may_continue_from_previous":false,)"
                            R"("may_continue_to_next":false)"),
              std::string::npos)
        << json.out;
}

// --no-tables leaves table blocks out whether or not images are read (images
// alone still run the full pass); the page's text stays.
TEST(PdfExtractE2e, NoTablesLeavesTableBlocksOut) {
    const std::string file = fixture("table.pdf");
    for (const std::vector<std::string>& flags :
         {std::vector<std::string>{"--no-tables"}, std::vector<std::string>{"--no-tables", "--no-images"}}) {
        // The number of flags, 1 or 2, tells the two sets apart in a failure message.
        SCOPED_TRACE(flags.size());
        std::vector<std::string> json_args = flags;
        json_args.insert(json_args.end(), {"-j", file});
        RunOutput json = run_zarn(json_args);
        ASSERT_EQ(json.exit_status, 0) << json.err;
        EXPECT_EQ(json.out.find(R"("type":"table")"), std::string::npos) << json.out;
        // The cell text has to survive as ordinary page text once no table block holds it.
        EXPECT_NE(json.out.find("Region"), std::string::npos) << json.out;
        std::vector<std::string> tsv_args = flags;
        tsv_args.insert(tsv_args.end(), {"--out", "tsv", file});
        RunOutput tsv = run_zarn(tsv_args);
        // A document that yields no tables is a success with empty output, not an error.
        EXPECT_EQ(tsv.exit_status, 0) << tsv.err;
        EXPECT_EQ(tsv.out, "");
    }
}

TEST(PdfExtractE2e, GoldenJson) {
    for (const char* name : {"tagged", "ghostscript"}) {
        SCOPED_TRACE(name);
        // From the source tree, so that the "source" the golden holds is
        // the same path on every machine.
        RunOptions in_tree;
        in_tree.working_directory = ZARN_SOURCE_DIR;
        // The path is relative and resolves through the working directory set above; fixture()
        // would put the source directory of this machine into the output.
        RunOutput run =
            run_zarn({"--out", "json", "--pretty", "pdf/tests/data/" + std::string(name) + ".pdf"}, in_tree);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        expect_golden(std::string("pdf_") + name + ".json", run.out);
    }
}

// A two-page file whose first page's only content stream does not inflate.
std::string file_with_a_bad_page() {
    // Objects are numbered in the order of these calls, and the references rely on it: 3 and 4 are
    // the pages, 5 the font, 6 the bad stream, 7 the good one. An object inserted in between
    // shifts the numbers after it.
    pdf::testing::MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
               "/Contents 6 0 R >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
               "/Contents 7 0 R >>");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The filter promises zlib data that the bytes are not. The rest of the file is well formed,
    // so the failure stays within the first page.
    pdf.stream("not zlib data", "/Filter /FlateDecode");
    pdf.stream("BT /F1 12 Tf 72 700 Td (Text of the good page) Tj ET");
    pdf.xref_table();
    return pdf.bytes();
}

TEST(PdfExtractE2e, DamagedFilesRecover) {
    TempDir dir;
    const std::string good = read_fixture("libreoffice.pdf");
    const std::size_t startxref = good.rfind("startxref");
    // Searching backwards from before "startxref" skips the "xref" inside that very word and finds
    // the keyword that opens the table. Cutting there removes the table, the trailer and the
    // startxref line together.
    const std::size_t xref = good.rfind("xref", startxref - 1);
    struct Case {
        const char* name;
        std::string bytes;
        std::string out;
        std::string err;
    };
    const std::string libreoffice_text =
        "Quarterly report with Greek \u03b1\u03b2\u03b3 and Cyrillic \u041f\u0440\u0438\u0432\u0435\u0442.\n"
        "A line of monospaced code.\n\n\nSecond page.\n";
    // In the first case the table is still in the file, but offset 1 falls inside the PDF header.
    // In the last case the empty page adds no blank lines to the text, and the warning is given up
    // to the point where its reason would follow.
    const Case cases[] = {
        {"startxref pointing nowhere", good.substr(0, startxref) + "startxref\n1\n%%EOF\n", libreoffice_text,
         "rebuilt xref via repair scan"},
        {"no cross-reference table or trailer", good.substr(0, xref), libreoffice_text,
         "rebuilt xref via repair scan"},
        {"a page whose content does not inflate", file_with_a_bad_page(), "Text of the good page\n",
         "zarn: warning: page 1: page left empty: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({"-v", dir.write("damaged.pdf", c.bytes)});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        // Standard output is compared exactly, but the message only has to occur somewhere in what
        // -v prints.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

// Copies of ghostscript.pdf damaged as files are damaged in transit and on
// disk (pdf/tests/data/damaged/make_damaged.py), with a classic table and
// with a cross-reference stream over object streams. Each opens and gives
// the words of every page that survived.
TEST(PdfExtractE2e, DamagedCopiesOfARealFileGiveTheirText) {
    // Words are split at white space only, so the commas belong to them.
    const std::vector<std::string> first_page = {"Helvetica,", "Times-Roman,", "Palatino,", "embedded"};
    const std::vector<std::string> second_page = {"Courier", "on", "an", "A4", "page"};
    struct Case {
        const char* damage;
        // When false, the second page's words are merely not required; their presence would not
        // fail the case.
        bool second_page_survives;
        const char* warning;  // a piece of what -v reports
    };
    const Case cases[] = {
        {"shifted", true, "rebuilt xref via repair scan"},  // every offset 5 bytes short
        {"junk", true, "PDF header found at offset 80"},
        {"no-xref", true, "rebuilt xref via repair scan"},
        {"no-trailer", true, "rebuilt xref via repair scan"},
        // Cut inside the second page's content stream: the first page is whole.
        {"cut50", false, "rebuilt xref via repair scan"},
        {"cut75", true, "rebuilt xref via repair scan"},
        {"cut90", true, "rebuilt xref via repair scan"},
    };
    // Seven kinds of damage in two layouts make 14 files, named like "classic-shifted.pdf". The
    // same warning is expected for both layouts.
    for (const char* layout : {"classic", "objstm"}) {
        for (const auto& c : cases) {
            const std::string name = std::string(layout) + "-" + c.damage + ".pdf";
            SCOPED_TRACE(name);
            RunOutput run = run_zarn({"-v", fixture("damaged/" + name)});
            ASSERT_EQ(run.exit_status, 0) << run.err;
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
            std::vector<std::string> words = words_of(run.out);
            std::vector<std::string> expected = first_page;
            if (c.second_page_survives)
                expected.insert(expected.end(), second_page.begin(), second_page.end());
            // Tests presence alone; order and number of occurrences do not matter here.
            for (const std::string& word : expected)
                EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word << " in " << run.out;
            // A glyph without a font would read as a replacement character.
            EXPECT_EQ(run.out.find("\xEF\xBF\xBD"), std::string::npos) << run.out;
        }
    }
}

TEST(PdfExtractE2e, RunsAndThreadsGiveTheSameBytes) {
    std::vector<std::string> files;
    for (const char* name : {"libreoffice", "pdftex", "ghostscript", "rotated", "objstreams", "figure", "table",
                             "tagged", "columns-one", "columns-two"})
        files.push_back(fixture(std::string(name) + ".pdf"));
    for (const std::string mode : {"text", "json"}) {
        SCOPED_TRACE(mode);
        // The files stand in the same order in all three runs, so the threaded run must print its
        // results in argument order, whichever file is finished first.
        std::vector<std::string> sequential = {"--out", mode};
        sequential.insert(sequential.end(), files.begin(), files.end());
        std::vector<std::string> threaded = sequential;
        threaded.insert(threaded.begin(), {"--jobs", "4"});
        RunOutput first = run_zarn(sequential);
        // A second identical run shows output that varies from run to run even without threads.
        RunOutput again = run_zarn(sequential);
        RunOutput threads = run_zarn(threaded);
        ASSERT_EQ(first.exit_status, 0) << first.err;
        // Three empty outputs would also be equal, so there must be something to compare.
        EXPECT_FALSE(first.out.empty());
        EXPECT_EQ(again.out, first.out);
        EXPECT_EQ(threads.exit_status, 0);
        EXPECT_EQ(threads.out, first.out);
    }
}

TEST(PdfExtractE2e, VeryVerboseShowsTheReadingOrderTier) {
    RunOutput run = run_zarn({"-vv", fixture("tagged.pdf")});
    ASSERT_EQ(run.exit_status, 0);
    // The second page's tier line is the first page's word for word, and
    // repeated messages are printed once, with their count.
    for (const char* line : {"zarn: info: page 1: Tier 0: 55 spans reordered by structure tree MCIDs\n",
                             "zarn: info: page 1: coherence=1.000, partitions=1, tier=1 (repeated 2 times)\n",
                             "zarn: info: page 2: Tier 0: 16 spans reordered by structure tree MCIDs\n"})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << " in " << run.err;
    // The search is case-sensitive: "tier=" matches the coherence line, which must not appear at
    // -v, but not the "Tier 0:" messages.
    RunOutput quieter = run_zarn({"-v", fixture("tagged.pdf")});
    EXPECT_EQ(quieter.err.find("tier="), std::string::npos);
}

}  // namespace pdf_extract_test
}  // namespace zarn::app::testing
