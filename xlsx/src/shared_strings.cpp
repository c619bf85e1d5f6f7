#include "xlsx/src/shared_strings.h"

#include "containers/src/xml/reader.h"
#include "core/src/document/keywords.h"
#include "core/src/format.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/xlsx_common.h"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zarn::xlsx {

namespace {

using containers::XmlAttribute;

// A run flag element (b, i, strike) is on unless its val says otherwise.
bool run_flag(std::span<const XmlAttribute> attributes) {
    auto value = containers::attr_value(attributes, "val");
    return !value || (*value != "false" && *value != "0");
}

// Reads one sharedStrings part. The texts of the string being read collect
// in reusable scratch buffers and are copied to the table's store once the
// run or string ends, so reading allocates per string only for the store's
// blocks and a rich string's own run list.
class SharedStringsReader {
public:
    explicit SharedStringsReader(core::DiagnosticsSink& sink) : m_sink(sink) {}

    void start(const containers::XmlStartElement& element);
    void end(std::string_view name);
    void text(std::string_view piece);

    XlsxSharedStrings take() { return std::move(m_table); }

private:
    void run_property(std::string_view name, std::span<const XmlAttribute> attributes);
    void finish_string();
    std::string_view keep_font_name(std::string_view name);

    core::DiagnosticsSink& m_sink;
    XlsxSharedStrings m_table;

    bool m_in_string = false;
    bool m_in_text = false;
    bool m_in_run = false;
    bool m_in_run_properties = false;
    bool m_in_phonetic = false;
    bool m_has_runs = false;
    bool m_truncation_reported = false;  // per string
    bool m_theme_color_reported = false;  // per part

    std::string m_plain;
    RichRun m_run;
    std::string m_run_text;
    std::vector<RichRun> m_runs;
    // Font names kept so far: runs of one part name few fonts, so each is
    // kept in the store once.
    std::vector<std::string_view> m_font_names;
};

void SharedStringsReader::start(const containers::XmlStartElement& element) {
    const std::string_view name = element.name;
    if (m_in_run_properties)
        run_property(name, element.attributes);
    if (name == "si") {
        m_plain.clear();
        m_runs.clear();
        m_in_string = true;
        m_has_runs = false;
        m_truncation_reported = false;
    } else if (name == "t") {
        if (m_in_string && !m_in_phonetic)
            m_in_text = true;
    } else if (name == "r") {
        if (m_in_string && !m_in_phonetic) {
            m_run = RichRun{};
            m_run_text.clear();
            m_in_run = true;
            m_has_runs = true;
        }
    } else if (name == "rPh") {
        if (m_in_string)
            m_in_phonetic = true;
    } else if (name == "rPr") {
        if (m_in_run)
            m_in_run_properties = true;
    }
}

void SharedStringsReader::run_property(std::string_view name, std::span<const XmlAttribute> attributes) {
    if (name == "b") {
        m_run.bold = run_flag(attributes);
    } else if (name == "i") {
        m_run.italic = run_flag(attributes);
    } else if (name == "strike") {
        m_run.strike = run_flag(attributes);
    } else if (name == "u") {
        // Any underline style counts; only "none" turns it off.
        auto value = containers::attr_value(attributes, "val");
        m_run.underline = !value || *value != "none";
    } else if (name == "sz") {
        if (auto value = containers::attr_value(attributes, "val"))
            m_run.font_size = parse_xlsx_real(*value);
    } else if (name == "rFont" || name == "name") {
        if (auto value = containers::attr_value(attributes, "val"))
            m_run.font_name = keep_font_name(*value);
    } else if (name == "color") {
        if (auto rgb = containers::attr_value(attributes, "rgb")) {
            m_run.color = core::parse_argb_color(*rgb);
        } else if (containers::attr_value(attributes, "theme") && !m_theme_color_reported) {
            // Theme colours would need the theme part; they are left out.
            m_theme_color_reported = true;
            m_sink.warning(xlsx_warning(
                "XlsxThemeColor",
                "theme-based colors in shared strings are not resolved; direct RGB colors are extracted"));
        }
    }
}

std::string_view SharedStringsReader::keep_font_name(std::string_view name) {
    for (std::string_view kept : m_font_names)
        if (kept == name)
            return kept;
    std::string_view kept = m_table.store.keep(name);
    // Past a few dozen distinct names the search would cost more than the copy.
    if (m_font_names.size() < 64)
        m_font_names.push_back(kept);
    return kept;
}

void SharedStringsReader::text(std::string_view piece) {
    if (!m_in_text)
        return;
    std::string& target = m_in_run ? m_run_text : m_plain;
    if (target.size() + piece.size() > limits::max_shared_string_bytes) {
        // The piece is dropped whole rather than cut inside a character.
        if (!m_truncation_reported) {
            m_truncation_reported = true;
            m_sink.warning(xlsx_warning("XlsxStringTruncated",
                                        core::format("shared string exceeds {} bytes, truncating",
                                                     limits::max_shared_string_bytes)));
        }
        return;
    }
    target.append(piece);
}

void SharedStringsReader::end(std::string_view name) {
    if (name == "t") {
        m_in_text = false;
    } else if (name == "rPr") {
        m_in_run_properties = false;
    } else if (name == "rPh") {
        m_in_phonetic = false;
    } else if (name == "r") {
        if (m_in_run && m_runs.size() < limits::max_rich_runs) {
            m_run.text = m_table.store.keep(m_run_text);
            m_runs.push_back(m_run);
        }
        m_in_run = false;
    } else if (name == "si") {
        finish_string();
    }
}

void SharedStringsReader::finish_string() {
    std::vector<SharedString>& strings = m_table.strings;
    if (strings.size() >= limits::max_shared_strings) {
        // Later entries stay in the list, empty, so that the indexes cells
        // store still name their own entries.
        if (strings.size() == limits::max_shared_strings)
            m_sink.warning(xlsx_warning(
                "XlsxSharedStringLimit",
                core::format("shared strings table exceeds safety limit of {}; excess entries replaced with empty strings",
                             limits::max_shared_strings)));
        strings.emplace_back(PlainString{});
    } else if (m_has_runs) {
        // Text outside the runs of a rich string is not part of it.
        strings.emplace_back(RichString{std::vector<RichRun>(m_runs.begin(), m_runs.end())});
    } else {
        strings.emplace_back(PlainString{m_table.store.keep(m_plain)});
    }
    m_in_string = false;
    m_in_text = false;
    m_in_run = false;
    m_in_run_properties = false;
    m_in_phonetic = false;
}

}  // namespace

