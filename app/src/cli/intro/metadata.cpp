/*
 * Reports a document's metadata and page count as JSON or as labelled text lines. metadata_command
 * opens the document with the costly parts switched off, checks the page selection, copies the
 * metadata out of the backend and hands it to one of the two renderers. These depend only on the
 * file label and the metadata they are given, and the finished string goes to finish_report, whose
 * status the command returns.
 */
#include "app/src/cli/intro/metadata.h"

#include "app/src/cli/intro/report_output.h"
#include "app/src/driver/report_commands.h"
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/output/json_entries.h"
#include "core/src/format.h"

namespace zarn::app {

namespace {

// Shared by the error reports and finish_report, so their messages name the command alike.
constexpr std::string_view prefix = "zarn metadata";

}  // namespace

// Writes only the object itself, so inside another object the caller has to write the key first,
// as metadata_report_json does. The order of the calls is the order of the keys in the output.
void write_metadata_report_json(JsonWriter& json, const core::DocumentMetadata& metadata) {
    json.begin_object();
    json_entry_opt_str(json, "title", metadata.title);
    json_entry_opt_str(json, "author", metadata.author);
    json_entry_opt_str(json, "subject", metadata.subject);
    json_entry_opt_str(json, "creator", metadata.creator);
    json_entry_opt_str(json, "producer", metadata.producer);
    json_entry_opt_str(json, "creation_date", metadata.creation_date);
    json_entry_opt_str(json, "modification_date", metadata.modification_date);
    json_entry_usize(json, "page_count", metadata.page_count);
    json_entry_string_map(json, "properties", metadata.properties);
    json.end_object();
}

std::string metadata_report_json(std::string_view file, const core::DocumentMetadata& metadata) {
    return pretty_json_report([&](JsonWriter& json) {
        json.begin_object();
        json_entry_str(json, "file", file);
        json.key("metadata");
        write_metadata_report_json(json, metadata);
        json.end_object();
    });
}

std::string metadata_report_text(std::string_view file, const core::DocumentMetadata& metadata) {
    std::string text;
    auto line = [&](std::string_view label, std::string_view value) {
        text.append(label).append(": ").append(value).append("\n");
    };
    line("File", file);
    // Pointers to the optionals avoid copying the strings; they are used only while `metadata` is
    // alive. The order here is the order of the lines.
    const std::pair<std::string_view, const std::optional<std::string>*> fields[] = {
        {"Title", &metadata.title},     {"Author", &metadata.author},
        {"Subject", &metadata.subject}, {"Creator", &metadata.creator},
        {"Producer", &metadata.producer}, {"Created", &metadata.creation_date},
        {"Modified", &metadata.modification_date},
    };
    // The first dereference reaches the optional, the second its string. An absent field gets no
    // line, but one that is present and empty still prints its label.
    for (const auto& [label, value] : fields)
        if (*value)
            line(label, **value);
    line("Pages", std::to_string(metadata.page_count));
    if (!metadata.properties.empty()) {
        text += "Properties:\n";
        // The indent is passed as part of the label, so a property "Keywords" with the value "tax"
        // prints as "  Keywords: tax". Sorting keeps the order of the lines the same from run to
        // run.
        for (const auto& [key, value] : sorted_entries(metadata.properties))
            line("  " + std::string(key), value);
    }
    return text;
}

std::uint8_t metadata_command(const std::string& file, const std::optional<std::string>& password,
                              const std::optional<std::string>& output, ReportFormat format) {
    // The metadata and the page count are all the report reads: the reader
    // opens the document and answers from what opening read, without
    // converting a single page.
    core::OpenOptions options = core::default_open_options();
    options.presentation = false;
    options.raw_spans = false;
    options.paint_records = false;
    options.tables = false;
    options.images = false;
    options.password = password;
    auto opened = open_document(file, std::move(options));
    if (!opened.ok())
        return report_error(prefix, std::move(opened).error().with_context(core::format("extracting '{}'", file)));
    // Checked before any output is made, so a failed check gives an error and no report. It
    // carries the same "extracting" context as a failure to open.
    if (auto checked = check_has_selected_pages(*opened.value().backend, opened.value().options); !checked.ok())
        return report_error(prefix, std::move(checked).error().with_context(core::format("extracting '{}'", file)));
    const std::string label = file_label(file);
    const core::DocumentMetadata metadata = opened.value().backend->metadata();
    // Text is chosen by name and any other format falls to JSON.
    std::string report = format == ReportFormat::Text ? metadata_report_text(label, metadata)
                                                      : metadata_report_json(label, metadata);
    return finish_report(prefix, report, output);
}

}  // namespace zarn::app
