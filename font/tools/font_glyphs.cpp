// zarn_font_glyphs FONT [--face N]: every glyph of a font program, one line
// each: "id<TAB>name<TAB>advance<TAB>box". Reads TrueType (.ttf), OpenType
// with CFF outlines (.otf), font collections (.ttc, face N, default 0), bare
// CFF and Type 1 (PFA, PFB). The id is the glyph id (for Type 1 the place in
// CharStrings); the name is the 'post' or charset name ("cidNNNNN" in a
// CID-keyed font, "-" when the font names no glyphs); the box is
// "x_min y_min x_max y_max" of the outline, "-" when the glyph draws nothing.
// font/tools/compare_font_glyphs.py checks this against python3-fonttools.
#include "font/src/cff/cff_font.h"
#include "font/src/cff/font_file3.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_outline.h"
#include "font/src/ttf/truetype_post_names.h"
#include "font/src/type1/type1_font.h"
#include "font/src/type1/type1_glyphs.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zarn;
using Bytes = std::vector<std::uint8_t>;

// The big-endian value of `size` bytes at `at`; none past the end.
std::optional<std::uint32_t> get_be(const Bytes& data, std::size_t at, int size) {
    if (at + std::size_t(size) > data.size())
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | data[at + i];
    return value;
}

// Overwrites `size` bytes that must already exist in `out`; the vector does not grow. 172 with
// size 4 gives 00 00 00 AC.
void put_be(Bytes& out, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out[at + i] = std::uint8_t(value >> (8 * (size - 1 - i)));
}

