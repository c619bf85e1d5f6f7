#include "doc/src/properties.h"
#include "doc/src/run_index.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zarn::doc {

// Readable runs in failure messages.
void PrintTo(const DocCharRun& run, std::ostream* out) {
    auto flag = [](std::optional<bool> value) { return value ? (*value ? "on" : "off") : "unset"; };
    *out << "{" << run.cp_start << ".." << run.cp_end << " bold " << flag(run.bold) << " italic "
         << flag(run.italic) << " size " << (run.font_size ? int(*run.font_size) : -1) << " font "
         << (run.font_index ? int(*run.font_index) : -1) << "}";
}

void PrintTo(const DocParaRun& run, std::ostream* out) {
    *out << "{" << run.cp_start << ".." << run.cp_end << " istd " << run.istd << (run.in_table ? " in-table" : "")
         << (run.row_end ? " row-end" : "") << (run.header_row ? " header-row" : "") << "}";
}

namespace properties_test {

using Bytes = std::vector<std::uint8_t>;

void put_u32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        out[at + k] = std::uint8_t(value >> (8 * k));
}

// A bin table: n + 1 FCs (unused, left 0) then the n page numbers.
Bytes bin_table(const std::vector<std::uint32_t>& pages) {
    Bytes out(4 + 8 * pages.size());
    for (std::size_t k = 0; k < pages.size(); ++k)
        put_u32(out, 4 * (pages.size() + 1) + 4 * k, pages[k]);
    return out;
}

enum class Kind { Chpx, Papx };

// One FKP with the given run bounds (crun = fcs.size() - 1) and nothing else.
Bytes fkp(const std::vector<std::uint32_t>& fcs) {
    Bytes page(512);
    for (std::size_t k = 0; k < fcs.size(); ++k)
        put_u32(page, 4 * k, fcs[k]);
    page[511] = std::uint8_t(fcs.size() - 1);
    return page;
}

// Points run i of `page` at byte 2 x b and writes `property` there.
void set_run(Bytes& page, Kind kind, std::size_t i, std::uint8_t b, const Bytes& property) {
    std::size_t offsets = 4 * (std::size_t(page[511]) + 1);
    page[offsets + (kind == Kind::Chpx ? i : 13 * i)] = b;
    std::copy(property.begin(), property.end(), page.begin() + 2 * b);
}

// The WordDocument stream made of the pages and then `trailer`, and a Fib
// whose bin table for `kind` lists the pages in order. A trailer shows reads
// that run past a page.
struct Fixture {
    Bytes table;
    Bytes word;
    Fib fib;
};

Fixture fixture(Kind kind, const std::vector<Bytes>& pages, const Bytes& trailer = {}) {
    Fixture out;
    std::vector<std::uint32_t> numbers;
    for (const Bytes& page : pages) {
        numbers.push_back(std::uint32_t(out.word.size() / 512));
        out.word.insert(out.word.end(), page.begin(), page.end());
    }
    out.word.insert(out.word.end(), trailer.begin(), trailer.end());
    out.table = bin_table(numbers);
    if (kind == Kind::Chpx)
        out.fib.lcbPlcfBteChpx = std::uint32_t(out.table.size());
    else
        out.fib.lcbPlcfBtePapx = std::uint32_t(out.table.size());
    return out;
}

DocCharRun char_run(std::uint32_t cp_start, std::uint32_t cp_end, std::optional<bool> bold = {},
                    std::optional<bool> italic = {}, std::optional<std::uint16_t> font_size = {},
                    std::optional<std::uint16_t> font_index = {}) {
    DocCharRun run;
    run.cp_start = cp_start;
    run.cp_end = cp_end;
    run.bold = bold;
    run.italic = italic;
    run.font_size = font_size;
    run.font_index = font_index;
    return run;
}

DocParaRun para_run(std::uint32_t cp_start, std::uint32_t cp_end, std::uint16_t istd = 0, bool in_table = false,
                    bool row_end = false, bool header_row = false) {
    DocParaRun run;
    run.header_row = header_row;
    run.cp_start = cp_start;
    run.cp_end = cp_end;
    run.istd = istd;
    run.in_table = in_table;
    run.row_end = row_end;
    return run;
}

// One 8-bit piece: CPs 0..1000 at FCs 0x1000..0x13E8.
const std::vector<Piece> text_pieces = {{0, 1000, 0x1000, true}};

