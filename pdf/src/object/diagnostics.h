// PdfDiagnosticsSink: where the PDF layer reports damaged but readable input.
// One sink is shared by the document, the resolver, the parsers and the
// security handler; the adapter hands every record on to the core sink of the
// open options, so PDF warnings reach the user as core Warnings.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/warning.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zarn::pdf {

// The PDF diagnostic kinds. The codes are part of the interface; they differ
// from the core codes (there is no MissingGlyph, and ResourceLimit is 24), so
// conversion goes through a table by name, never a cast.
enum class PdfWarningKind : std::uint8_t {
    MalformedXref = 0,
    MalformedToken = 1,
    MalformedString = 2,
    GarbageBytes = 3,
    UnknownKeyword = 4,
    UnexpectedToken = 5,
    UnterminatedCollection = 6,
    StreamLengthMismatch = 7,
    StreamExtendsPastEof = 8,
    UnsupportedFilter = 9,
    DecodeError = 10,
    ObjectHeaderMismatch = 11,
    MissingEndObj = 12,
    PageTreeCycle = 13,
    InvalidPageTree = 14,
    FontError = 15,
    FontLoaded = 16,
    FontMetricsDisagreement = 17,
    FallbackFontSubstitution = 18,
    InvalidState = 19,
    InvalidImageMetadata = 20,
    UnsupportedFeature = 21,
    UnsupportedShadingType = 22,
    UnsupportedPatternType = 23,
    ResourceLimit = 24,
    TierSelection = 25,
    ReadingOrder = 26,
    EncryptedDocument = 27,
};

inline constexpr std::size_t pdf_warning_kind_count = 28;

// The core kind of the same name.
core::WarningKindCode to_core_warning_kind(PdfWarningKind kind);

struct PdfWarning {
    std::optional<std::uint64_t> offset;      // byte position the record refers to
    std::optional<std::uint64_t> page_index;  // zero-based page, when known
    std::string message;                      // lower-case, no full stop
    PdfWarningKind kind = PdfWarningKind::InvalidState;
    core::WarningLevel level = core::WarningLevel::Warning;
    bool operator==(const PdfWarning&) const = default;
};

// A level-warning record at `offset`; the form the lexer and parsers send.
inline PdfWarning pdf_warning_at(std::uint64_t offset, PdfWarningKind kind, std::string message) {
    return PdfWarning{offset, std::nullopt, std::move(message), kind, core::WarningLevel::Warning};
}

// Called once per record, never per byte. Neither operation fails; the caller
// carries on whatever the sink does with the record.
class PdfDiagnosticsSink {
public:
    virtual ~PdfDiagnosticsSink() = default;
    virtual void warning(PdfWarning record) = 0;
    virtual void info(PdfWarning record) = 0;
};

// Drops every record; used where warnings would only repeat what the caller
// already reported (objects inside object streams).
class NullPdfDiagnostics final : public PdfDiagnosticsSink {
public:
    void warning(PdfWarning) override {}
    void info(PdfWarning) override {}
};

// A shared NullPdfDiagnostics.
std::shared_ptr<PdfDiagnosticsSink> null_pdf_diagnostics();

// The core Warning of a PDF record: offset, page and level kept, message
// moved, kind mapped by name.
core::Warning to_core_warning(PdfWarning record);

// Forwards both operations to the core sink's `warning`, whatever the level:
// the level travels in the record. A null core sink receives nothing.
class PdfDiagnosticsAdapter final : public PdfDiagnosticsSink {
public:
    explicit PdfDiagnosticsAdapter(std::shared_ptr<core::DiagnosticsSink> sink) : m_sink(std::move(sink)) {}

    void warning(PdfWarning record) override;
    void info(PdfWarning record) override;

    const std::shared_ptr<core::DiagnosticsSink>& sink() const { return m_sink; }

private:
    std::shared_ptr<core::DiagnosticsSink> m_sink;
};

}  // namespace zarn::pdf