// Face `face` of a collection ("ttcf") as a font of its own: the face's
// table directory with its tables copied after it. Other data unchanged.
std::optional<Bytes> collection_face(const Bytes& data, unsigned face) {
    // Data that is not a collection passes through whole, whatever `face` says.
    if (data.size() < 12 || std::memcmp(data.data(), "ttcf", 4) != 0)
        return data;
    auto count = get_be(data, 8, 4);
    if (!count || face >= *count)
        return std::nullopt;
    auto start = get_be(data, 12 + 4 * std::size_t(face), 4);
    auto tables = start ? get_be(data, std::size_t(*start) + 4, 2) : std::nullopt;
    if (!tables)
        return std::nullopt;
    const std::size_t header = 12 + 16 * std::size_t(*tables);
    // With the whole directory inside the data, each get_be in the loop below has a value to
    // dereference.
    if (*start + header > data.size())
        return std::nullopt;
    Bytes out(data.begin() + *start, data.begin() + *start + header);
    for (std::size_t i = 0; i < *tables; ++i) {
        const std::size_t record = *start + 12 + 16 * i;
        // Table offsets count from the start of the collection, not of the face, so `start` is not
        // added.
        const std::size_t offset = *get_be(data, record + 8, 4);
        const std::size_t length = *get_be(data, record + 12, 4);
        if (offset + length > data.size())
            return std::nullopt;
        // Must run before the insert, while out.size() is still the place where this table will
        // begin. With 10 tables the directory takes 172 bytes, so the first table gets offset 172;
        // if it is 54 bytes long, two zeros pad 226 to 228 for the next one.
        put_be(out, 12 + 16 * i + 8, std::uint32_t(out.size()), 4);
        out.insert(out.end(), data.begin() + offset, data.begin() + offset + length);
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

void print_glyph(std::size_t id, std::string_view name, std::optional<unsigned> advance,
                 const std::optional<font::GlyphOutline>& outline) {
    std::printf("%zu\t%.*s\t", id, int(name.size()), name.data());
    // An advance of 0 prints as 0; only a missing one becomes "-", so the line keeps its four
    // columns.
    if (advance)
        std::printf("%u\t", *advance);
    else
        std::printf("-\t");
    if (outline)
        std::printf("%d %d %d %d\n", outline->bbox.x_min, outline->bbox.y_min, outline->bbox.x_max,
                    outline->bbox.y_max);
    else
        std::printf("-\n");
}

// Like the other two listers it returns the exit status of the program: a parse error goes to
// stderr with 1, leaving stdout to the glyph lines.
int list_truetype(const Bytes& data) {
    auto font = font::parse_truetype(data);
    if (!font.ok()) {
        std::fprintf(stderr, "%s\n", font.error().text().c_str());
        return 1;
    }
    const std::vector<std::string> names = font::truetype_post_glyph_names(data);
    for (std::size_t id = 0; id < font.value().num_glyphs; ++id) {
        const std::uint16_t glyph = std::uint16_t(id);
        // The name list may be shorter than the glyph count or hold empty entries; both fall back
        // to "-".
        std::string_view name = id < names.size() && !names[id].empty() ? std::string_view(names[id]) : "-";
        print_glyph(id, name, font::truetype_advance_width(font.value(), glyph),
                    font::truetype_glyph_outline(font.value(), glyph));
    }
    return 0;
}

int list_cff(const Bytes& data) {
    auto parsed = font::parse_font_file3(data);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s\n", parsed.error().text().c_str());
        return 1;
    }
    const font::CffFont& font = parsed.value();
    std::vector<std::uint32_t> cid_of_glyph;
    if (font.is_cid) {
        // Turns the CID-to-glyph map around. When several CIDs lead to one glyph the highest wins,
        // since later rounds overwrite; a glyph that no CID reaches keeps 0. For cid_to_gid {0, 2,
        // 1, 1}, glyph 1 gets CID 3 and glyph 2 gets CID 1.
        cid_of_glyph.assign(font.num_glyphs, 0);
        for (std::size_t cid = 0; cid < font.cid_to_gid.size(); ++cid) {
            if (font.cid_to_gid[cid] < font.num_glyphs)
                cid_of_glyph[font.cid_to_gid[cid]] = std::uint32_t(cid);
        }
    }
    // Room for "cid", the ten digits of the largest 32-bit value and the NUL. `name` points into
    // this buffer, so each line has to be printed before the next round rewrites it.
    char cid_name[16];
    for (std::size_t id = 0; id < font.num_glyphs; ++id) {
        const std::uint16_t glyph = std::uint16_t(id);
        std::string_view name = "-";
        if (font.is_cid) {
            std::snprintf(cid_name, sizeof cid_name, "cid%05u", unsigned(cid_of_glyph[id]));
            // Glyph 0 is .notdef whatever CID the map gave it.
            name = id == 0 ? std::string_view(".notdef") : std::string_view(cid_name);
        } else if (id < font.names_by_glyph.size() && !font.names_by_glyph[id].empty()) {
            name = font.names_by_glyph[id];
        }
        auto advance = font::cff_glyph_advance(font, glyph);
        print_glyph(id, name, advance ? std::optional<unsigned>(*advance) : std::nullopt,
                    font::cff_glyph_outline(font, glyph));
    }
    return 0;
}

int list_type1(const Bytes& data) {
    auto parsed = font::parse_type1(data);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s\n", parsed.error().text().c_str());
        return 1;
    }
    const font::Type1Font& font = parsed.value();
    // Advances and outlines are looked up by name; the id is only the position in the list and
    // takes no part in the lookup.
    for (std::size_t id = 0; id < font.glyph_names.size(); ++id) {
        const std::string& name = font.glyph_names[id];
        auto advance = font::type1_glyph_advance_by_name(font, name);
        print_glyph(id, name, advance ? std::optional<unsigned>(*advance) : std::nullopt,
                    font::type1_glyph_outline(font, name));
    }
    return 0;
}

}  // namespace

// Exit status 2 means no path was given; 1 means an unreadable file, a missing face or a font that
// does not parse.
int main(int argc, char** argv) {
    std::string path;
    unsigned face = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--face" && i + 1 < argc)
            face = unsigned(std::stoul(argv[++i]));
        else
            path = argv[i];
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: zarn_font_glyphs FONT [--face N]\n");
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Done before the format tests, so that they see the first bytes of the chosen face rather
    // than "ttcf".
    auto program = collection_face(data, face);
    if (!program) {
        std::fprintf(stderr, "no face %u in %s\n", face, path.c_str());
        return 1;
    }
    const auto starts = [&](std::string_view magic) {
        return program->size() >= magic.size() && std::memcmp(program->data(), magic.data(), magic.size()) == 0;
    };
    if (starts("OTTO"))
        return list_cff(*program);
    if (font::has_truetype_magic(*program))
        return list_truetype(*program);
    // A PFA begins with "%!", a PFB with the marker byte 0x80 and segment type 1 for clear text.
    if (starts("%!") || starts("\x80\x01"))
        return list_type1(*program);
    // Bare CFF has no test of its own, so a file of unknown format also ends here and the CFF
    // parser decides.
    return list_cff(*program);
}