std::vector<DocCharRun> char_runs(const Fixture& f, const std::vector<Piece>& pieces = text_pieces) {
    auto runs = parse_chpx_fkp(f.table, f.word, f.fib, pieces);
    EXPECT_TRUE(runs.ok()) << (runs.ok() ? "" : runs.error().text());
    return runs.ok() ? runs.value() : std::vector<DocCharRun>{};
}

std::vector<DocParaRun> para_runs(const Fixture& f, const std::vector<Piece>& pieces = text_pieces) {
    auto runs = parse_papx_fkp(f.table, f.word, f.fib, pieces);
    EXPECT_TRUE(runs.ok()) << (runs.ok() ? "" : runs.error().text());
    return runs.ok() ? runs.value() : std::vector<DocParaRun>{};
}

// The error text of a parse of `kind` that must fail.
std::string failure(Kind kind, const Fixture& f, const std::vector<Piece>& pieces = text_pieces) {
    if (kind == Kind::Chpx) {
        auto runs = parse_chpx_fkp(f.table, f.word, f.fib, pieces);
        return runs.ok() ? "no error" : runs.error().text();
    }
    auto runs = parse_papx_fkp(f.table, f.word, f.fib, pieces);
    return runs.ok() ? "no error" : runs.error().text();
}

TEST(DocSprm, OperandSizeFollowsTheTopThreeBitsOfTheCode) {
    struct Case {
        std::uint16_t code;
        std::size_t operand;
    };
    const Case cases[] = {
        {0x0835, 1}, {0x2416, 1}, {0x4A43, 2}, {0x6400, 4}, {0x8000, 2}, {0xA000, 2}, {0xC615, 4}, {0xE000, 3},
    };
    for (const Case& c : cases) {
        // The variable-size code carries a length byte of 3.
        Bytes area = {std::uint8_t(c.code), std::uint8_t(c.code >> 8), 3, 0, 0, 0, 0xAA, 0xBB};
        std::size_t position = 0;
        auto sprm = next_sprm(area, position);
        ASSERT_TRUE(sprm) << std::hex << c.code;
        EXPECT_EQ(sprm->code, c.code);
        EXPECT_EQ(sprm->operand.size(), c.operand) << std::hex << c.code;
        EXPECT_EQ(sprm->operand.data(), area.data() + 2);
        EXPECT_EQ(position, 2 + c.operand);
    }
}

TEST(DocSprm, DamagedTailsEndTheIterationSilently) {
    const Bytes cases[] = {
        {},                        // nothing
        {0x35},                    // one byte: no room for a code
        {0x15, 0xC6},              // variable operand without its length byte
        {0x15, 0xC6, 4, 1, 2, 3},  // length byte says 4, only 3 follow
        {0x43, 0x4A, 0x18},        // u16 operand cut by the area's end
    };
    for (const Bytes& area : cases) {
        std::size_t position = 0;
        EXPECT_FALSE(next_sprm(area, position)) << area.size();
        EXPECT_EQ(position, 0u);
    }
    // A good sprm followed by a cut one yields the first, then ends.
    Bytes area = {0x35, 0x08, 0x01, 0x43, 0x4A, 0x18};
    std::size_t position = 0;
    ASSERT_TRUE(next_sprm(area, position));
    EXPECT_FALSE(next_sprm(area, position));
}

TEST(DocPlcfBte, SizesAndBounds) {
    const Bytes table(64);
    struct Case {
        std::uint32_t fc;
        std::uint32_t lcb;
        std::string error;  // empty: success
    };
    const Case cases[] = {
        {0, 0, ""},
        {0, 4, ""},
        {0, 3, "PlcfBte too small: 3 bytes, need at least 4"},
        {60, 12, "PlcfBte out of bounds: offset 60..72, table stream length 64"},
        {0xFFFFFFF0, 0x20, "PlcfBte out of bounds: offset 4294967280..4294967312, table stream length 64"},
        {0, 13, "PlcfBte size mismatch: (size - 4) = 9 is not divisible by 8"},
    };
    for (const Case& c : cases) {
        auto pages = parse_plcf_bte(table, c.fc, c.lcb);
        if (c.error.empty()) {
            ASSERT_TRUE(pages.ok()) << pages.error().text();
            EXPECT_TRUE(pages.value().empty());
        } else {
            ASSERT_FALSE(pages.ok()) << c.lcb;
            EXPECT_EQ(pages.error().text(), c.error);
        }
    }
}

