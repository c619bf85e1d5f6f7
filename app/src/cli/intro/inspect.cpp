/*
 * Samples a few pages of a document and reports its shape without going through the rest.
 * inspect_command stats the file, detects its format, opens it, picks pages with inspect_sample
 * and lets probe_page add what each one shows to a single InspectReport, which report_json prints
 * at the end. Flags in that report are only raised and counters only grow, so the order of the
 * pages does not matter. A document that needs a password still gets a report, while other
 * failures end in fail with a message and a status.
 */
#include "app/src/cli/intro/inspect.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/format/detect.h"
#include "app/src/format/open.h"
#include "app/src/format/path_input.h"
#include "app/src/output/json_writer.h"
#include "app/src/output/sink.h"
#include "core/src/error.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <cerrno>
#include <sys/stat.h>
#include <variant>

namespace zarn::app {

namespace {

// The defaults double as the answer for a document that could not be opened for want of a
// password: no pages, no sample, every count zero.
struct InspectReport {
    core::Format format = core::Format::None;
    std::uint64_t page_count = 0;
    // Records whether --full was absent, not how many pages were covered: a three-page document
    // has all its pages probed and is still reported as sampled.
    bool sampled = true;
    std::vector<std::uint64_t> sample_pages;
    bool has_text = false;
    bool has_images = false;
    bool has_tables = false;
    bool has_encryption = false;
    // These three count text spans, not distinct fonts: forty spans set in one exact font add
    // forty to `resolved`.
    std::uint64_t resolved = 0;
    std::uint64_t substituted = 0;
    std::uint64_t missing = 0;
    std::uint64_t file_size = 0;
};

// next_code_point advances `position`, which is what moves the loop on. Stops at the first
// character that is not white space; empty text gives false.
bool holds_non_space(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size())
        if (!core::is_white_space(core::next_code_point(text, position)))
            return true;
    return false;
}

// The four probes of one page; a probe that fails adds nothing.
void probe_page(FormatBackend& backend, std::uint64_t page, std::uint64_t max_pages, InspectReport& report) {
    if (page >= max_pages)
        return;
    // Once a page has shown text, the text of later pages is no longer scanned.
    if (auto text = backend.page_text(page); text.ok() && !report.has_text)
        report.has_text = holds_non_space(text.value());
    if (auto images = backend.page_images(page); images.ok() && !images.value().empty())
        report.has_images = true;
    if (auto tables = backend.page_tables(page); tables.ok() && !tables.value().empty())
        report.has_tables = true;
    if (auto spans = backend.page_spans(page); spans.ok()) {
        for (const core::TextSpan& span : spans.value()) {
            const core::FontResolution& resolution = *span.font_resolution;
            // Whatever is neither an exact nor a substituted font counts as missing, so a new
            // alternative in the variant would land there too.
            if (std::holds_alternative<core::ExactFont>(resolution.value))
                ++report.resolved;
            else if (std::holds_alternative<core::SubstitutedFont>(resolution.value))
                ++report.substituted;
            else
                ++report.missing;
        }
    }
}

std::string report_json(const InspectReport& report) {
    std::string out;
    StringSink sink(out);
    {
        // The writers live in an inner block so that both are destroyed before `out` is returned.
        OutputWriter output(sink);
        JsonWriter json(output, JsonStyle::Pretty);
        const std::string name = format_short_name(report.format);
        json.begin_object();
        json.key("format");
        json.string(name);
        json.key("page_count");
        json.uint(report.page_count);
        json.key("sampled");
        json.boolean(report.sampled);
        json.key("sample_size");
        json.uint(report.sample_pages.size());
        json.key("sample_pages");
        json.begin_array();
        for (std::uint64_t page : report.sample_pages)
            json.uint(page);
        json.end_array();
        json.key("has_text");
        json.boolean(report.has_text);
        json.key("likely_scanned");
        // Derived from the probed pages together: images somewhere and text nowhere. One sampled
        // page with text is enough to make it false.
        json.boolean(!report.has_text && report.has_images);
        json.key("has_tables");
        json.boolean(report.has_tables);
        json.key("has_encryption");
        json.boolean(report.has_encryption);
        json.key("font_resolution");
        json.begin_object();
        json.key("resolved");
        json.uint(report.resolved);
        json.key("substituted");
        json.uint(report.substituted);
        json.key("missing");
        json.uint(report.missing);
        json.end_object();
        json.key("file_size_bytes");
        json.uint(report.file_size);
        json.key("confidence");
        json.string(report.sampled ? "sampled" : "complete");
        json.key("extraction_format_hint");
        json.string(name);
        json.key("recommended_out_modes");
        json.begin_array();
        for (const std::string& mode : recommend_out_modes(report.format))
            json.string(mode);
        json.end_array();
        json.end_object();
    }
    return out;
}

// Prints the failure; its status follows the error's class.
std::uint8_t fail(const core::Error& error) {
    write_stderr(core::format("zarn inspect: {}\n", error.text()));
    return error_exit_status(classify_error(error));
}

// Tells a missing password from other open failures by the type of the error's source. An error
// without a source gives a null pointer, for which the cast yields null and the answer is false.
bool encryption_required(const core::Error& error) {
    return dynamic_cast<const core::EncryptionRequired*>(error.source()) != nullptr;
}

}  // namespace

