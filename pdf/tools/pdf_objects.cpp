// zarn_pdf_objects FILE [PASSWORD]: opens a PDF, resolves every object the
// cross-reference data lists and decodes every stream, and prints them in
// object-number order:
//
//   3 0 obj
//   << /Length 35 >> stream[120+35]
//   stream 35 bytes
//   BT /F1 12 Tf 10 10 Td (Hello) Tj ET
//   endstream
//
// Objects are in their display form; decoded data is printed with bytes
// outside printable ASCII (but for line feeds) as \xHH and backslashes
// doubled, so the listing is text. A failure prints "error: " and the error's
// first line in place of the object or the data. Exit status: 0 when the file
// opened, 1 when it did not (the error on standard error), 2 for bad usage.
#include "core/src/format.h"
#include "core/src/input_file.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zarn;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

void append_data(std::string& out, const std::vector<std::uint8_t>& data) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (std::uint8_t byte : data) {
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
            out += char(byte);
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
}

void list_objects(pdf::PdfResolver& resolver, std::string& out) {
    std::vector<pdf::ObjRef> refs;
    for (const auto& [number, entry] : resolver.xref.rows()) {
        if (const auto* in_use = std::get_if<pdf::xref::InUse>(&entry.value))
            refs.push_back(pdf::ObjRef{number, in_use->gen});
        else if (std::holds_alternative<pdf::xref::Compressed>(entry.value))
            refs.push_back(pdf::ObjRef{number, 0});
    }
    std::sort(refs.begin(), refs.end(), [](pdf::ObjRef a, pdf::ObjRef b) { return a.num < b.num; });

    for (pdf::ObjRef ref : refs) {
        core::format_to(out, "{} {} obj\n", ref.num, ref.gen);
        auto object = pdf::resolve_object(resolver, ref);
        if (!object.ok()) {
            out += "error: " + first_line(object.error().text()) + "\n";
            continue;
        }
        pdf::append_display(out, object.value());
        out += '\n';
        const auto* stream = std::get_if<pdf::PdfStream>(&object.value().value);
        if (!stream)
            continue;
        auto data = pdf::decode_stream_data(resolver, *stream, ref);
        if (!data.ok()) {
            out += "error: " + first_line(data.error().text()) + "\n";
            continue;
        }
        core::format_to(out, "stream {} bytes\n", data.value().size());
        append_data(out, data.value());
        out += "\nendstream\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: zarn_pdf_objects FILE [PASSWORD]\n", stderr);
        return 2;
    }
    auto bytes = core::read_input_file(argv[1], std::numeric_limits<std::uint64_t>::max(), "PDF");
    if (!bytes.ok()) {
        std::fprintf(stderr, "%s\n", bytes.error().text().c_str());
        return 1;
    }
    pdf::PdfOpenOptions options;
    if (argc == 3)
        options.password = std::string(argv[2]);
    auto document = pdf::open_pdf_document(std::move(bytes).value(), std::move(options));
    if (!document.ok()) {
        core::Error error = pdf::convert_pdf_error(std::move(document).error());
        std::fprintf(stderr, "%s\n", error.text().c_str());
        return 1;
    }
    std::string out;
    list_objects(*document.value().resolver, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