TEST(DocPlcfBte, PageNumbersFollowTheFcsAndUseAllTheirBits) {
    Bytes table(4);  // the table starts at fc 4
    Bytes bte = bin_table({3, 0xFFFFFFFF});
    table.insert(table.end(), bte.begin(), bte.end());
    put_u32(table, 4, 0x11111111);  // FCs are not taken as page numbers
    auto pages = parse_plcf_bte(table, 4, std::uint32_t(bte.size()));
    ASSERT_TRUE(pages.ok()) << pages.error().text();
    EXPECT_EQ(pages.value(), (std::vector<std::uint32_t>{3, 0xFFFFFFFF}));
}

TEST(DocPlcfBte, EntryCountIsCapped) {
    Bytes table(4 + 8 * std::size_t(max_bte_entries + 1));
    auto at_limit = parse_plcf_bte(table, 0, 4 + 8 * max_bte_entries);
    ASSERT_TRUE(at_limit.ok()) << at_limit.error().text();
    EXPECT_EQ(at_limit.value().size(), max_bte_entries);
    auto over = parse_plcf_bte(table, 0, std::uint32_t(table.size()));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().text(), "too many BTE entries: 100001, maximum is 100000");
}

TEST(DocFkp, EmptyBinTableGivesNoRuns) {
    Fixture f = fixture(Kind::Chpx, {});
    f.fib.lcbPlcfBteChpx = 0;
    EXPECT_TRUE(char_runs(f).empty());
    f.fib.lcbPlcfBtePapx = 0;
    EXPECT_TRUE(para_runs(f).empty());
}

TEST(DocFkp, DamagedBinTablesAndPagesFailTheWholeParse) {
    Bytes good = fkp({0x1000, 0x1010});
    Bytes crun200 = good;
    crun200[511] = 200;
    Bytes crun127 = good;
    crun127[511] = 127;
    struct Case {
        Kind kind;
        std::vector<Bytes> pages;
        int cut;  // bytes removed from the end of the WordDocument stream
        std::string error;
    };
    const Case cases[] = {
        {Kind::Chpx, {good, good}, 1,
         "parsing ChpxFkp page 1 at offset 0x200: "
         "ChpxFkp page out of bounds: offset 512..1024, WordDocument stream length 1023"},
        {Kind::Papx, {good, good}, 1,
         "parsing PapxFkp page 1 at offset 0x200: "
         "PapxFkp page out of bounds: offset 512..1024, WordDocument stream length 1023"},
        {Kind::Chpx, {good, crun200}, 0,
         "parsing ChpxFkp page 1 at offset 0x200: ChpxFkp crun too large: 200, maximum is 127"},
        {Kind::Papx, {crun200}, 0, "parsing PapxFkp page 0 at offset 0x0: PapxFkp crun too large: 200, maximum is 127"},
        {Kind::Chpx, {crun127}, 0,
         "parsing ChpxFkp page 0 at offset 0x0: ChpxFkp rgfc exceeds page: need 512 bytes for 128 FCs"},
        {Kind::Papx, {crun127}, 0,
         "parsing PapxFkp page 0 at offset 0x0: PapxFkp rgfc exceeds page: need 512 bytes for 128 FCs"},
    };
    for (const Case& c : cases) {
        Fixture f = fixture(c.kind, c.pages);
        f.word.resize(f.word.size() - c.cut);
        EXPECT_EQ(failure(c.kind, f), c.error);
    }

    // The bin table's own failure names the table.
    Fixture f = fixture(Kind::Papx, {good});
    f.fib.lcbPlcfBtePapx = 13;
    f.table.resize(13);
    EXPECT_EQ(failure(Kind::Papx, f),
              "parsing PlcfBtePapx: PlcfBte size mismatch: (size - 4) = 9 is not divisible by 8");
    f = fixture(Kind::Chpx, {good});
    f.fib.fcPlcfBteChpx = 1;
    EXPECT_EQ(failure(Kind::Chpx, f), "parsing PlcfBteChpx: PlcfBte out of bounds: offset 1..13, table stream length 12");
}

TEST(DocFkp, HugePageNumberIsOutOfBoundsWithoutWrapping) {
    Fixture f = fixture(Kind::Chpx, {fkp({0x1000, 0x1010})});
    put_u32(f.table, 8, 0xFFFFFFFF);
    EXPECT_EQ(failure(Kind::Chpx, f),
              "parsing ChpxFkp page 0 at offset 0x1FFFFFFFE00: ChpxFkp page out of bounds: "
              "offset 2199023255040..2199023255552, WordDocument stream length 512");
}

