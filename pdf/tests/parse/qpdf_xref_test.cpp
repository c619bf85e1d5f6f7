// Cross-reference maps of files another writer produced: qpdf rewrites a
// small file plainly, with object streams (cross-reference streams and
// compressed objects) and linearized (a first-page section chained by
// /Prev), and its own --show-xref listing is the expected map.
#include "pdf/src/parse/document_parser.h"

#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarn::pdf {
namespace qpdf_xref_test {

using testing::as_bytes;
using testing::MiniPdf;
using testing::RecordingSink;

namespace fs = std::filesystem;

// The shell looks the tool up; without it the tests are skipped, not failed.
bool qpdf_available() {
    return std::system("command -v qpdf >/dev/null 2>&1") == 0;
}

// Binary mode matters because cross-reference offsets count raw bytes. A file that cannot be
// opened reads as an empty string, so callers have to check for that.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs qpdf with its output going to `output`; exit code 3 means it
// succeeded with warnings.
bool run_qpdf(const std::string& arguments, const std::string& output = "/dev/null") {
    // system() returns a wait status, not the exit code, so it has to be unpacked: -1 means that
    // no child could be started, and a child killed by a signal has no exit code.
    int status = std::system(("qpdf " + arguments + " >" + output + " 2>/dev/null").c_str());
    return status != -1 && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

// "N/G: uncompressed; offset = X" and "N/G: compressed; stream = S, index = I"
// lines; other lines (free entries) are not listed by qpdf.
std::map<std::uint32_t, XrefEntry> parse_show_xref(const std::string& text) {
    std::map<std::uint32_t, XrefEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned number = 0, gen = 0;
        unsigned long long offset = 0;
        unsigned stream = 0, index = 0;
        // Both patterns start alike, so the count of conversions tells them apart: on "8/0:
        // compressed; stream = 1, index = 0" the first stops after two, at the word "compressed",
        // and the second goes on to four.
        if (std::sscanf(line.c_str(), "%u/%u: uncompressed; offset = %llu", &number, &gen, &offset) == 3)
            entries[number] = xref::InUse{offset, std::uint16_t(gen)};
        else if (std::sscanf(line.c_str(), "%u/%u: compressed; stream = %u, index = %u", &number, &gen, &stream,
                             &index) == 4)
            entries[number] = xref::Compressed{stream, index};
    }
    return entries;
}

class QpdfXref : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from here before m_dir is set. TearDown still runs, and the empty
        // path tells it that there is nothing to remove.
        if (!qpdf_available())
            GTEST_SKIP() << "qpdf is not on PATH";
        // The process id keeps test processes that run at the same time out of each other's files.
        m_dir = fs::temp_directory_path() / ("zarn_xref_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // The bodies refer to each other by number, which fits only if objects are numbered from 1
        // in the order of these calls: 3 and 5 are the pages, 4 and 6 their contents.
        MiniPdf pdf;
        pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
        pdf.object("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
        pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
        pdf.stream("BT /F1 12 Tf 10 10 Td (Hello) Tj ET");
        pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R >>");
        pdf.stream("BT /F1 12 Tf 10 10 Td (Again) Tj ET");
        pdf.object("<< /Title (t) >>");
        pdf.xref_table("/Info 7 0 R");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // qpdf opens it.
        std::ofstream(m_dir / "in.pdf", std::ios::binary) << pdf.bytes();
    }
    void TearDown() override {
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    fs::path m_dir;
};

// qpdf runs twice for each case, once to rewrite the input and once to list the entries of the
// result. The parser then reads that same result.
TEST_F(QpdfXref, MapsMatchShowXref) {
    struct Case {
        std::string name;
        std::string options;
    };
    const Case cases[] = {
        {"plain", ""},
        {"object streams", "--object-streams=generate"},
        {"linearized", "--linearize"},
        {"linearized with object streams", "--linearize --object-streams=generate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path out = m_dir / "out.pdf";
        ASSERT_TRUE(run_qpdf(c.options + " " + (m_dir / "in.pdf").string() + " " + out.string()));
        ASSERT_TRUE(run_qpdf("--show-xref " + out.string(), (m_dir / "xref.txt").string()));
        auto expected = parse_show_xref(read_file(m_dir / "xref.txt"));
        // An empty listing means that no line matched the patterns; without this check two empty
        // maps would count as a match.
        ASSERT_FALSE(expected.empty());

        std::string bytes = read_file(out);
        auto sink = std::make_shared<RecordingSink>();
        auto structure = parse_document_structure(as_bytes(bytes), sink);
        ASSERT_TRUE(structure.ok()) << structure.error().text();
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);

        std::map<std::uint32_t, XrefEntry> ours;
        // Free entries are left out, as the listing has none to compare them with.
        for (const auto& [number, entry] : structure.value().xref.rows()) {
            if (!entry.is_free())
                ours[number] = entry;
        }
        EXPECT_EQ(ours, expected);
        EXPECT_NE(structure.value().trailer.find("Root"), nullptr);
    }
}

}  // namespace qpdf_xref_test
}  // namespace zarn::pdf
