/*
 * Works out which cipher applies to streams and which to strings. Each name is followed from the
 * encryption dictionary through /CF to the filter's dictionary and its /CFM; where a step fails,
 * the lookup ends with a warning and a default method. Nothing is remembered between lookups.
 */
#include "pdf/src/crypt/crypt_filter.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/crypt/security_warning.h"

#include <variant>

namespace zarn::pdf {
namespace {

// A dictionary, or the dictionary of a stream: writers that put a crypt
// filter table in a stream still mean its dictionary.
const PdfDictionary* dictionary_of(const PdfObject* object) {
    // Accepting null lets the result of a find be passed straight in. The pointer returned points
    // into the given object and lives no longer than it.
    if (object == nullptr)
        return nullptr;
    if (const auto* dict = std::get_if<PdfDictionary>(&object->value))
        return dict;
    if (const auto* stream = std::get_if<PdfStream>(&object->value))
        return &stream->dict;
    return nullptr;
}

CryptMethod method_of_entry(const PdfDictionary& encrypt, std::string_view key, PdfDiagnosticsSink& sink) {
    const PdfObject* entry = encrypt.find(key);
    const auto* name = entry ? std::get_if<PdfName>(&entry->value) : nullptr;
    // Returning before the lookup means that an absent entry draws no warning.
    if (name == nullptr)
        return CryptMethod::None;
    return parse_crypt_filter(encrypt, name->bytes, sink);
}

}  // namespace

CryptMethods resolve_crypt_filters(const PdfDictionary& encrypt, PdfDiagnosticsSink& sink) {
    CryptMethods methods;
    // The two entries are resolved independently, streams first. If both name the same filter and
    // /CF is missing, two warnings are sent and both methods become V2.
    methods.stream = method_of_entry(encrypt, "StmF", sink);
    methods.string = method_of_entry(encrypt, "StrF", sink);
    return methods;
}

CryptMethod parse_crypt_filter(const PdfDictionary& encrypt, std::string_view name, PdfDiagnosticsSink& sink) {
    // Tested before /CF is touched, so this name needs no table, and a filter stored under it is
    // not consulted.
    if (name == "Identity")
        return CryptMethod::None;
    const PdfDictionary* filters = dictionary_of(encrypt.find("CF"));
    if (filters == nullptr) {
        // Names are raw bytes, so they are made valid UTF-8 before going into a message.
        send_security_record(sink, core::WarningLevel::Warning,
                             core::format("/CF dictionary missing but filter '{}' referenced, defaulting to RC4",
                                          core::to_valid_utf8(name)));
        return CryptMethod::V2;
    }
    const PdfDictionary* filter = dictionary_of(filters->find(name));
    if (filter == nullptr) {
        send_security_record(
            sink, core::WarningLevel::Warning,
            core::format("crypt filter '{}' not found in /CF, defaulting to RC4", core::to_valid_utf8(name)));
        return CryptMethod::V2;
    }
    const PdfObject* cfm_entry = filter->find("CFM");
    const auto* cfm = cfm_entry ? std::get_if<PdfName>(&cfm_entry->value) : nullptr;
    // A /CFM that is present but not a name is treated as missing.
    if (cfm == nullptr) {
        send_security_record(sink, core::WarningLevel::Warning,
                             "crypt filter missing /CFM, defaulting to None (identity)");
        return CryptMethod::None;
    }
    // The comparisons are exact and case-sensitive: "aesv2" matches none of them and ends in the
    // warning below with V2.
    if (cfm->bytes == "None")
        return CryptMethod::None;
    if (cfm->bytes == "V2")
        return CryptMethod::V2;
    if (cfm->bytes == "AESV2")
        return CryptMethod::AESV2;
    if (cfm->bytes == "AESV3")
        return CryptMethod::AESV3;
    send_security_record(
        sink, core::WarningLevel::Warning,
        core::format("unknown /CFM value '{}', defaulting to RC4", core::to_valid_utf8(cfm->bytes)));
    return CryptMethod::V2;
}

}  // namespace zarn::pdf
