// The decoding font of a PDF font dictionary: what text extraction needs to
// turn shown strings into text and to measure them. The PDF font loader fills
// these records; the font component reads them and never depends on the PDF
// layer, so nothing here points back into a PDF file.
#pragma once

#include "font/src/builtin_encoding.h"
#include "font/src/cid_collections.h"
#include "font/src/cmap_parser.h"
#include "font/src/tounicode.h"

#include "core/src/geometry.h"
#include "core/src/values.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <utility>
#include <vector>

namespace zarn::font {

// How a font's glyphs will be found (exactly, by substitution or by a generic
// family); the record is shared with the document model.
using FontResolution = core::FontResolution;

// Which font descriptor stream supplied the embedded program. The numbers
// are stored with the font and passed on with font assets.
enum class ProgramKind : std::uint8_t {
    FontFile2 = 0,  // TrueType
    FontFile3 = 1,  // compact font format
    FontFile = 2,   // Type 1
    None = 3,
};

// The /Subtype of a simple font (Type1 also for any other subtype).
enum class SimpleFontKind : std::uint8_t {
    Type1 = 0,
    TrueType = 1,
    MMType1 = 2,
};

// A named base encoding, decoded on demand through the built-in tables.
struct NamedEncoding {
    BuiltinEncoding kind = BuiltinEncoding::StandardEncoding;
    bool operator==(const NamedEncoding&) const = default;
};

// A final code-to-character table: the base encoding with /Differences
// applied, or a math encoding table.
struct EncodingTable {
    std::array<std::optional<char32_t>, 256> code_points{};
    bool operator==(const EncodingTable&) const = default;
};

struct SimpleEncoding {
    std::variant<NamedEncoding, EncodingTable> value;
    bool operator==(const SimpleEncoding&) const = default;
};

// The code point the encoding gives a code, or none.
std::optional<char32_t> simple_encoding_char(const SimpleEncoding& encoding, std::uint8_t code);

// /FirstChar and /Widths: entry i is the width of code first_char + i, in
// thousandths of text space (Type 3: in glyph space).
struct SimpleWidths {
    std::uint32_t first_char = 0;
    std::vector<double> widths;
    bool operator==(const SimpleWidths&) const = default;
};

// One /Differences pair.
struct CodeGlyphName {
    std::uint8_t code = 0;
    std::string name;
    bool operator==(const CodeGlyphName&) const = default;
};

struct CidWidth {
    std::uint32_t cid = 0;
    double width = 0;
    bool operator==(const CidWidth&) const = default;
};

// The /W widths of a CID font: an ordered map from CID to width, kept as a
// sorted vector because it is read once per glyph and written only by the
// loader (in ascending order, usually, which appends).
class CidWidthMap {
public:
    // Sets the width of a CID, replacing an earlier one.
    void set(std::uint32_t cid, double width);
    std::optional<double> find(std::uint32_t cid) const;
    std::span<const CidWidth> entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool operator==(const CidWidthMap& other) const { return m_entries == other.m_entries; }

private:
    void extend_dense(std::uint32_t cid);

    std::vector<CidWidth> m_entries;  // ascending CID, unique
    // The widths of the CIDs below its size, indexed by CID, NaN where none
    // is set. Most fonts number their glyphs densely from 0, so a glyph's
    // width is one load instead of a search; it grows only while it stays
    // at most about twice the entries, so a sparse map keeps none.
    std::vector<double> m_dense;
    bool m_dense_stopped = false;  // a NaN width was set: NaN cannot mark "none"
};

// An embedded program's decoded bytes, shared read-only by the font, the
// resolver's decoded-stream cache and the asset record a page run publishes,
// rather than copied between them. Equal when the bytes are.
struct ProgramBytes {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;

    ProgramBytes() = default;
    explicit ProgramBytes(std::shared_ptr<const std::vector<std::uint8_t>> shared) : bytes(std::move(shared)) {}
    // Takes the bytes over; never copies them.
    ProgramBytes(std::vector<std::uint8_t>&& owned)
        : bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(owned))) {}

    explicit operator bool() const { return bytes != nullptr; }
    const std::vector<std::uint8_t>& operator*() const { return *bytes; }
    const std::vector<std::uint8_t>* operator->() const { return bytes.get(); }
    bool operator==(const ProgramBytes& other) const {
        return bytes == other.bytes || (bytes && other.bytes && *bytes == *other.bytes);
    }
};

struct SimpleFont {
    std::optional<std::string> base_font;  // /BaseFont as written, subset tag kept
    SimpleEncoding encoding;
    std::vector<CodeGlyphName> differences;  // /Differences in array order
    // The embedded program's own encoding underlies the codes: no /Encoding
    // (or one naming no standard encoding), or a symbolic font's
    // /Differences without /BaseEncoding. `encoding` may still hold a
    // standard table when a ToUnicode map made reading the program
    // unnecessary for the text.
    bool program_encoding_base = false;
    std::optional<ToUnicodeMap> to_unicode;
    // The code that reads as a space: 32, unless the ToUnicode map gives a
    // space to another code and not to 32 (subset fonts number their glyphs
    // as they are used).
    std::uint8_t space_code = 32;
    std::optional<SimpleWidths> widths;
    ProgramBytes program;  // the decoded embedded program
    ProgramKind program_kind = ProgramKind::None;
    SimpleFontKind kind = SimpleFontKind::Type1;
    bool operator==(const SimpleFont&) const = default;
};

// The descendant of a Type 0 font; its defaults stand in when there is no
// usable descendant.
struct CidFont {
    std::optional<std::string> base_font;
    bool not_cid_type0 = true;  // false only for /Subtype /CIDFontType0
    std::uint32_t default_width = 1000;  // /DW
    // The Adobe collection /CIDSystemInfo names, whose table gives the text
    // of CIDs that no ToUnicode map covers.
    CidCollection collection = CidCollection::Unknown;
    CidWidthMap widths;                  // /W
    ProgramBytes program;
    ProgramKind program_kind = ProgramKind::None;
    bool identity_gid_map = true;  // /CIDToGIDMap absent or /Identity: CIDs are glyph ids
    bool operator==(const CidFont&) const = default;
};

struct CompositeFont {
    std::optional<std::string> base_font;
    std::string encoding_name = "Identity-H";  // the /Encoding name, the CMap's name
    std::optional<ToUnicodeMap> to_unicode;
    std::optional<CMap> cmap;  // an embedded CMap program
    // Bytes per code without an embedded CMap: the predefined CMap's code
    // length, 2 for other names; never 0.
    std::uint8_t code_length = 2;
    bool vertical = false;  // the encoding name ends in "-V"
    CidFont cid_font;
    bool operator==(const CompositeFont&) const = default;
};

struct Type3Font {
    std::optional<ToUnicodeMap> to_unicode;
    std::optional<std::string> base_font;
    SimpleEncoding encoding;
    std::optional<SimpleWidths> widths;
    core::Transform font_matrix{0.001, 0, 0, 0.001, 0, 0};
    std::map<std::uint8_t, std::string> glyph_names;  // from /Differences
    bool operator==(const Type3Font&) const = default;
};

struct PdfFont {
    std::variant<SimpleFont, CompositeFont, Type3Font> value;
    bool operator==(const PdfFont&) const = default;
};

}  // namespace zarn::font
