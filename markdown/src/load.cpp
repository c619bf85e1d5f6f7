/*
 * Turns raw input bytes into a parsed Markdown document, or feeds the parsed blocks to a consumer.
 * Both entry points first obtain a text view and a flag for U+FFFD, seed a warning list from that
 * flag and hand the same list to the parser, so the encoding warning precedes the parser's own.
 * They differ in where results go: one keeps the blocks and forwards its warnings to a sink, the
 * other returns the warnings alone.
 */
#include "markdown/src/load.h"

#include "core/src/codepage.h"
#include "markdown/src/block/block_parser.h"
#include "markdown/src/text/utf8_scan.h"
#include "markdown/src/warnings.h"

#include <string>
#include <string_view>

namespace zarn::markdown {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The input as text: a view of the bytes when they are well-formed UTF-8
// (after a UTF-8 byte-order mark), otherwise the decoded copy in `storage`.
// `replaced` tells whether the text holds U+FFFD.
std::string_view decode_input(std::span<const std::uint8_t> bytes, std::string& storage, bool& replaced) {
    core::CodePage page = core::CodePage::Utf8;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes = bytes.subspan(3);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        page = core::CodePage::Utf16Le;
        bytes = bytes.subspan(2);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        page = core::CodePage::Utf16Be;
        bytes = bytes.subspan(2);
    }
    // UTF-16 input skips this branch and is converted below. Ill-formed UTF-8 falls out of it with
    // `page` still Utf8, so the decoder makes the replacements.
    if (page == core::CodePage::Utf8) {
        Utf8Scan scan = scan_utf8(as_text(bytes));
        if (scan.well_formed) {
            replaced = scan.has_replacement;
            return as_text(bytes);
        }
    }
    storage = core::decode_code_page(bytes, page).text;
    replaced = storage.find(replacement_character) != std::string::npos;
    return storage;
}

WarningList starting_warnings(bool replaced) {
    WarningList warnings;
    if (replaced)
        warnings.push("InvalidEncoding", "input contains non-UTF-8 bytes (replaced with U+FFFD)");
    return warnings;
}

}  // namespace

core::Warning to_core_warning(const MarkdownWarning& warning) {
    return core::new_custom_warning(warning.kind, warning.message);
}

MarkdownDocument load_markdown(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink) {
    std::string storage;
    bool replaced = false;
    // The view may point into `storage`, so `storage` has to stay alive and unchanged until
    // parsing is done.
    std::string_view text = decode_input(bytes, storage, replaced);
    WarningList warnings = starting_warnings(replaced);
    MarkdownDocument document;
    document.blocks = parse_markdown(text, warnings);
    // The list is moved into the document before the loop, which therefore reads the warnings from
    // there.
    document.warnings = std::move(warnings).take();
    for (const MarkdownWarning& warning : document.warnings)
        sink.warning(to_core_warning(warning));
    return document;
}

}  // namespace zarn::markdown

namespace zarn::markdown {

std::vector<MarkdownWarning> stream_markdown(std::span<const std::uint8_t> bytes, BlockStretchConsumer& consumer) {
    std::string storage;
    bool replaced = false;
    std::string_view text = decode_input(bytes, storage, replaced);
    WarningList warnings = starting_warnings(replaced);
    parse_markdown_stretches(text, warnings, consumer);
    return std::move(warnings).take();
}

}  // namespace zarn::markdown
