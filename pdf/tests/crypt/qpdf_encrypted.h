// Encrypted fixtures written by qpdf: one small plain document, encrypted in
// every variant the standard security handler knows, with objects left
// standing directly in the file so each can be read raw. The plain texts are
// known, so a decryption is checked by comparing with them.
#pragma once

#include "pdf/src/object/object.h"
#include "pdf/src/crypt/security_handler.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/qpdf_tool.h"
#include "pdf/tests/support/raw_object.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf::testing {

inline constexpr std::string_view plain_page_content = "BT /F1 12 Tf 10 10 Td (Hello, encrypted world) Tj ET";
inline constexpr std::string_view plain_metadata = "<x:xmpmeta>plain metadata</x:xmpmeta>";
inline constexpr std::string_view plain_title = "Secret title";
inline constexpr std::string_view plain_nested = "nested string";
inline constexpr std::string_view plain_stream_note = "stream dictionary string";

// The catalog has /Metadata; the page's content stream carries a string in
// its dictionary; the information dictionary nests a string in a dictionary
// in an array.
inline std::string plain_source_pdf() {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    pdf.stream(plain_page_content, "/Note (" + std::string(plain_stream_note) + ")");
    pdf.object("<< /Title (" + std::string(plain_title) + ") /Keywords [(first) << /Deep (" +
               std::string(plain_nested) + ") >>] >>");
    pdf.stream(plain_metadata, "/Type /Metadata /Subtype /XML");
    pdf.xref_table("/Info 5 0 R");
    return pdf.bytes();
}

struct EncryptionVariant {
    std::string_view name;
    std::vector<std::string> options;  // qpdf's key length and its options
    std::int64_t version;
    std::int64_t revision;
    std::uint64_t key_length;
    CryptMethod method;  // for strings and streams alike
    bool encrypt_metadata;
};

inline const std::vector<EncryptionVariant>& encryption_variants() {
    static const std::vector<EncryptionVariant> variants = {
        {"RC4 40-bit, R2", {"40"}, 1, 2, 40, CryptMethod::V2, true},
        {"RC4 128-bit, R3", {"128", "--use-aes=n"}, 2, 3, 128, CryptMethod::V2, true},
        {"RC4 crypt filter, R4", {"128", "--use-aes=n", "--force-V4"}, 4, 4, 128, CryptMethod::V2, true},
        {"AES-128, R4", {"128", "--use-aes=y"}, 4, 4, 128, CryptMethod::AESV2, true},
        {"AES-128 clear metadata, R4",
         {"128", "--use-aes=y", "--cleartext-metadata"},
         4,
         4,
         128,
         CryptMethod::AESV2,
         false},
        {"AES-256, R6", {"256"}, 5, 6, 256, CryptMethod::AESV3, true},
        {"AES-256, R5", {"256", "--force-R5"}, 5, 5, 256, CryptMethod::AESV3, true},
    };
    return variants;
}

struct EncryptedFixture {
    std::filesystem::path path;
    RawPdf pdf;
    PdfDictionary encrypt;
    std::optional<ObjRef> encrypt_ref;
    std::string first_id;
};

