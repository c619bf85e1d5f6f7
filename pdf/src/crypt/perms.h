// The /Perms check of V 5 documents: the file key must decrypt /Perms to a
// block whose bytes 9 to 11 read "adb". A failed check only warns, since the
// key was already proven by /U or /O and the flags inside /Perms are not used.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/crypt/security_handler.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

// Checks /Perms with the file key (warning "/Perms validation failed (bytes
// 9-11 != 'adb'), key may be incorrect" when it does not fit), sends the info
// "opened with {label}" and returns the handler. Never fails.
SecurityHandler check_perms(std::string file_key, EncryptRecord record, std::string_view label,
                            std::optional<ObjRef> encrypt_ref, std::shared_ptr<PdfDiagnosticsSink> diagnostics);

}  // namespace zarn::pdf
