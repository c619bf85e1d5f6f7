/*
 * Decrypts the first 16 bytes of /Perms with the file key to see whether the key looks right,
 * reports the outcome, and bundles key, record and sink into the handler that later decrypts the
 * document.
 */
#include "pdf/src/crypt/perms.h"

#include "core/src/format.h"
#include "pdf/src/crypt/aes.h"
#include "pdf/src/crypt/security_warning.h"

namespace zarn::pdf {

SecurityHandler check_perms(std::string file_key, EncryptRecord record, std::string_view label,
                            std::optional<ObjRef> encrypt_ref, std::shared_ptr<PdfDiagnosticsSink> diagnostics) {
    bool valid = false;
    if (file_key.size() == 32 && record.perms.size() >= 16) {
        auto block = aes256_decrypt_block(file_key, std::string_view(record.perms).substr(0, 16));
        valid = block && block->substr(9, 3) == "adb";
    }
    // The sink must not be null here; setup_security_handler puts in the null sink first.
    if (!valid)
        send_security_record(*diagnostics, core::WarningLevel::Warning,
                             "/Perms validation failed (bytes 9-11 != 'adb'), key may be incorrect");
    send_security_record(*diagnostics, core::WarningLevel::Info, core::format("opened with {}", label));
    return SecurityHandler{std::move(file_key), std::move(record), std::move(diagnostics), encrypt_ref};
}

}  // namespace zarn::pdf
