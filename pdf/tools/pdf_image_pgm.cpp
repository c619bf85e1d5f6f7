// zarn_pdf_image_pgm FILE OBJECT OUT.pgm: decodes the image stream of object
// OBJECT (generation 0) through the document's filter chain and writes it as
// a binary PGM of its /Width × /Height, one byte per sample. It is meant for
// one-component images (bi-level images decode to one byte per pixel,
// 0x00 black), to compare pixel by pixel with another reader's output.
// Exit status: 0 written, 1 when the file, the object or its data fails or
// the data is not width × height bytes, 2 for bad usage.
#include "core/src/input_file.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace {

using namespace zarn;

std::int64_t integer_entry(const pdf::PdfDictionary& dict, std::string_view key) {
    const pdf::PdfObject* value = dict.find(key);
    const auto* integer = value ? std::get_if<pdf::PdfInteger>(&value->value) : nullptr;
    return integer ? integer->value : 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: zarn_pdf_image_pgm FILE OBJECT OUT.pgm\n", stderr);
        return 2;
    }
    auto bytes = core::read_input_file(argv[1], std::numeric_limits<std::uint64_t>::max(), "PDF");
    if (!bytes.ok())
        return fail(bytes.error().text());
    auto document = pdf::open_pdf_document(std::move(bytes).value(), pdf::PdfOpenOptions{});
    if (!document.ok())
        return fail(pdf::convert_pdf_error(std::move(document).error()).text());
    pdf::PdfResolver& resolver = *document.value().resolver;
    const pdf::ObjRef ref{static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)), 0};
    auto object = pdf::resolve_object(resolver, ref);
    if (!object.ok())
        return fail(object.error().text());
    const auto* stream = std::get_if<pdf::PdfStream>(&object.value().value);
    if (!stream)
        return fail("object is not a stream");
    auto data = pdf::decode_stream_data(resolver, *stream, ref);
    if (!data.ok())
        return fail(data.error().text());
    const std::int64_t width = integer_entry(stream->dict, "Width");
    const std::int64_t height = integer_entry(stream->dict, "Height");
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) != data.value().size())
        return fail("decoded " + std::to_string(data.value().size()) + " bytes, not " + std::to_string(width) +
                    " x " + std::to_string(height));
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out)
        return fail(std::string("cannot write ") + argv[3]);
    std::fprintf(out, "P5\n%lld %lld\n255\n", static_cast<long long>(width), static_cast<long long>(height));
    const bool written = std::fwrite(data.value().data(), 1, data.value().size(), out) == data.value().size();
    return std::fclose(out) == 0 && written ? 0 : fail(std::string("cannot write ") + argv[3]);
}