TEST(DocFkp, PageWithoutRunsContributesNothing) {
    Bytes empty(512);
    Bytes one = fkp({0x1000, 0x1004});
    Fixture f = fixture(Kind::Chpx, {empty, one});
    EXPECT_EQ(char_runs(f), (std::vector<DocCharRun>{char_run(0, 4)}));
    f = fixture(Kind::Papx, {empty, one});
    EXPECT_EQ(para_runs(f), (std::vector<DocParaRun>{para_run(0, 4)}));
}

// Paragraph runs interned as their pages are read are the runs of the
// list parse, as long as the pages give them in CP order; pages listed out
// of order, one listed twice, or pieces that put later text first stop the
// interning, and the caller reads the list instead.
TEST(DocFkp, ParagraphRunsInternedAsReadEqualTheListOrFallBack) {
    Bytes first = fkp({0x1000, 0x1004, 0x1008});
    set_run(first, Kind::Papx, 0, 128, {1, 0x02, 0x00});  // istd 2
    set_run(first, Kind::Papx, 1, 130, {1, 0x03, 0x00});  // istd 3
    Bytes second = fkp({0x1008, 0x100C, 0x1010});
    set_run(second, Kind::Papx, 0, 128, {1, 0x02, 0x00});
    const std::vector<Piece> later_bytes_first = {{0, 8, 0x1008, true}, {8, 1000, 0x1000, true}};
    struct Case {
        const char* name;
        std::vector<std::uint32_t> order;  // of the bin table, pages 0 and 1
        std::vector<Piece> pieces;
        bool falls_back;
    };
    const Case cases[] = {
        {"pages in order", {0, 1}, text_pieces, false},
        {"pages out of order", {1, 0}, text_pieces, true},
        {"a page listed twice", {0, 0}, text_pieces, true},
        {"pieces that put later text first", {0, 1}, later_bytes_first, true},
        {"one piece's text across both pages", {0, 1}, {{0, 2, 0x0FF0, true}, {2, 1000, 0x1002, true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = fixture(Kind::Papx, {first, second});
        f.table = bin_table(c.order);
        const std::vector<DocParaRun> listed = para_runs(f, c.pieces);
        ASSERT_FALSE(listed.empty());
        ParaRunInterner interner;
        auto parsed = parse_papx_fkp_into(f.table, containers::CfbStreamStretches(f.word), f.fib, c.pieces, {},
                                          interner);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(interner.fell_back(), c.falls_back);
        if (c.falls_back)
            continue;
        const DocParaRuns interned = std::move(interner).finish();
        EXPECT_EQ(expand_para_runs(interned), listed);
        EXPECT_EQ(interned, intern_para_runs(listed));
        // istd 2 met twice, istd 3 and the run with no properties
        EXPECT_EQ(interned.properties.size(), 3u);
    }
}

TEST(DocFkp, CharacterPropertiesFromSprms) {
    struct Case {
        const char* name;
        std::uint8_t b;
        Bytes chpx;  // cb, then the sprms
        DocCharRun expect;
    };
    const Case cases[] = {
        {"no chpx", 0, {}, char_run(0, 16)},
        {"empty chpx", 40, {0}, char_run(0, 16)},
        {"toggle value counts as on", 40, {3, 0x35, 0x08, 0x81}, char_run(0, 16, true)},
        {"later sprm overrides", 40, {6, 0x35, 0x08, 0x01, 0x35, 0x08, 0x00}, char_run(0, 16, false)},
        {"all four fields", 40,
         {14, 0x36, 0x08, 0x00, 0x43, 0x4A, 0x18, 0x00, 0x4F, 0x4A, 0x02, 0x01, 0x35, 0x08, 0x01},
         char_run(0, 16, true, false, 24, 0x102)},
        // Other codes, whose operands hold bytes that look like a bold
        // sprm, are stepped over whole.
        {"unused sprms are skipped by size", 40,
         {15, 0x15, 0xC6, 0x02, 0x35, 0x08, 0x43, 0x4A, 0x20, 0x00, 0x00, 0x64, 0x35, 0x08, 0x01, 0x00},
         char_run(0, 16, {}, {}, 32)},
        // The area ends one byte after the code 0x4A43: its operand is cut.
        {"font size cut by cb", 40, {6, 0x36, 0x08, 0x01, 0x43, 0x4A, 0x18, 0x00}, char_run(0, 16, {}, true)},
        // A CHPX at byte 510 has only byte 511 left for sprms; past it
        // the trailer would read as a bold sprm.
        {"area cut at the page end", 255, {6}, char_run(0, 16)},
    };
    for (const Case& c : cases) {
        Bytes page = fkp({0x1000, 0x1010});
        set_run(page, Kind::Chpx, 0, c.b, c.chpx);
        Fixture f = fixture(Kind::Chpx, {page}, {0x08, 0x00, 0x35, 0x08, 0x01, 0x00});
        EXPECT_EQ(char_runs(f), (std::vector<DocCharRun>{c.expect})) << c.name;
    }
}

TEST(DocFkp, ParagraphPropertiesFromPapx) {
    struct Case {
        const char* name;
        std::uint8_t b;
        Bytes papx;
        DocParaRun expect;
    };
    const Case cases[] = {
        {"no papx", 0, {}, para_run(0, 16)},
        {"papx at the page's last bytes", 255, {1}, para_run(0, 16)},
        {"cb 1: istd only", 40, {1, 0x0F, 0x00}, para_run(0, 16, 15)},
        {"cb 4 reads five bytes of sprms", 40, {4, 0x02, 0x00, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01},
         para_run(0, 16, 2, true)},
        {"cb 5 reads seven", 40, {5, 0x02, 0x00, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01},
         para_run(0, 16, 2, true, true)},
        {"a header row's end mark", 40, {6, 0x02, 0x00, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01, 0x04, 0x34, 0x01},
         para_run(0, 16, 2, true, true, true)},
        {"a header flag turned off", 40, {0, 6, 0x02, 0x00, 0x04, 0x34, 0x01, 0x04, 0x34, 0x00},
         para_run(0, 16, 2)},
        {"cb 0, cb2 3: istd after cb2 and four bytes", 40, {0, 3, 0x22, 0x01, 0x16, 0x24, 0x81, 0x17, 0x24, 0x01},
         para_run(0, 16, 0x122, true)},
        {"later flag overrides", 40, {0, 5, 0x01, 0x00, 0x16, 0x24, 0x01, 0x16, 0x24, 0x00, 0, 0},
         para_run(0, 16, 1, false)},
        {"cb 0, cb2 0: no sprms", 40, {0, 0, 0x07, 0x00, 0x16, 0x24, 0x01}, para_run(0, 16, 7)},
        // The istd's high byte is the page's crun byte (1); the trailer
        // past the page would read as in-table.
        {"area cut at 512", 254, {0, 200, 0x03, 0x01}, para_run(0, 16, 0x103)},
    };
    for (const Case& c : cases) {
        Bytes page = fkp({0x1000, 0x1010});
        set_run(page, Kind::Papx, 0, c.b, c.papx);
        Fixture f = fixture(Kind::Papx, {page}, {0x16, 0x24, 0x01, 0x16, 0x24, 0x01});
        EXPECT_EQ(para_runs(f), (std::vector<DocParaRun>{c.expect})) << c.name;
    }
}

TEST(DocFkp, RowEndMarkKeepsItsRowDefinition) {
    // sprmTDefTable, whose size is a u16: two cells with right edges 1000
    // and 3000 twips, the first starting a merge down its column, the second
    // merged with the first; then sprmTVertMerge makes the second continue a
    // merge from above.
    Bytes definition = {0x08, 0xD6, 48, 0, 2, 0x00, 0x00, 0xE8, 0x03, 0xB8, 0x0B};
    Bytes first_cell(20, 0);
    first_cell[0] = 0x60;
    Bytes second_cell(20, 0);
    second_cell[0] = 0x02;
    definition.insert(definition.end(), first_cell.begin(), first_cell.end());
    definition.insert(definition.end(), second_cell.begin(), second_cell.end());
    Bytes papx = {0, 32, 0x02, 0x00, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01};
    papx.insert(papx.end(), definition.begin(), definition.end());
    papx.insert(papx.end(), {0x2B, 0xD6, 2, 1, 1});

    Bytes page = fkp({0x1000, 0x1010});
    set_run(page, Kind::Papx, 0, 40, papx);
    Fixture f = fixture(Kind::Papx, {page}, {});
    DocParaRun expect = para_run(0, 16, 2, true, true);
    expect.cells = {{1000, false, core::VerticalMerge::Start}, {3000, true, core::VerticalMerge::Continue}};
    EXPECT_EQ(para_runs(f), (std::vector<DocParaRun>{expect}));
}

TEST(DocFkp, HugePapxIsReadFromTheDataStream) {
    // The Data stream: junk, then at offset 4 a count of 6 and the sprms
    // in-table and row-end; at offset 12 a count past the stream's end and a
    // huge-PAPX sprm of its own, which is not followed.
    const Bytes data = {9, 9, 9, 9, 6, 0, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01,
                        40, 0, 0x16, 0x24, 0x01, 0x46, 0x66, 4, 0, 0, 0};
    // The same end mark's properties with the header row flag.
    const Bytes header_data = {9, 9, 9, 9, 9, 0, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01, 0x04, 0x34, 0x01};
    struct Case {
        const char* name;
        std::uint8_t offset;  // the huge-PAPX operand's low byte
        bool with_data;
        DocParaRun expect;
        const Bytes* stream = nullptr;  // `data` when none
    };
    const Case cases[] = {
        {"properties from the Data stream", 4, true, para_run(0, 16, 2, true, true)},

        {"a count past the end is cut, a nested huge PAPX ignored", 12, true, para_run(0, 16, 2, true)},
        {"an offset past the end gives nothing", 200, true, para_run(0, 16, 2)},
        {"no Data stream", 4, false, para_run(0, 16, 2)},
        {"a header row's end mark", 4, true, para_run(0, 16, 2, true, true, true), &header_data},
    };
    for (const Case& c : cases) {
        Bytes page = fkp({0x1000, 0x1010});
        // cb 5: istd 2, then sprm 0x6646 with its four-byte offset and one spare byte.
        set_run(page, Kind::Papx, 0, 40, {5, 0x02, 0x00, 0x46, 0x66, c.offset, 0, 0, 0, 0});
        Fixture f = fixture(Kind::Papx, {page});
        int loads = 0;
        const DataStreamSource source = [&]() -> std::span<const std::uint8_t> {
            ++loads;
            return c.with_data ? std::span<const std::uint8_t>(c.stream ? *c.stream : data)
                               : std::span<const std::uint8_t>();
        };
        auto runs = parse_papx_fkp(f.table, f.word, f.fib, text_pieces, source);
        EXPECT_EQ(loads, 1) << c.name;
        ASSERT_TRUE(runs.ok()) << c.name;
        EXPECT_EQ(runs.value(), (std::vector<DocParaRun>{c.expect})) << c.name;
    }
}

TEST(DocFkp, DataStreamIsReadOnlyWhenAHugePapxNeedsIt) {
    Bytes page = fkp({0x1000, 0x1010});
    set_run(page, Kind::Papx, 0, 40, {4, 0x02, 0x00, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01});
    Fixture f = fixture(Kind::Papx, {page});
    int loads = 0;
    const DataStreamSource source = [&]() -> std::span<const std::uint8_t> {
        ++loads;
        return {};
    };
    ASSERT_TRUE(parse_papx_fkp(f.table, f.word, f.fib, text_pieces, source).ok());
    EXPECT_EQ(loads, 0);
}

// A page listed again and again with every run pointing at one large area
// of the Data stream reads that area once.
TEST(DocFkp, EachHugePapxOffsetIsReadOnce) {
    Bytes data = {0xF0, 0xFF};  // a count of 65,520 bytes of sprms
    for (int i = 0; i < 65'520 / 3; ++i)
        data.insert(data.end(), {0x16, 0x24, 0x01});
    Bytes page = fkp({0x1000, 0x1010});
    set_run(page, Kind::Papx, 0, 40, {5, 0x02, 0x00, 0x46, 0x66, 0, 0, 0, 0, 0});
    std::vector<Bytes> pages(20'000, page);
    Fixture f = fixture(Kind::Papx, pages);
    const DataStreamSource source = [&]() -> std::span<const std::uint8_t> { return data; };
    auto runs = parse_papx_fkp(f.table, f.word, f.fib, text_pieces, source);
    ASSERT_TRUE(runs.ok());
    ASSERT_EQ(runs.value().size(), 20'000u);
    EXPECT_TRUE(runs.value().back().in_table);
}

TEST(DocFkp, OffsetBytesPastThePageDropTheirRuns) {
    // 126 character runs: offset bytes at 508 + i, so runs 0..2 only.
    std::vector<std::uint32_t> fcs;
    for (std::uint32_t k = 0; k <= 126; ++k)
        fcs.push_back(0x1000 + k);
    EXPECT_EQ(char_runs(fixture(Kind::Chpx, {fkp(fcs)})).size(), 3u);
    // 40 paragraph runs: entries at 164 + 13 x i, so runs 0..26 only.
    fcs.resize(41);
    EXPECT_EQ(para_runs(fixture(Kind::Papx, {fkp(fcs)})).size(), 27u);
}

TEST(DocFkp, RunBoundsMapThroughThePieces) {
    // CPs 0..10 as 8-bit text at 0x100, CPs 10..20 as UTF-16 at 0x200.
    const std::vector<Piece> pieces = {{0, 10, 0x100, true}, {10, 20, 0x200, false}};
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t end;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> cps;
    };
    const Case cases[] = {
        {"8-bit: one CP per byte", 0x102, 0x106, std::pair{2u, 6u}},
        {"UTF-16: one CP per two bytes", 0x202, 0x207, std::pair{11u, 13u}},
        {"across both pieces", 0x105, 0x208, std::pair{5u, 14u}},
        {"end just past the piece maps to cp_end", 0x100, 0x10A, std::pair{0u, 10u}},
        {"UTF-16 end included", 0x210, 0x214, std::pair{18u, 20u}},
        {"flag bits above bit 29 are ignored", 0xC0000102, 0x40000104, std::pair{2u, 4u}},
        {"start in no piece", 0x0FF, 0x104, std::nullopt},
        {"end in no piece", 0x102, 0x10B, std::nullopt},
        {"reversed", 0x106, 0x102, std::nullopt},
        {"empty", 0x106, 0x106, std::nullopt},
        {"empty after halving", 0x204, 0x205, std::nullopt},
    };
    for (const Case& c : cases) {
        Fixture f = fixture(Kind::Chpx, {fkp({c.start, c.end})});
        auto runs = char_runs(f, pieces);
        if (c.cps)
            EXPECT_EQ(runs, (std::vector<DocCharRun>{char_run(c.cps->first, c.cps->second)})) << c.name;
        else
            EXPECT_TRUE(runs.empty()) << c.name;
    }
}

TEST(DocFkp, NoPiecesGiveNoRunsButPagesAreStillChecked) {
    Fixture f = fixture(Kind::Papx, {fkp({0x1000, 0x1010})});
    EXPECT_TRUE(para_runs(f, {}).empty());
    f.word.pop_back();
    EXPECT_NE(failure(Kind::Papx, f, {}), "no error");
}

TEST(DocFkp, RunsAreSortedStablyByCpStart) {
    // Page 0: CPs 20..32, a reversed run (dropped), 0..5 bold; page 1:
    // 0..3 italic, 3..5, 5..9.
    Bytes first = fkp({0x1014, 0x1020, 0x1000, 0x1005});
    set_run(first, Kind::Chpx, 2, 60, {3, 0x35, 0x08, 0x01});
    Bytes second = fkp({0x1000, 0x1003, 0x1005, 0x1009});
    set_run(second, Kind::Chpx, 0, 60, {3, 0x36, 0x08, 0x01});
    auto runs = char_runs(fixture(Kind::Chpx, {first, second}));
    const std::vector<DocCharRun> expect = {
        char_run(0, 5, true), char_run(0, 3, std::nullopt, true), char_run(3, 5), char_run(5, 9), char_run(20, 32),
    };
    EXPECT_EQ(runs, expect);
}

TEST(DocFkp, ManyRunsWithOneStartKeepTheirReadOrder) {
    // Two pages of 30 runs each over CPs 10..15 (every other run is
    // reversed and dropped), told apart by their font index, after a run
    // at CP 20; enough equal keys that an unstable sort would mix them.
    std::vector<Bytes> pages;
    std::vector<DocCharRun> expect;
    for (std::uint16_t p = 0; p < 2; ++p) {
        std::vector<std::uint32_t> fcs = {0x1014, 0x1018};
        for (int k = 0; k < 30; ++k) {
            fcs.push_back(0x100A);
            fcs.push_back(0x100F);
        }
        Bytes page = fkp(fcs);
        for (std::uint16_t k = 0; k < 30; ++k) {
            auto font = std::uint16_t(100 * p + k);
            set_run(page, Kind::Chpx, 2 + 2 * k, std::uint8_t(160 + 3 * k),
                    {4, 0x4F, 0x4A, std::uint8_t(font), std::uint8_t(font >> 8)});
            expect.push_back(char_run(10, 15, {}, {}, {}, font));
        }
        pages.push_back(page);
    }
    expect.push_back(char_run(20, 24));
    expect.push_back(char_run(20, 24));
    EXPECT_EQ(char_runs(fixture(Kind::Chpx, pages)), expect);
}

TEST(DocFcMap, AgreesWithAWalkOverThePiecesInListOrder) {
    std::mt19937 random(32);
    for (int round = 0; round < 200; ++round) {
        std::vector<Piece> pieces(1 + random() % 8);
        for (Piece& piece : pieces) {
            piece.cp_start = random() % 50;
            piece.cp_end = random() % 60;
            piece.fc = random() % 100;
            piece.compressed = random() % 2;
        }
        if (round % 10 == 0)
            pieces[0] = {0, 0xFFFFFFFF, 0x3FFFFFF0, false};  // runs far beyond 2^30
        FcMap map = build_fc_map(pieces);
        for (std::uint32_t fc = 0; fc < 200; ++fc) {
            std::optional<std::uint32_t> expect;
            for (const Piece& piece : pieces) {
                if (piece.cp_end < piece.cp_start)
                    continue;
                std::uint64_t length = std::uint64_t(piece.cp_end - piece.cp_start) * (piece.compressed ? 1 : 2);
                if (fc >= piece.fc && fc <= piece.fc + length) {
                    expect = piece.cp_start + (fc - piece.fc) / (piece.compressed ? 1 : 2);
                    break;
                }
            }
            ASSERT_EQ(fc_to_cp(map, pieces, fc), expect) << "round " << round << " fc " << fc;
        }
        ASSERT_EQ(fc_to_cp(map, pieces, 0x3FFFFFFF).has_value(), round % 10 == 0);
    }
}

TEST(DocFcMap, ManyOverlappingPiecesStayFast) {
    // A million pieces over one range: every lookup must still be a search.
    std::vector<Piece> pieces(1'000'000, Piece{0, 100'000, 0x1000, true});
    pieces.push_back({0, 10, 0x100, true});
    FcMap map = build_fc_map(pieces);
    EXPECT_EQ(map.segments.size(), 2u);
    for (std::uint32_t fc = 0; fc < 100'000; ++fc)
        ASSERT_EQ(fc_to_cp(map, pieces, 0x1000 + fc), fc);
    EXPECT_EQ(fc_to_cp(map, pieces, 0x105), 5u);
}

TEST(DocSprm, MarksOfDeletedAndHiddenTextAndTheCharacterStyle) {
    struct Case {
        const char* name;
        Bytes area;
        std::optional<bool> deleted;
        std::optional<bool> vanish;
        std::optional<std::uint16_t> style;
    };
    const Case cases[] = {
        {"deleted", {0x00, 0x08, 0x01}, true, {}, {}},
        {"deletion turned off", {0x00, 0x08, 0x00}, false, {}, {}},
        // An insertion mark changes nothing: inserted text is plain text.
        {"inserted", {0x01, 0x08, 0x01}, {}, {}, {}},
        {"hidden", {0x3C, 0x08, 0x01}, {}, true, {}},
        {"hidden by toggle", {0x3C, 0x08, 0x81}, {}, true, {}},
        {"character style 15", {0x30, 0x4A, 0x0F, 0x00}, {}, {}, 15},
        {"later mark wins", {0x3C, 0x08, 0x01, 0x3C, 0x08, 0x00}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocCharRun run;
        apply_char_sprms(c.area, run);
        EXPECT_EQ(run.deleted, c.deleted);
        EXPECT_EQ(run.vanish, c.vanish);
        EXPECT_EQ(run.style, c.style);
    }
}

TEST(DocSprm, OutlineLevelAndListReferenceOfAParagraph) {
    struct Case {
        const char* name;
        Bytes area;
        DocParagraphFormat format;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"outline level 1", {0x40, 0x26, 0x01}, {1, {}, {}}},
        {"list override 2 at level 1", {0x0A, 0x26, 0x01, 0x0B, 0x46, 0x02, 0x00}, {{}, 2, 1}},
        {"no numbering over a style's", {0x0B, 0x46, 0x00, 0x00}, {{}, 0, {}}},
        // A list override cut by the area's end is left unset.
        {"cut operand", {0x0B, 0x46, 0x02}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocParagraphFormat format;
        apply_paragraph_format_sprms(c.area, format);
        EXPECT_EQ(format, c.format);
    }
}

}  // namespace properties_test
}  // namespace zarn::doc
