#include "pdf/src/parse/document_parser.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/repair.h"
#include "pdf/src/parse/xref_chain.h"
#include "pdf/src/parse/xref_table.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace zarn::pdf {

namespace {

using namespace std::literals;

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool is_digit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

}  // namespace

core::Result<PdfVersion, PdfError> parse_pdf_header(std::span<const std::uint8_t> file,
                                                    const std::shared_ptr<PdfDiagnosticsSink>& sink) {
    constexpr std::string_view context = "parsing PDF header";
    // Mail headers, a BOM or a whole other file may stand before it; one
    // pass over the file finds it wherever it is.
    std::size_t p = as_text(file).find("%PDF-"sv);
    if (p == std::string_view::npos)
        return PdfError::structure(std::nullopt, "PDF header (%PDF-X.Y) not found").with_context(std::string(context));
    // Stray bytes before the header (mail headers, a BOM) are common and harmless.
    if (p > 0 && sink)
        sink->warning(pdf_warning_at(0, PdfWarningKind::GarbageBytes,
                                     core::format("PDF header found at offset {}, expected offset 0", p)));
    if (file.size() - p < 8)
        return PdfError::structure(std::nullopt, "PDF header truncated: version number missing")
            .with_context(std::string(context));
    std::uint8_t major = file[p + 5];
    std::uint8_t dot = file[p + 6];
    std::uint8_t minor = file[p + 7];
    if (!is_digit(major) || dot != '.' || !is_digit(minor)) {
        // The bytes are shown as the characters of their codes (Latin-1).
        std::string found;
        for (std::uint8_t byte : {major, dot, minor})
            core::append_utf8(found, byte);
        return PdfError::parse(p + 5, "version number (e.g., 1.7)", std::move(found))
            .with_context(std::string(context));
    }
    return PdfVersion{std::uint8_t(major - '0'), std::uint8_t(minor - '0')};
}

std::uint64_t pdf_header_offset(std::span<const std::uint8_t> file) {
    std::size_t p = as_text(file).find("%PDF-"sv);
    return p == std::string_view::npos ? 0 : p;
}

std::vector<std::uint64_t> startxref_candidates(std::span<const std::uint8_t> file) {
    std::vector<std::uint64_t> candidates;
    const std::uint64_t tail_start = file.size() - std::min<std::uint64_t>(file.size(), startxref_search_window);
    std::string_view tail = as_text(file.subspan(tail_start));
    if (tail.size() <= 8)
        return candidates;

    std::vector<std::size_t> matches;
    for (std::size_t at = tail.find("startxref"sv); at != std::string_view::npos;
         at = tail.find("startxref"sv, at + 9))
        matches.push_back(at);

    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        std::uint64_t p = skip_pdf_white_space(file, tail_start + *match + 9);
        std::optional<std::uint64_t> value = 0;
        std::uint64_t digits = 0;
        for (; p < file.size() && is_digit(file[p]); ++p, ++digits) {
            if (value)
                value = core::checked_mul(*value, 10);
            if (value)
                value = core::checked_add(*value, file[p] - '0');
        }
        if (digits == 0 || !value || *value >= file.size())
            continue;
        candidates.push_back(*value);
    }
    return candidates;
}

namespace {

// Moves every body offset of `map` `shift` bytes on: a map read from the
// file as it stands after its header names offsets counted from there.
void shift_offsets(XrefMap& map, std::uint64_t shift) {
    if (shift == 0)
        return;
    for (const auto& [number, entry] : map.rows())
        if (const auto* in_use = std::get_if<xref::InUse>(&entry.value))
            map.insert_or_assign(number, xref::InUse{in_use->offset + shift, in_use->gen});
}

}  // namespace

core::Result<DocumentStructure, PdfError> parse_document_structure(
    std::span<const std::uint8_t> file, const std::shared_ptr<PdfDiagnosticsSink>& sink) {
    ZARN_TRY_ASSIGN(PdfVersion version, parse_pdf_header(file, sink));

    // Junk before the header usually came with the file's transport, and
    // the offsets inside count from the header; a writer that counted them
    // from the first byte is tried next.
    const std::uint64_t header = pdf_header_offset(file);
    struct Attempt {
        std::uint64_t base;
        std::uint64_t start;
    };
    std::vector<Attempt> attempts;
    if (header > 0) {
        for (std::uint64_t candidate : startxref_candidates(file.subspan(header)))
            attempts.push_back({header, candidate});
    }
    for (std::uint64_t candidate : startxref_candidates(file))
        attempts.push_back({0, candidate});

    std::optional<PdfError> last_error;
    for (std::size_t k = 0; k < attempts.size(); ++k) {
        const Attempt& attempt = attempts[k];
        auto chain = walk_xref_chain(file.subspan(attempt.base), sink, attempt.start);
        if (!chain.ok()) {
            last_error = std::move(chain).error();
            continue;
        }
        if (k > 0 && sink)
            sink->info(PdfWarning{
                std::nullopt, std::nullopt,
                core::format("primary startxref failed, recovered using alternate startxref at offset {}",
                             attempt.start),
                PdfWarningKind::MalformedXref, core::WarningLevel::Info});
        shift_offsets(chain.value().map, attempt.base);
        return DocumentStructure{std::move(chain.value().trailer), std::move(chain.value().map), version};
    }

    // The whole-file scan is the only step whose cost grows with the file;
    // above this size a damaged file is refused instead.
    if (file.size() <= limits::max_repair_file_size) {
        if (auto repaired = repair_scan(file, sink)) {
            if (sink)
                sink->warning(PdfWarning{std::nullopt, std::nullopt,
                                         "all startxref offsets failed, rebuilt xref via repair scan",
                                         PdfWarningKind::MalformedXref, core::WarningLevel::Warning});
            DocumentStructure structure{std::move(repaired->trailer), repaired_xref_map(repaired->objects), version};
            structure.repaired = true;
            structure.repaired_object_streams = std::move(repaired->object_streams);
            structure.repaired_pages = std::move(repaired->pages);
            return structure;
        }
    }
    if (!last_error)
        return PdfError::structure(std::nullopt, "no startxref keyword found and repair scan failed");
    return std::move(*last_error);
}

}  // namespace zarn::pdf
