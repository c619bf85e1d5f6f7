// Builders of small sfnt font programs for the TrueType tests: big-endian
// byte appenders, a table directory that computes its offsets, the header
// tables, simple and composite glyphs, and cmap subtables.
#pragma once

#include "font/src/ttf/truetype_font.h"
#include "font/src/types/glyph_outline.h"
#include "font/tests/byte_builder.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::font::test {

inline void put16(Bytes& out, unsigned value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

inline void put32(Bytes& out, std::uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

inline Bytes be16s(std::initializer_list<unsigned> values) {
    Bytes out;
    for (unsigned value : values)
        put16(out, value);
    return out;
}

// An sfnt program: the version, then the directory with one record per
// table in the order added, then the tables one after another.
class SfntBuilder {
public:
    explicit SfntBuilder(std::uint32_t version = 0x00010000) : m_version(version) {}

    SfntBuilder& table(std::string_view tag, Bytes bytes) {
        m_tables.emplace_back(std::string(tag), std::move(bytes));
        return *this;
    }

    Bytes bytes() const {
        Bytes out;
        put32(out, m_version);
        put16(out, unsigned(m_tables.size()));
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        std::uint32_t offset = std::uint32_t(12 + 16 * m_tables.size());
        for (const auto& [tag, bytes] : m_tables) {
            out.insert(out.end(), tag.begin(), tag.end());
            put32(out, 0);
            put32(out, offset);
            put32(out, std::uint32_t(bytes.size()));
            offset += std::uint32_t(bytes.size());
        }
        for (const auto& entry : m_tables)
            append(out, entry.second);
        return out;
    }

private:
    std::uint32_t m_version;
    std::vector<std::pair<std::string, Bytes>> m_tables;
};

// A 54-byte 'head' with unitsPerEm and indexToLocFormat set.
inline Bytes head_table(unsigned units_per_em = 2048, int index_to_loc_format = 1) {
    Bytes out(54, 0);
    out[18] = std::uint8_t(units_per_em >> 8);
    out[19] = std::uint8_t(units_per_em);
    out[50] = std::uint8_t(unsigned(index_to_loc_format) >> 8);
    out[51] = std::uint8_t(index_to_loc_format);
    return out;
}

// A 'maxp' of version 1.0 (32 bytes) with the hinting limits, or of
// version 0.5 (6 bytes) when `limits` is null.
inline Bytes maxp_table(unsigned glyph_count, const MaxpLimits* limits = nullptr) {
    Bytes out;
    put32(out, limits ? 0x00010000 : 0x00005000);
    put16(out, glyph_count);
    if (!limits)
        return out;
    out.resize(32, 0);
    auto set = [&](std::size_t at, unsigned value) {
        out[at] = std::uint8_t(value >> 8);
        out[at + 1] = std::uint8_t(value);
    };
    set(16, limits->max_twilight_points);
    set(18, limits->max_storage);
    set(20, limits->max_function_defs);
    set(24, limits->max_stack_elements);
    return out;
}

inline Bytes hhea_table(unsigned long_metrics) {
    Bytes out(36, 0);
    out[34] = std::uint8_t(long_metrics >> 8);
    out[35] = std::uint8_t(long_metrics);
    return out;
}

// A simple glyph: header with the given box, the contours' end indices, the
// instructions, one flag per point (on-curve bit only) and 16-bit deltas.
inline Bytes simple_glyph(const std::vector<std::vector<OutlinePoint>>& contours, GlyphBox box = {},
                          const Bytes& instructions = {}) {
    Bytes out;
    put16(out, unsigned(contours.size()));
    put16(out, std::uint16_t(box.x_min));
    put16(out, std::uint16_t(box.y_min));
    put16(out, std::uint16_t(box.x_max));
    put16(out, std::uint16_t(box.y_max));
    unsigned end = 0;
    for (const auto& contour : contours) {
        end += unsigned(contour.size());
        put16(out, end - 1);
    }
    put16(out, unsigned(instructions.size()));
    append(out, instructions);
    for (const auto& contour : contours)
        for (const auto& point : contour)
            out.push_back(point.on_curve ? 1 : 0);
    for (int axis = 0; axis < 2; ++axis) {
        int last = 0;
        for (const auto& contour : contours) {
            for (const auto& point : contour) {
                int value = int(axis == 0 ? point.x : point.y);
                put16(out, std::uint16_t(value - last));
                last = value;
            }
        }
    }
    return out;
}

// One component of a composite glyph; `transform` holds the F2Dot14 words
// that the flags announce (1, 2 or 4 of them).
struct Component {
    std::uint16_t flags = 0x0003;  // words, x/y offsets
    std::uint16_t glyph = 0;
    int arg1 = 0;
    int arg2 = 0;
    std::vector<int> transform;
};

constexpr std::uint16_t more_components = 0x0020;

// A composite glyph of the components in order; each but the last gets the
// more-components flag.
inline Bytes composite_glyph(const std::vector<Component>& components, GlyphBox box = {}) {
    Bytes out;
    put16(out, 0xFFFF);
    put16(out, std::uint16_t(box.x_min));
    put16(out, std::uint16_t(box.y_min));
    put16(out, std::uint16_t(box.x_max));
    put16(out, std::uint16_t(box.y_max));
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        std::uint16_t flags = c.flags;
        if (i + 1 < components.size())
            flags |= more_components;
        put16(out, flags);
        put16(out, c.glyph);
        if (flags & 1) {
            put16(out, std::uint16_t(c.arg1));
            put16(out, std::uint16_t(c.arg2));
        } else {
            out.push_back(std::uint8_t(c.arg1));
            out.push_back(std::uint8_t(c.arg2));
        }
        for (int word : c.transform)
            put16(out, std::uint16_t(word));
    }
    return out;
}

// A format 4 subtable of the segments {start, end, delta} with
// idRangeOffset 0, and the final 0xFFFF segment added.
struct Segment {
    unsigned start;
    unsigned end;
    int delta;
};

inline Bytes cmap_format4(std::vector<Segment> segments) {
    segments.push_back({0xFFFF, 0xFFFF, 1});
    Bytes out;
    unsigned count = unsigned(segments.size());
    put16(out, 4);
    put16(out, 16 + 8 * count);
    put16(out, 0);
    put16(out, 2 * count);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    for (const auto& s : segments)
        put16(out, s.end);
    put16(out, 0);
    for (const auto& s : segments)
        put16(out, s.start);
    for (const auto& s : segments)
        put16(out, std::uint16_t(s.delta));
    for (std::size_t i = 0; i < segments.size(); ++i)
        put16(out, 0);
    return out;
}

// A format 0 subtable: code i maps to glyphs[i], the rest to 0.
inline Bytes cmap_format0(const std::vector<std::pair<unsigned, unsigned>>& codes) {
    Bytes out;
    put16(out, 0);
    put16(out, 262);
    put16(out, 0);
    out.resize(262, 0);
    for (auto [code, glyph] : codes)
        out[6 + code] = std::uint8_t(glyph);
    return out;
}

inline Bytes cmap_format6(unsigned first_code, const std::vector<unsigned>& glyphs) {
    Bytes out;
    put16(out, 6);
    put16(out, 10 + 2 * unsigned(glyphs.size()));
    put16(out, 0);
    put16(out, first_code);
    put16(out, unsigned(glyphs.size()));
    for (unsigned glyph : glyphs)
        put16(out, glyph);
    return out;
}

struct Group {
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t glyph;
};

inline Bytes cmap_format12(const std::vector<Group>& groups) {
    Bytes out;
    put16(out, 12);
    put16(out, 0);
    put32(out, std::uint32_t(16 + 12 * groups.size()));
    put32(out, 0);
    put32(out, std::uint32_t(groups.size()));
    for (const auto& g : groups) {
        put32(out, g.start);
        put32(out, g.end);
        put32(out, g.glyph);
    }
    return out;
}

struct Subtable {
    unsigned platform;
    unsigned encoding;
    Bytes bytes;
};

// A cmap of the subtables in record order.
inline Bytes cmap_table(const std::vector<Subtable>& subtables) {
    Bytes out;
    put16(out, 0);
    put16(out, unsigned(subtables.size()));
    std::uint32_t offset = std::uint32_t(4 + 8 * subtables.size());
    for (const auto& s : subtables) {
        put16(out, s.platform);
        put16(out, s.encoding);
        put32(out, offset);
        offset += std::uint32_t(s.bytes.size());
    }
    for (const auto& s : subtables)
        append(out, s.bytes);
    return out;
}

// A whole font of the given glyph programs (long 'loca', one long metric per
// glyph with advance 100 · (id + 1)) and extra tables after the required ones.
inline Bytes truetype_program(const std::vector<Bytes>& glyphs, const Bytes& cmap = cmap_table({}),
                              const std::vector<std::pair<std::string, Bytes>>& extra = {}) {
    Bytes glyf;
    Bytes loca;
    Bytes hmtx;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        put32(loca, std::uint32_t(glyf.size()));
        append(glyf, glyphs[i]);
        put16(hmtx, unsigned(100 * (i + 1)));
        put16(hmtx, 0);
    }
    put32(loca, std::uint32_t(glyf.size()));
    SfntBuilder builder;
    builder.table("head", head_table()).table("maxp", maxp_table(unsigned(glyphs.size())));
    builder.table("hhea", hhea_table(unsigned(glyphs.size()))).table("cmap", cmap);
    builder.table("loca", loca).table("glyf", glyf).table("hmtx", hmtx);
    for (const auto& [tag, bytes] : extra)
        builder.table(tag, bytes);
    return builder.bytes();
}

// The parsed font of truetype_program; the program must parse.
inline TrueTypeFont truetype_font(const std::vector<Bytes>& glyphs, const Bytes& cmap = cmap_table({})) {
    auto parsed = parse_truetype(truetype_program(glyphs, cmap));
    return parsed.ok() ? std::move(parsed).value() : TrueTypeFont{};
}

// A 'post' of format 2: the glyph name indices and the Pascal strings.
inline Bytes post_format2(const std::vector<unsigned>& indices, const std::vector<std::string>& strings) {
    Bytes out;
    put32(out, 0x00020000);
    out.resize(32, 0);
    put16(out, unsigned(indices.size()));
    for (unsigned index : indices)
        put16(out, index);
    for (const auto& s : strings) {
        out.push_back(std::uint8_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

inline Bytes post_header(std::uint32_t version) {
    Bytes out;
    put32(out, version);
    out.resize(32, 0);
    return out;
}

}  // namespace zarn::font::test