// Encrypts the plain source with qpdf into `dir` and reads back /Encrypt and
// the first /ID string. Nothing when qpdf or the reading fails.
inline std::optional<EncryptedFixture> encrypt_source(const TempDir& dir, const std::string& file_name,
                                                      const std::string& user, const std::string& owner,
                                                      const std::vector<std::string>& options) {
    auto source = dir / "source.pdf";
    write_file(source, plain_source_pdf());
    std::vector<std::string> arguments = {"--allow-weak-crypto", "--object-streams=disable",
                                          "--stream-data=preserve", "--password-mode=bytes",
                                          "--encrypt", user, owner};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto path = dir / file_name;
    arguments.insert(arguments.end(), {"--", source.string(), path.string()});
    if (!run_qpdf(arguments))
        return std::nullopt;
    auto pdf = load_raw_pdf(read_file(path));
    if (!pdf)
        return std::nullopt;
    EncryptedFixture fixture{path, std::move(*pdf), {}, std::nullopt, {}};
    const PdfDictionary& trailer = fixture.pdf.structure.trailer;
    const PdfObject* encrypt = trailer.find("Encrypt");
    if (encrypt == nullptr)
        return std::nullopt;
    if (const auto* ref = std::get_if<ObjRef>(&encrypt->value)) {
        fixture.encrypt_ref = *ref;
        auto dict = raw_dictionary(fixture.pdf, *ref);
        if (!dict)
            return std::nullopt;
        fixture.encrypt = std::move(*dict);
    } else if (const auto* dict = std::get_if<PdfDictionary>(&encrypt->value)) {
        fixture.encrypt = *dict;
    } else {
        return std::nullopt;
    }
    const PdfObject* id = trailer.find("ID");
    const auto* ids = id ? std::get_if<PdfArray>(&id->value) : nullptr;
    const auto* first = ids && !ids->items.empty() ? std::get_if<PdfString>(&ids->items[0].value) : nullptr;
    if (first == nullptr)
        return std::nullopt;
    fixture.first_id = first->bytes;
    return fixture;
}

// The fixture of `variant` with these passwords, made on first use and kept
// for the rest of the test program (qpdf runs once per combination).
inline const EncryptedFixture* shared_fixture(const EncryptionVariant& variant, const std::string& user = "user",
                                              const std::string& owner = "owner") {
    static TempDir dir("zarn_security");
    static std::map<std::string, std::optional<EncryptedFixture>> made;
    std::string key = std::string(variant.name) + '\0' + user + '\0' + owner;
    auto it = made.find(key);
    if (it == made.end()) {
        std::string file_name = "fixture" + std::to_string(made.size()) + ".pdf";
        it = made.emplace(key, encrypt_source(dir, file_name, user, owner, variant.options)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// The objects of the plain source inside an encrypted file, found through the
// trailer (qpdf renumbers objects as it writes).
struct SourceObjects {
    ObjRef info_ref;
    PdfDictionary info;
    ObjRef content_ref;
    PdfStream content;
    ObjRef metadata_ref;
    PdfStream metadata;
};

inline std::optional<PdfStream> raw_stream(const RawPdf& pdf, ObjRef ref) {
    auto object = raw_object(pdf, ref);
    auto* stream = object ? std::get_if<PdfStream>(&object->value) : nullptr;
    return stream ? std::optional<PdfStream>(std::move(*stream)) : std::nullopt;
}

inline std::optional<SourceObjects> find_source_objects(const RawPdf& pdf) {
    const PdfDictionary& trailer = pdf.structure.trailer;
    auto info_ref = ref_entry(trailer, "Info");
    auto root_ref = ref_entry(trailer, "Root");
    if (!info_ref || !root_ref)
        return std::nullopt;
    auto info = raw_dictionary(pdf, *info_ref);
    auto catalog = raw_dictionary(pdf, *root_ref);
    if (!info || !catalog)
        return std::nullopt;
    auto pages_ref = ref_entry(*catalog, "Pages");
    auto metadata_ref = ref_entry(*catalog, "Metadata");
    auto pages = pages_ref ? raw_dictionary(pdf, *pages_ref) : std::nullopt;
    if (!pages || !metadata_ref)
        return std::nullopt;
    const PdfObject* kids = pages->find("Kids");
    const auto* kid_array = kids ? std::get_if<PdfArray>(&kids->value) : nullptr;
    const auto* page_ref = kid_array && !kid_array->items.empty() ? std::get_if<ObjRef>(&kid_array->items[0].value)
                                                                   : nullptr;
    auto page = page_ref ? raw_dictionary(pdf, *page_ref) : std::nullopt;
    auto content_ref = page ? ref_entry(*page, "Contents") : std::nullopt;
    if (!content_ref)
        return std::nullopt;
    auto content = raw_stream(pdf, *content_ref);
    auto metadata = raw_stream(pdf, *metadata_ref);
    if (!content || !metadata)
        return std::nullopt;
    return SourceObjects{*info_ref, std::move(*info), *content_ref, std::move(*content), *metadata_ref,
                         std::move(*metadata)};
}

}  // namespace zarn::pdf::testing