std::vector<std::uint64_t> inspect_sample(std::uint64_t page_count, bool full) {
    std::vector<std::uint64_t> pages;
    // Short documents are listed whole because the formula below needs at least five pages to give
    // distinct ones: four would give 0, 1, 2, 3, 3, and with none `half - 1` would wrap around.
    if (full || page_count <= 5) {
        for (std::uint64_t page = 0; page < page_count; ++page)
            pages.push_back(page);
        return pages;
    }
    // 100 pages give 0, 49, 50, 51, 99. The result is ascending and free of duplicates, so no page
    // is counted twice.
    const std::uint64_t half = page_count / 2;
    return {0, half - 1, half, half + 1, page_count - 1};
}

std::vector<std::string> recommend_out_modes(core::Format format) {
    if (format == core::Format::Xlsx || format == core::Format::Xls || format == core::Format::Ods)
        return {"tsv", "json", "text"};
    return {"text", "json", "markdown", "chunks"};
}

std::string format_short_name(core::Format format) {
    // Indexed by the numeric value of the format, so the order has to follow core::Format; a value
    // past the end gives "unknown".
    static const char* const names[] = {"pdf", "docx", "xlsx", "pptx", "doc", "xls",
                                        "ppt", "odt",  "ods",  "odp",  "rtf", "md"};
    const auto index = std::size_t(format);
    return index < std::size(names) ? names[index] : "unknown";
}

std::uint8_t inspect_command(const std::string& path, const std::optional<std::string>& password, bool full) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        return fail(core::Error(core::format("stat '{}': {}", path, system_error_text(error)),
                                core::path_open_kind(std::error_code(error, std::generic_category()))));
    }
    InspectReport report;
    report.file_size = std::uint64_t(status.st_size);
    report.sampled = !full;

    core::OpenOptions options = core::default_open_options();
    options.password = password;
    auto input = open_path_input(path, options.max_file_size);
    if (!input.ok())
        return fail(std::move(input).error().with_context("detecting format"));
    auto format = detect_path_format(input.value());
    if (!format.ok())
        return fail(std::move(format).error().with_context("detecting format"));
    // Detection can succeed and still find no known format, which has to be turned into an error
    // here before anything is opened.
    if (format.value() == core::Format::None)
        return fail(core::Error(core::format("unable to detect format for '{}'", path),
                                core::ErrorKind::UnsupportedFormat));
    report.format = format.value();

    // Copied out because `options` is moved away in the next statement.
    const std::uint64_t max_pages = options.max_pages;
    auto opened = open_path_document(std::move(input).value(), report.format, std::move(options));
    if (!opened.ok()) {
        // Only a missing password gets past this point; the report then says has_encryption and
        // the command returns 0.
        if (!encryption_required(opened.error()))
            return fail(std::move(opened).error().with_context(core::format("opening '{}'", path)));
        report.has_encryption = true;
    } else {
        FormatBackend& backend = *opened.value().backend;
        report.has_encryption = backend.is_encrypted();
        // The limit is applied before sampling: 2,000 pages with a limit of 500 are reported as
        // 500 and sampled at 0, 249, 250, 251 and 499.
        report.page_count = std::min(backend.page_count(), max_pages);
        report.sample_pages = inspect_sample(report.page_count, full);
        for (std::uint64_t page : report.sample_pages)
            probe_page(backend, page, max_pages, report);
    }
    // report_json ends without a line feed, so one is added here. A failed write to standard
    // output is reported like any other failure.
    auto written = write_all_fd(1, report_json(report) + "\n", "writing report");
    if (!written.ok())
        return fail(written.error());
    return 0;
}

}  // namespace zarn::app
