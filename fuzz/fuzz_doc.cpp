// Word 97-2003 documents of any bytes: opening reads the whole document
// (FIB, piece table, stories, formatting runs, fonts, tables, metadata) and
// the conversion and page operations read what it kept; all must finish
// without a fault, whatever the compound file holds. The conversion a
// stretch at a time must give the whole conversion's blocks, within the
// bound on node identifiers found beforehand. Opened for plain text from a
// file read by offset, the document gives what it gives from the bytes in
// memory.
#include "core/src/byte_source.h"
#include "core/src/diagnostics.h"
#include "doc/src/convert.h"
#include "doc/src/open.h"
#include "doc/src/page.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// No control character but tab and line feed may reach any text.
void check_clean(std::string_view text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            __builtin_trap();
}

// What opening for plain text and walking the body two paragraphs a step
// gives: the blocks, or the message of the failure.
struct Walked {
    std::optional<std::string> failure;
    std::vector<zarn::core::Block> blocks;
    bool operator==(const Walked&) const = default;
};

Walked walk_text(zarn::core::Result<zarn::doc::DocTextDocument> opened) {
    using namespace zarn;
    if (!opened.ok())
        return Walked{std::string(opened.error().text()), {}};
    doc::DocStretchConverter converter(std::move(opened).value(), doc::DocConversion{.text_styling = false});
    Walked walked;
    for (;;) {
        auto more = converter.next(2);
        if (!more.ok())
            return Walked{std::string(more.error().text()), {}};
        std::vector<core::Block>& content = converter.document().content;
        walked.blocks.insert(walked.blocks.end(), std::make_move_iterator(content.begin()),
                             std::make_move_iterator(content.end()));
        content.clear();
        if (!more.value())
            return walked;
    }
}

// The same input opened from memory and from a file in memory read by
// offset must walk alike.
void check_file_reading(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    const int fd = ::memfd_create("fuzz_doc", 0);
    if (fd < 0)
        return;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count <= 0) {
            ::close(fd);
            return;
        }
        written += std::size_t(count);
    }
    const core::ByteSource file = core::ByteSource::file(fd, size, "input");
    const core::ByteSource memory = core::ByteSource::memory(std::span<const std::uint8_t>(data, size));
    Walked from_file = walk_text(doc::doc_open_text(file, std::make_shared<core::NullDiagnostics>()));
    Walked from_memory = walk_text(doc::doc_open_text(memory, std::make_shared<core::NullDiagnostics>()));
    ::close(fd);
    if (!(from_file == from_memory))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    check_file_reading(data, size);
    auto document = doc::doc_open(std::span<const std::uint8_t>(data, size), std::make_shared<core::NullDiagnostics>());
    if (!document.ok())
        return 0;
    const doc::DocDocument& opened = document.value();
    check_clean(doc::doc_page_text(opened));
    for (const auto& table : opened.tables)
        for (const auto& row : table.rows)
            for (const auto& cell : row.cells)
                check_clean(cell.text);
    for (const auto& span : doc::doc_page_spans(opened))
        check_clean(span.text);
    (void)doc::doc_page_lines(opened);
    const std::uint64_t bound = doc::doc_node_id_bound(opened);
    auto converted = doc::doc_to_document(opened);
    if (!converted.ok())
        __builtin_trap();  // only node identifiers can run out, far past any input's size
    if (converted.value().next_node_id.load() > bound)
        __builtin_trap();
    // Converted three paragraphs at a time, the blocks taken away after each
    // step, the document gives the same blocks.
    doc::DocStretchConverter stretches(std::move(document).value());
    std::vector<core::Block> blocks;
    for (;;) {
        auto more = stretches.next(3);
        if (!more.ok())
            __builtin_trap();
        std::vector<core::Block>& content = stretches.document().content;
        blocks.insert(blocks.end(), std::make_move_iterator(content.begin()), std::make_move_iterator(content.end()));
        content.clear();
        if (!more.value())
            break;
    }
    if (blocks != converted.value().content)
        __builtin_trap();
    return 0;
}
