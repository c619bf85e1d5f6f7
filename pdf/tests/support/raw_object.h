// Reading single objects of a file without a resolver: the document
// structure gives each object's offset, and the object parser reads the
// "N G obj" header and the object there. Stream data is cut out of the file
// as stored (still encrypted and encoded).
#pragma once

#include "pdf/src/object/object.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/src/parse/object_parser.h"
#include "pdf/tests/support/mini_pdf.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zarn::pdf::testing {

struct RawPdf {
    std::string bytes;
    DocumentStructure structure;
};

inline std::optional<RawPdf> load_raw_pdf(std::string bytes) {
    RawPdf pdf{std::move(bytes), {}};
    auto structure = parse_document_structure(as_bytes(pdf.bytes), nullptr);
    if (!structure.ok())
        return std::nullopt;
    pdf.structure = std::move(structure).value();
    return pdf;
}

// The object `ref` stored directly in the file; nothing when the map has no
// in-use entry for it or its header does not name it.
inline std::optional<PdfObject> raw_object(const RawPdf& pdf, ObjRef ref) {
    const std::optional<XrefEntry> entry = pdf.structure.xref.find(ref.num);
    if (!entry)
        return std::nullopt;
    const auto* in_use = std::get_if<xref::InUse>(&entry->value);
    if (in_use == nullptr || in_use->gen != ref.gen)
        return std::nullopt;
    PdfObjectParser parser(std::string_view(pdf.bytes), nullptr);
    parser.set_position(in_use->offset);
    Token number = parser.lexer().next_token();
    Token gen = parser.lexer().next_token();
    Token keyword = parser.lexer().next_token();
    const auto* n = std::get_if<token::Integer>(&number.value);
    const auto* g = std::get_if<token::Integer>(&gen.value);
    if (n == nullptr || g == nullptr || n->value != ref.num || g->value != ref.gen || !keyword.is<token::Obj>())
        return std::nullopt;
    auto object = parser.parse_object();
    if (!object.ok())
        return std::nullopt;
    return std::move(object).value();
}

// The reference stored under `key`, if it is one.
inline std::optional<ObjRef> ref_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    const auto* ref = value ? std::get_if<ObjRef>(&value->value) : nullptr;
    return ref ? std::optional<ObjRef>(*ref) : std::nullopt;
}

// The dictionary of object `ref`, or of the stream it is.
inline std::optional<PdfDictionary> raw_dictionary(const RawPdf& pdf, ObjRef ref) {
    auto object = raw_object(pdf, ref);
    if (!object)
        return std::nullopt;
    if (auto* dict = std::get_if<PdfDictionary>(&object->value))
        return std::move(*dict);
    if (auto* stream = std::get_if<PdfStream>(&object->value))
        return std::move(stream->dict);
    return std::nullopt;
}

// The stored bytes of a stream.
inline std::string_view raw_stream_data(const RawPdf& pdf, const PdfStream& stream) {
    std::string_view file = pdf.bytes;
    if (stream.data_offset >= file.size())
        return {};
    return file.substr(stream.data_offset, stream.data_length);
}

}  // namespace zarn::pdf::testing
