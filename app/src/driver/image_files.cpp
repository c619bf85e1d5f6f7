/*
 * Finds the images a document's content refers to and writes their stored bytes to a directory. A
 * recursive walk gathers raw image indexes, which are then cut down to a sorted list without
 * duplicates or positions past the image list. Each remaining index is turned into a file name by
 * the Markdown writer and written through a plain file descriptor. System errors travel as errno
 * values until they become text.
 */
#include "app/src/driver/image_files.h"

#include "app/src/driver/console.h"
#include "app/src/driver/output_file.h"
#include "app/src/output/markdown_writer.h"
#include "core/src/format.h"
#include "core/src/document/sheet_table.h"
#include "core/src/limits.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace zarn::app {

namespace {

// Writes all of `bytes` to `fd`; 0 or the errno of the failed write.
int write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal came before any byte was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write() may take fewer bytes than asked: if it takes 4 of 10, the next round offers the
        // remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Collects the image references of blocks and inlines. The depth bounds are
// those of the Markdown writer, which renders nothing deeper either.
struct ReferenceWalk {
    // In the order met, with duplicates and positions past the image list still in it;
    // referenced_images() cleans it up.
    std::vector<std::uint64_t> found;

    void inlines(std::span<const core::Inline> nodes, std::uint32_t depth) {
        // A node exactly at the bound is still visited; only deeper ones are dropped, which also
        // bounds the recursion.
        if (depth > core::limits::max_nesting_depth)
            return;
        for (const core::Inline& node : nodes) {
            if (const auto* image = std::get_if<core::InlineImage>(&node.value))
                found.push_back(image->image_ref.index);
            else if (const auto* link = std::get_if<core::LinkInline>(&node.value))
                inlines(link->content, depth + 1);
        }
    }

    void blocks(std::span<const core::Block> nodes, std::uint32_t depth) {
        for (const core::Block& node : nodes)
            block(node, depth);
    }

    void block(const core::Block& node, std::uint32_t depth) {
        if (depth > core::limits::max_nesting_depth)
            return;
        // Inlines count their depth from 0 again in each heading or paragraph, while nested blocks
        // go one deeper than their container.
        std::visit(core::Overloaded{
                       [&](const core::HeadingBlock& heading) { inlines(heading.content, 0); },
                       [&](const core::ParagraphBlock& paragraph) { inlines(paragraph.content, 0); },
                       [&](const core::TableBlock& table) {
                           core::for_each_table_row(table.table, [&](const core::TableRow& row) {
                               for (const core::TableCell& cell : row.cells)
                                   blocks(cell.content, depth + 1);
                           });
                       },
                       [&](const core::ListBlock& list) {
                           for (const core::ListItem& item : list.items)
                               blocks(item.content, depth + 1);
                       },
                       [&](const core::CodeBlock&) {},
                       [&](const core::ImageBlock& image) { found.push_back(image.image_ref.index); },
                       [&](const core::PageBreakBlock&) {},
                       [&](const core::ThematicBreakBlock&) {},
                       [&](const core::SectionBlock& section) { blocks(section.children, depth + 1); },
                       [&](const core::ShapeBlock& shape) { blocks(shape.children, depth + 1); },
                   },
                   node.value);
    }
};

}  // namespace

core::Result<void, std::string> write_whole_file(const std::string& path, std::string_view bytes) {
    const int fd = open_output_file(path);
    if (fd < 0)
        return system_error_text(errno);
    int error = write_fully(fd, bytes);
    // Closes the descriptor even after a failed write. Some file systems report a failed write
    // only at close, so that counts as well, but an earlier write error is kept because it came
    // first.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return system_error_text(error);
    return {};
}

std::vector<std::uint64_t> referenced_images(const core::Document& document) {
    ReferenceWalk walk;
    walk.blocks(document.content, 0);
    if (document.relationships)
        for (const auto& [label, note] : document.relationships->footnotes)
            walk.blocks(note.content, 0);
    std::vector<std::uint64_t>& found = walk.found;
    // With four images, the references 3, 1, 7, 3 lose the 7 here, are sorted to 1, 3, 3 and end
    // as 1, 3. The sort must come before unique(), which drops only neighbouring duplicates.
    std::erase_if(found, [&](std::uint64_t index) { return index >= document.images.size(); });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

core::Result<void> write_referenced_images(const core::Document& document, const std::string& dir) {
    const std::vector<std::uint64_t> indexes = referenced_images(document);
    // Without references the directory is not even created.
    if (indexes.empty())
        return {};
    std::error_code created;
    std::filesystem::create_directories(dir, created);
    if (created)
        return core::Error(core::format("creating image dir '{}': {}", dir, created.message()));
    for (const std::uint64_t index : indexes) {
        const std::optional<std::string> name = markdown_image_name(document, core::ImageRef{index});
        if (!name)
            continue;
        const std::string path = (std::filesystem::path(dir) / *name).string();
        const core::ImageAsset& asset = document.images[std::size_t(index)];
        const std::string_view bytes(reinterpret_cast<const char*>(asset.data.data()), asset.data.size());
        // Files written before a failure stay in the directory.
        auto written = write_whole_file(path, bytes);
        if (!written.ok())
            return core::Error(core::format("writing image '{}': {}", path, written.error()));
    }
    return {};
}

}  // namespace zarn::app
