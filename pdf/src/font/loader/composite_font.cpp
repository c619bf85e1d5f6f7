/*
 * Builds a composite font record from a Type 0 font dictionary and its first descendant. Encoding,
 * ToUnicode map and embedded CMap are read first, then the descendant with its widths, program and
 * glyph mapping. A last step may derive a text map from the font program, and it depends on all
 * the earlier results. Most unreadable entries leave a default in place; only failures around the
 * descendant array and its reference are returned as errors.
 */
#include "pdf/src/font/loader/composite_font.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "font/src/cmap_parser.h"
#include "font/src/predefined_cmaps.h"
#include "font/src/program_text.h"
#include "pdf/src/font/loader/cid_widths.h"
#include "pdf/src/font/loader/font_parts.h"
#include "pdf/src/font/loader/load_messages.h"
#include "pdf/src/font/loader/width_check.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

namespace zarn::pdf {

namespace {

// The program of an embedded CMap stream; nothing when /Encoding is no
// reference or names no stream (silently), or when the stream cannot be
// decoded (with a warning).
std::optional<font::CMap> embedded_cmap(PdfResolver& resolver, const PdfDictionary& font) {
    const PdfObject* encoding = font.find("Encoding");
    // Only a reference can lead to a stream here; a name is handled by the caller through
    // encoding_name.
    const auto* ref = encoding ? std::get_if<ObjRef>(&encoding->value) : nullptr;
    if (!ref)
        return std::nullopt;
    auto stream = resolve_stream(resolver, *ref);
    if (!stream.ok())
        return std::nullopt;
    auto data = decode_stream_data(resolver, stream.value(), *ref);
    if (!data.ok()) {
        font_warning(resolver, PdfWarningKind::DecodeError,
                     core::format("failed to decode /Encoding CMap stream: {}", data.error().text()),
                     stream.value().data_offset);
        // The font still loads without its CMap. Since /Encoding was a reference, the caller has
        // already set the encoding name to Identity-H.
        return std::nullopt;
    }
    font::CMap cmap = font::parse_cmap(data.value(), 0);
    font_info(resolver,
              core::format("parsed embedded CMap stream ({} codespace ranges)", cmap.codespace_ranges.size()));
    return cmap;
}

// A string entry of a CIDSystemInfo dictionary (a name is taken too), one
// reference followed; empty when it is missing or of another type.
std::string system_info_text(PdfResolver& resolver, const PdfDictionary& info, std::string_view key) {
    auto value = dict_get_resolved(resolver, info, key);
    if (!value.ok() || !value.value())
        return {};
    if (const auto* string = std::get_if<PdfString>(&value.value()->value))
        return string->bytes;
    if (const auto* name = std::get_if<PdfName>(&value.value()->value))
        return name->bytes;
    return {};
}

// The Adobe collection the CIDFont's /CIDSystemInfo names; an unreadable
// entry names none.
font::CidCollection cid_collection(PdfResolver& resolver, const PdfDictionary& dict) {
    auto info = dict_get_dict_or_none(resolver, dict, "CIDSystemInfo");
    // Unknown is also what read_program_text requires, so a font without a readable /CIDSystemInfo
    // can still get its text from the program.
    if (!info)
        return font::CidCollection::Unknown;
    return font::cid_collection_named(system_info_text(resolver, *info, "Registry"),
                                      system_info_text(resolver, *info, "Ordering"));
}

core::Result<font::CidFont, PdfError> descendant_font(PdfResolver& resolver, const PdfDictionary& font) {
    auto descendants = dict_get_array(resolver, font, "DescendantFonts");
    if (!descendants.ok())
        return std::move(descendants).error().with_context("resolving DescendantFonts");
    // A missing or empty array is not an error: the composite font goes on with a default CID
    // font, which has no program or widths from the file.
    if (!descendants.value() || descendants.value()->empty())
        return font::CidFont{};
    const PdfObject& first = descendants.value()->front();
    if (const auto* dict = std::get_if<PdfDictionary>(&first.value))
        return load_cid_font(resolver, *dict);
    if (const auto* ref = std::get_if<ObjRef>(&first.value)) {
        auto dict = resolve_dict(resolver, *ref);
        // The contexts are added from the inside out, first the step that failed and then the
        // larger task it belonged to.
        if (!dict.ok())
            return std::move(dict).error().with_context("resolving CIDFont dictionary").with_context(
                "loading CID descendant font");
        return load_cid_font(resolver, dict.value());
    }
    // A first element that is neither dictionary nor reference, such as an integer, is treated
    // like a missing descendant.
    return font::CidFont{};
}

// Codes that are glyph ids of a program outside the registered collections,
// with no ToUnicode map: the program's glyph names (or its cmap read
// backwards) are all that records the text, so they become the font's map.
void read_program_text(PdfResolver& resolver, font::CompositeFont& font) {
    const font::CidFont& cid_font = font.cid_font;
    const bool identity = font.encoding_name == "Identity-H" || font.encoding_name == "Identity-V";
    // Each test rules out a case where codes are not plain glyph ids or the text is known
    // otherwise. An existing ToUnicode map is never replaced; an embedded CMap or non-identity
    // encoding may turn codes into other CIDs; a known collection gives CIDs their own meaning;
    // and without an identity glyph map a CID is not the glyph id.
    if (font.to_unicode || font.cmap || !identity || cid_font.collection != font::CidCollection::Unknown ||
        !cid_font.program || !cid_font.identity_gid_map)
        return;
    auto characters = font::program_glyph_characters(*cid_font.program, cid_font.program_kind);
    // When the program yields no map, to_unicode stays unset and nothing is reported.
    if (auto map = font::glyph_id_tounicode(characters)) {
        // The message reads the map's size, so it has to come before the move below.
        font_info(resolver, core::format("read the text of composite font {} from its program's glyphs ({} mappings)",
                                         font_message_name(font.base_font), map->exact.size()));
        font.to_unicode = std::move(*map);
    }
}

}  // namespace

core::Result<font::CompositeFont, PdfError> load_composite_font(PdfResolver& resolver, const PdfDictionary& dict) {
    font::CompositeFont font;
    font.base_font = read_base_font(resolver, dict);
    const PdfObject* encoding = dict.find("Encoding");
    const auto* encoding_name = encoding ? std::get_if<PdfName>(&encoding->value) : nullptr;
    // Anything but a direct name, including a missing entry or a reference to a CMap stream,
    // counts as Identity-H. For a stream, the parsed program goes into font.cmap separately.
    font.encoding_name = encoding_name ? core::to_valid_utf8(encoding_name->bytes) : "Identity-H";
    font.to_unicode = load_tounicode(resolver, dict);
    if (font.to_unicode)
        font_info(resolver, core::format("resolved ToUnicode CMap ({} mappings) for composite font {}",
                                         font.to_unicode->exact.size() + font.to_unicode->ranges.size(),
                                         font_message_name(font.base_font)));
    font.cmap = embedded_cmap(resolver, dict);
    const font::PredefinedCMap* predefined = font::predefined_cmap(font.encoding_name);
    // A name that is not among the predefined CMaps gets two-byte codes.
    font.code_length = predefined ? predefined->code_length : 2;
    // "V" is the vertical CMap of the JIS X 0208 collection; every other
    // vertical CMap name ends in "-V".
    font.vertical = font.encoding_name.ends_with("-V") || font.encoding_name == "V";
    // A descendant error ends the load here, and the font filled in so far is discarded.
    ZARN_TRY_ASSIGN(font.cid_font, descendant_font(resolver, dict));
    // Must stay last: it tests to_unicode, cmap, encoding_name and the whole CID font, and run
    // earlier it would see unset fields and could build a map where none is wanted.
    read_program_text(resolver, font);
    return font;
}

font::CidFont load_cid_font(PdfResolver& resolver, const PdfDictionary& dict) {
    font::CidFont font;
    const PdfObject* subtype = dict.find("Subtype");
    const auto* subtype_name = subtype ? std::get_if<PdfName>(&subtype->value) : nullptr;
    // True for a missing subtype or one that is not a name as well, so only an explicit
    // CIDFontType0 clears it.
    font.not_cid_type0 = !subtype_name || subtype_name->bytes != "CIDFontType0";
    font.base_font = read_base_font(resolver, dict);
    const PdfObject* dw = dict.find("DW");
    // Only a direct integer is taken; a real number or a reference leaves the default width the
    // record starts with.
    if (const auto* integer = dw ? std::get_if<PdfInteger>(&dw->value) : nullptr)
        font.default_width = std::uint32_t(integer->value);
    font.collection = cid_collection(resolver, dict);

    auto w = dict_get_array(resolver, dict, "W");
    // A /W that fails to resolve is treated like an absent one: no widths, no message from here
    // and no check below.
    const bool has_widths = w.ok() && w.value();
    if (has_widths) {
        font.widths = read_cid_widths(resolver, *w.value());
        font_info(resolver, core::format("loaded /W array ({} CID width entries) for {}", font.widths.size(),
                                         font_message_name(font.base_font)));
    }
    if (auto program = load_embedded_program(resolver, dict)) {
        font.program = std::move(program->bytes);
        font.program_kind = program->kind;
    }
    const PdfObject* gid_map = dict.find("CIDToGIDMap");
    const auto* gid_map_name = gid_map ? std::get_if<PdfName>(&gid_map->value) : nullptr;
    // An absent map means identity, as does the name Identity. A stream, a reference or another
    // name clears the flag, which also keeps read_program_text from treating codes as glyph ids.
    font.identity_gid_map = !gid_map || (gid_map_name && gid_map_name->bytes == "Identity");
    // Comes after the widths, program and glyph map are filled in, because the check is handed the
    // font as a whole. It also gets the raw array, which still has the order and repeats that
    // font.widths has merged away.
    if (has_widths)
        check_cid_widths(resolver, font, *w.value());
    return font;
}

}  // namespace zarn::pdf
