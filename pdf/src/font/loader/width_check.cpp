/*
 * Compares the widths a CID font declares in /W with the advances of its embedded program and
 * words a warning when enough of them differ. check_cid_widths expands /W into pairs,
 * embedded_advances picks a reader by program kind, and width_disagreement looks each CID up in
 * the result. Both readers deliver the unit of /W, thousandths, so the comparison needs no
 * scaling. A width of 0 means "unknown" along the whole path and takes a glyph out of the
 * comparison.
 */
#include "pdf/src/font/loader/width_check.h"

#include "core/src/format.h"
#include "font/src/cff/cff_font.h"
#include "font/src/cff/font_file3.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_outline.h"
#include "pdf/src/font/loader/cid_widths.h"
#include "pdf/src/font/loader/load_messages.h"
#include "pdf/src/limits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace zarn::pdf {

namespace {

// A percentage with one decimal: 0.1234 gives "12.3".
std::string percent_text(double fraction) {
    std::array<char, 64> buffer{};
    auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction * 100, std::chars_format::fixed, 1);
    // Fixed notation of a huge number can outgrow the buffer, which to_chars reports as an error
    // instead of writing past the end.
    if (ec != std::errc())
        return "inf";
    return std::string(buffer.data(), end);
}

std::optional<EmbeddedAdvances> truetype_advances(std::span<const std::uint8_t> program) {
    auto font = font::parse_truetype(program);
    // A font without metrics is turned away here because back() below needs at least one element.
    if (!font.ok() || font.value().num_h_metrics == 0)
        return std::nullopt;
    const font::TrueTypeFont& truetype = font.value();
    // With 2,048 units per em, an advance of 1,024 becomes 500.
    const double scale = 1000.0 / truetype.units_per_em;
    EmbeddedAdvances embedded{"hmtx", {}, 0};
    embedded.advances.reserve(truetype.num_h_metrics);
    for (std::uint32_t glyph = 0; glyph < truetype.num_h_metrics; ++glyph)
        embedded.advances.push_back(font::truetype_advance_width(truetype, std::uint16_t(glyph)) * scale);
    embedded.beyond = embedded.advances.back();
    return embedded;
}

// Only the glyphs the pairs name are run: a CJK font has tens of thousands.
std::optional<EmbeddedAdvances> cff_advances(std::span<const std::uint8_t> program,
                                             std::span<const font::CidWidth> pairs) {
    auto font = font::parse_font_file3(program);
    if (!font.ok())
        return std::nullopt;
    const font::CffFont& cff = font.value();
    // The last member, beyond, stays 0, so CIDs past the end of the list are not compared.
    EmbeddedAdvances embedded{"charstring", {}, 0};
    for (const auto& pair : pairs) {
        // The range test comes first because the CID is narrowed to 16 bits below, where 65,537
        // would turn into 1. The second test spares running a charstring again when a CID is
        // repeated.
        if (pair.cid >= 65'536 || (pair.cid < embedded.advances.size() && embedded.advances[pair.cid] != 0))
            continue;
        std::optional<std::uint16_t> glyph = std::uint16_t(pair.cid);
        if (cff.is_cid)
            glyph = font::cff_gid_for_cid(cff, std::uint16_t(pair.cid));
        std::optional<std::uint16_t> advance = glyph ? font::cff_glyph_advance(cff, *glyph) : std::nullopt;
        // A glyph that is missing, cannot be measured or has no width leaves its slot at 0 or the
        // list short, and both read back as 0.
        if (!advance || *advance == 0)
            continue;
        // Pairs may come in any order, so the list only grows: CID 500 as the first one makes 501
        // slots, 500 of them 0 until their own pair fills them.
        if (embedded.advances.size() <= pair.cid)
            embedded.advances.resize(pair.cid + 1, 0);
        // Stored under the CID even when the charset gave another glyph index, since
        // width_disagreement looks up by CID.
        embedded.advances[pair.cid] = *advance;
    }
    return embedded;
}

}  // namespace

std::optional<EmbeddedAdvances> embedded_advances(std::span<const std::uint8_t> program, font::ProgramKind kind,
                                                  std::span<const font::CidWidth> pairs) {
    if (kind == font::ProgramKind::FontFile2)
        return truetype_advances(program);
    if (kind == font::ProgramKind::FontFile3)
        return cff_advances(program, pairs);
    return std::nullopt;
}

std::optional<std::string> width_disagreement(std::string_view font_name, const EmbeddedAdvances& embedded,
                                              std::span<const font::CidWidth> pairs) {
    struct Mismatch {
        std::uint32_t cid;
        double declared;
        double embedded;
        double difference;
    };
    // Holds the first three mismatches in the order of the pairs, not the largest ones; the
    // counters below cover all of them.
    std::vector<Mismatch> samples;
    std::size_t compared = 0;
    std::size_t mismatches = 0;
    double largest = 0;
    for (const auto& pair : pairs) {
        // Written as a negated test so that a NaN width is skipped too.
        if (pair.cid >= 65'536 || !(pair.width > 0))
            continue;
        double width = embedded.at(pair.cid);
        if (!(width > 0))
            continue;
        ++compared;
        // Dividing by the larger width keeps the ratio the same whichever side is wider. Widths
        // 500 and 600 give 100 / 600, about 0.167, a mismatch; 500 and 450 give exactly 0.1, which
        // still passes.
        double difference = std::abs(pair.width - width) / std::max(pair.width, width);
        largest = std::max(largest, difference);
        if (difference <= 0.1)
            continue;
        ++mismatches;
        if (samples.size() < 3)
            samples.push_back({pair.cid, pair.width, width, difference});
    }
    // Four mismatches stay silent however large they are.
    if (mismatches < min_width_mismatches)
        return std::nullopt;
    std::string sample_text;
    for (const auto& sample : samples) {
        if (!sample_text.empty())
            sample_text += "; ";
        core::format_to(sample_text, "gid={} /W={} embedded={} delta={}%", sample.cid, sample.declared,
                        sample.embedded, percent_text(sample.difference));
    }
    // The literal 10 repeats the 0.1 threshold of the loop as a percentage, so the two must change
    // together.
    return core::format("font {}: /W array disagrees with embedded {} widths on {} / {} glyphs (>{}%, max {}%); "
                        "samples: {}",
                        font_name, embedded.source, mismatches, compared, 10, percent_text(largest), sample_text);
}

void check_cid_widths(PdfResolver& resolver, const font::CidFont& font, const std::vector<PdfObject>& w) {
    // Leaves before /W is expanded, and guards the dereference of the program below.
    if (!font.program || (font.program_kind != font::ProgramKind::FontFile2 &&
                          font.program_kind != font::ProgramKind::FontFile3))
        return;
    // As many pairs as the width map may hold CIDs; a longer list would
    // repeat CIDs or hold ranges the map refused.
    std::vector<font::CidWidth> pairs = cid_width_list(w, limits::max_cid_widths);
    // The pairs serve twice: they select the CFF glyphs to run here, and supply the declared
    // widths for the comparison.
    std::optional<EmbeddedAdvances> embedded = embedded_advances(*font.program, font.program_kind, pairs);
    if (!embedded)
        return;
    if (auto message = width_disagreement(font_message_name(font.base_font), *embedded, pairs))
        font_warning(resolver, PdfWarningKind::FontMetricsDisagreement, std::move(*message));
}

}  // namespace zarn::pdf
