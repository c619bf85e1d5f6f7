#include "pdf/src/font/loader/width_check.h"

#include "core/src/format.h"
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
    if (ec != std::errc())
        return "inf";
    return std::string(buffer.data(), end);
}

}  // namespace

std::optional<EmbeddedAdvances> embedded_advances(std::span<const std::uint8_t>, font::ProgramKind) {
    // FIXME: reading the hmtx table of a TrueType program and the charstring
    // advances of a CFF program needs their parsers, which the font
    // component does not have yet. Until then every program counts as one
    // that cannot be read, and nothing is compared.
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
    std::vector<Mismatch> samples;
    std::size_t compared = 0;
    std::size_t mismatches = 0;
    double largest = 0;
    for (const auto& pair : pairs) {
        if (pair.cid >= 65'536 || !(pair.width > 0))
            continue;
        double width = embedded.at(pair.cid);
        if (!(width > 0))
            continue;
        ++compared;
        double difference = std::abs(pair.width - width) / std::max(pair.width, width);
        largest = std::max(largest, difference);
        if (difference <= 0.1)
            continue;
        ++mismatches;
        if (samples.size() < 3)
            samples.push_back({pair.cid, pair.width, width, difference});
    }
    if (mismatches < min_width_mismatches)
        return std::nullopt;
    std::string sample_text;
    for (const auto& sample : samples) {
        if (!sample_text.empty())
            sample_text += "; ";
        core::format_to(sample_text, "gid={} /W={} embedded={} delta={}%", sample.cid, sample.declared,
                        sample.embedded, percent_text(sample.difference));
    }
    return core::format("font {}: /W array disagrees with embedded {} widths on {} / {} glyphs (>{}%, max {}%); "
                        "samples: {}",
                        font_name, embedded.source, mismatches, compared, 10, percent_text(largest), sample_text);
}

void check_cid_widths(PdfResolver& resolver, const font::CidFont& font, const std::vector<PdfObject>& w) {
    if (!font.program || (font.program_kind != font::ProgramKind::FontFile2 &&
                          font.program_kind != font::ProgramKind::FontFile3))
        return;
    std::optional<EmbeddedAdvances> embedded = embedded_advances(*font.program, font.program_kind);
    if (!embedded)
        return;
    // As many pairs as the width map may hold CIDs; a longer list would
    // repeat CIDs or hold ranges the map refused.
    std::vector<font::CidWidth> pairs = cid_width_list(w, limits::max_cid_widths);
    if (auto message = width_disagreement(font_message_name(font.base_font), *embedded, pairs))
        font_warning(resolver, PdfWarningKind::FontMetricsDisagreement, std::move(*message));
}

}  // namespace zarn::pdf