core::Result<XlsxSharedStrings> xlsx_read_shared_strings(std::span<const std::uint8_t> bytes,
                                                         core::DiagnosticsSink& sink) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::error_add_context(containers::container_error_to_error(std::move(created).error()),
                                       "creating XML reader for shared strings");
    containers::XmlReader& reader = created.value();
    SharedStringsReader strings(sink);
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        xlsx_context_error(containers::next_event(reader), "reading shared strings XML"));
        if (auto* start = std::get_if<containers::XmlStartElement>(&event.value))
            strings.start(*start);
        else if (auto* end = std::get_if<containers::XmlEndElement>(&event.value))
            strings.end(end->name);
        else if (auto* text = std::get_if<containers::XmlText>(&event.value))
            strings.text(text->text);
        else if (auto* cdata = std::get_if<containers::XmlCData>(&event.value))
            strings.text(cdata->text);
        else
            break;  // end of input: a string still open is not kept
    }
    return strings.take();
}

std::vector<std::string_view> xlsx_shared_string_texts(XlsxSharedStrings& table) {
    std::vector<std::string_view> texts;
    texts.reserve(table.strings.size());
    std::string joined;
    for (const SharedString& entry : table.strings) {
        texts.push_back(std::visit(
            [&](const auto& string) -> std::string_view {
                if constexpr (std::is_same_v<std::decay_t<decltype(string)>, PlainString>) {
                    return string.text;
                } else {
                    // One run's text is in the store already.
                    if (string.runs.size() == 1)
                        return string.runs.front().text;
                    joined.clear();
                    for (const RichRun& run : string.runs)
                        joined.append(run.text);
                    return table.store.keep(joined);
                }
            },
            entry));
    }
    return texts;
}

}  // namespace zarn::xlsx
