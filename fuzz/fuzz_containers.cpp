// The container layer on any bytes: the same input is opened as a ZIP
// archive (every entry read within the readers' limits), as a compound file
// (every stream read) and as one XML part (every event pulled). Checked on
// the way: an inflated entry never passes its declared size, an entry sharing
// bytes with another is never read, and a part taken for UTF-16 converts to
// text the XML reader accepts.
#include "containers/src/cfb/archive.h"
#include "containers/src/xml/reader.h"
#include "containers/src/xml/utf16.h"
#include "containers/src/zip/archive.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn::containers;
    std::span<const std::uint8_t> bytes(data, size);

    if (auto archive = zip_open(bytes, nullptr, default_zip_limits); archive.ok()) {
        for (const ZipEntry& entry : archive.value().entries()) {
            auto read = read_entry(archive.value(), entry);
            if (!read.ok())
                continue;
            if (entry.overlapping_entry)
                std::abort();
            if (std::holds_alternative<ZipDeflate>(entry.method) && read.value().size() > entry.uncompressed_size)
                std::abort();
        }
    }

    // Small caps keep one run quick; the walk is the same at any size.
    if (auto file = cfb_open(bytes, nullptr, 1 << 20, 4096); file.ok()) {
        for (const CfbEntry& entry : file.value().entries)
            (void)read_stream(file.value(), entry);
    }

    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto converted = utf16_xml_to_utf8(text, 1 << 20); converted.ok() && converted.value()) {
        if (converted.value()->size() > (1 << 20) || !xml_reader_new(*converted.value(), nullptr).ok())
            std::abort();
    }
    if (auto reader = xml_reader_new(text, nullptr); reader.ok()) {
        // A tag gives at most two events (a self-closing one) and every
        // other event consumes input, so more events than this mean the
        // reader stopped making progress.
        const std::size_t most_events = 2 * size + 2;
        std::size_t events = 0;
        for (;; ++events) {
            if (events > most_events)
                std::abort();
            auto event = next_event(reader.value());
            if (!event.ok() || std::holds_alternative<XmlEof>(event.value().value))
                break;
        }
    }
    return 0;
}
