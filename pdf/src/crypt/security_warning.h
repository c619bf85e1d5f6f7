// The records the security handler and the decryption send: kind
// EncryptedDocument, no location, info or warning by level. Both levels go
// through the sink's `warning` operation; the level travels in the record.
#pragma once

#include "pdf/src/object/diagnostics.h"

#include <optional>
#include <string>

namespace zarn::pdf {

inline void send_security_record(PdfDiagnosticsSink& sink, core::WarningLevel level, std::string message) {
    sink.warning(
        PdfWarning{std::nullopt, std::nullopt, std::move(message), PdfWarningKind::EncryptedDocument, level});
}

}  // namespace zarn::pdf
