/*
 * Turns PDF-layer diagnostics into core ones. A record given to the adapter is moved into
 * to_core_warning, which builds a core Warning field by field and takes its code from
 * to_core_warning_kind; the result goes straight to the core sink. Nothing is queued or remembered
 * between calls: the only lasting state is the adapter's sink pointer and one shared null sink.
 */
#include "pdf/src/object/diagnostics.h"

#include <utility>

namespace zarn::pdf {

core::WarningKindCode to_core_warning_kind(PdfWarningKind kind) {
    using Core = core::WarningKindCode;
    // No default label, so a compiler that checks enum switches can point here when a kind is
    // added. Without its own case, a new kind would fall through to the InvalidState return at the
    // end.
    switch (kind) {
    case PdfWarningKind::MalformedXref: return Core::MalformedXref;
    case PdfWarningKind::MalformedToken: return Core::MalformedToken;
    case PdfWarningKind::MalformedString: return Core::MalformedString;
    case PdfWarningKind::GarbageBytes: return Core::GarbageBytes;
    case PdfWarningKind::UnknownKeyword: return Core::UnknownKeyword;
    case PdfWarningKind::UnexpectedToken: return Core::UnexpectedToken;
    case PdfWarningKind::UnterminatedCollection: return Core::UnterminatedCollection;
    case PdfWarningKind::StreamLengthMismatch: return Core::StreamLengthMismatch;
    case PdfWarningKind::StreamExtendsPastEof: return Core::StreamExtendsPastEof;
    case PdfWarningKind::UnsupportedFilter: return Core::UnsupportedFilter;
    case PdfWarningKind::DecodeError: return Core::DecodeError;
    case PdfWarningKind::ObjectHeaderMismatch: return Core::ObjectHeaderMismatch;
    case PdfWarningKind::MissingEndObj: return Core::MissingEndObj;
    case PdfWarningKind::PageTreeCycle: return Core::PageTreeCycle;
    case PdfWarningKind::InvalidPageTree: return Core::InvalidPageTree;
    case PdfWarningKind::FontError: return Core::FontError;
    case PdfWarningKind::FontLoaded: return Core::FontLoaded;
    case PdfWarningKind::FontMetricsDisagreement: return Core::FontMetricsDisagreement;
    case PdfWarningKind::FallbackFontSubstitution: return Core::FallbackFontSubstitution;
    case PdfWarningKind::InvalidState: return Core::InvalidState;
    case PdfWarningKind::InvalidImageMetadata: return Core::InvalidImageMetadata;
    case PdfWarningKind::UnsupportedFeature: return Core::UnsupportedFeature;
    case PdfWarningKind::UnsupportedShadingType: return Core::UnsupportedShadingType;
    case PdfWarningKind::UnsupportedPatternType: return Core::UnsupportedPatternType;
    case PdfWarningKind::ResourceLimit: return Core::ResourceLimit;
    case PdfWarningKind::TierSelection: return Core::TierSelection;
    case PdfWarningKind::ReadingOrder: return Core::ReadingOrder;
    case PdfWarningKind::EncryptedDocument: return Core::EncryptedDocument;
    }
    // A byte outside the enumeration can only come from a cast; report it
    // rather than guess a neighbour.
    return Core::InvalidState;
}

std::shared_ptr<PdfDiagnosticsSink> null_pdf_diagnostics() {
    // Created on the first call and kept until exit; the language makes this initialisation
    // thread-safe. Callers can share one object because it holds no state.
    static const std::shared_ptr<PdfDiagnosticsSink> sink = std::make_shared<NullPdfDiagnostics>();
    return sink;
}

core::Warning to_core_warning(PdfWarning record) {
    core::Warning warning;
    warning.offset = record.offset;
    warning.location.page_index = record.page_index;
    // The record is a by-value parameter, so the move empties only this function's own string;
    // kind and level are still intact below.
    warning.message = std::move(record.message);
    warning.kind = to_core_warning_kind(record.kind);
    warning.level = record.level;
    return warning;
}

void PdfDiagnosticsAdapter::warning(PdfWarning record) {
    if (m_sink)
        m_sink->warning(to_core_warning(std::move(record)));
}

// Takes the same route as `warning` and does not touch the level. PdfWarning defaults to level
// Warning, so a caller that wants another level must set it in the record.
void PdfDiagnosticsAdapter::info(PdfWarning record) {
    if (m_sink)
        m_sink->warning(to_core_warning(std::move(record)));
}

}  // namespace zarn::pdf
