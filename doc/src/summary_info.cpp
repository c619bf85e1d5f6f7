/*
 * Finds the summary property stream in the compound file, reads and parses it, then turns the
 * result into document metadata. A failure at one step skips the later ones and yields an empty
 * summary, which the metadata step accepts like a filled one.
 */
#include "doc/src/summary_info.h"

#include "core/src/format.h"
#include "doc/src/doc_common.h"

#include <optional>
#include <string>
#include <utility>

namespace zarn::doc {
namespace {

// Property-set streams are named with a leading U+0005.
constexpr std::string_view summary_stream_name = "\x05SummaryInformation";

}  // namespace

containers::SummaryInfo read_doc_summary(const containers::CfbArchive& archive, core::DiagnosticsSink& sink) {
    const containers::CfbEntry* entry = containers::find_stream(archive, summary_stream_name);
    if (!entry)
        return {};
    // The null check above must stay ahead of this dereference.
    auto bytes = containers::read_stream(archive, *entry);
    if (!bytes.ok()) {
        sink.warning(doc_warning("DocSummaryInfoReadFailed",
                                 core::format("failed to read SummaryInformation stream: {}", bytes.error().text())));
        return {};
    }
    auto summary = containers::parse_summary_information(bytes.value());
    if (!summary.ok()) {
        sink.warning(doc_warning("DocSummaryInfoParseFailed",
                                 core::format("failed to parse SummaryInformation: {}", summary.error().text())));
        return {};
    }
    // Moving the result first lets value() hand over the parsed texts instead of copying them.
    return std::move(summary).value();
}

core::DocumentMetadata doc_metadata(const containers::SummaryInfo& summary) {
    // The count starts as a constant, not derived from the text, so an empty summary starts from 1
    // too.
    core::DocumentMetadata metadata = core::metadata_with_page_count(1);
    containers::add_summary_metadata(summary, metadata);
    return metadata;
}

}  // namespace zarn::doc
