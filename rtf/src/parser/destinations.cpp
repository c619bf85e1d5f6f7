// The destinations whose text the parser keeps aside: the font table (names
// and the character sets that choose code pages), the colour table, the
// information texts and field instructions (hyperlink targets).
#include "core/src/date_text.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "rtf/src/limits.h"
#include "rtf/src/parser/parser_state.h"

#include <iterator>
#include <memory>

namespace zarn::rtf {

void commit_font_entry(ParserState& state) {
    if (!state.font_entry)
        return;
    // The name's last piece may still be pending.
    flush_text(state);
    FontEntry entry = std::move(*state.font_entry);
    state.font_entry.reset();
    std::string name(core::trim_white_space(entry.name));
    state.fonts[entry.number] = FontInfo{std::make_shared<const std::string>(std::move(name)), entry.charset};
}

void select_font_code_page(ParserState& state, std::uint32_t font) {
    std::optional<core::CodePage> page;
    if (auto found = state.fonts.find(font); found != state.fonts.end())
        page = code_page_of_charset(found->second.charset);
    state.pending.clear();
    state.group.code_page = page.value_or(state.document_code_page);
}

void commit_color_entry(ParserState& state) {
    if (state.colors.size() >= limits::max_color_entries) {
        add_warning(state, core::format("color table exceeded {} entries, ignoring excess", limits::max_color_entries));
        return;
    }
    if (state.red_seen && state.green_seen && state.blue_seen) {
        state.colors.push_back(core::Color{state.red, state.green, state.blue});
    } else {
        if (state.red_seen || state.green_seen || state.blue_seen)
            add_warning(state, "incomplete color table entry, treating as auto");
        state.colors.push_back(std::nullopt);
    }
    state.red_seen = state.green_seen = state.blue_seen = false;
}

void store_info_text(ParserState& state, Destination destination) {
    flush_text(state);
    std::string text = std::move(state.info_text);
    state.info_text.clear();
    if (text.empty())
        return;
    switch (destination) {
    case Destination::Title: state.document.title = std::move(text); return;
    case Destination::Author: state.document.author = std::move(text); return;
    case Destination::Subject: state.document.subject = std::move(text); return;
    case Destination::InfoProperty:
        for (auto& [key, value] : state.document.properties) {
            if (key == state.info_property) {
                value = std::move(text);
                return;
            }
        }
        state.document.properties.emplace_back(std::string(state.info_property), std::move(text));
        return;
    case Destination::AnnotationAuthor: state.annotation_author = std::move(text); return;
    case Destination::Body:
    case Destination::FontTable:
    case Destination::ColorTable:
    case Destination::Info:
    case Destination::InfoTime:
    case Destination::Picture:
    case Destination::Header:
    case Destination::Footer:
    case Destination::Footnote:
    case Destination::Annotation:
    case Destination::FieldInstruction:
    case Destination::Stylesheet:
    case Destination::ListText:
    case Destination::Ignored: return;
    }
}

void store_info_time(ParserState& state) {
    const InfoTimeParts& time = state.info_time;
    // A time group without a year (or the zero year of a time never set)
    // gives no date.
    if (!time.year || *time.year < 1)
        return;
    core::DateTimeParts parts;
    parts.year = *time.year;
    std::optional<std::uint8_t>* const fields[] = {&parts.month, &parts.day, &parts.hour, &parts.minute,
                                                   &parts.second};
    const std::optional<std::int32_t> values[] = {time.month, time.day, time.hour, time.minute, time.second};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (!values[i] || *values[i] < 0 || *values[i] > 255)
            break;
        *fields[i] = std::uint8_t(*values[i]);
    }
    // RTF names no zone: the time stays local. A part out of its range cuts
    // the date at the part before it rather than losing the date.
    std::optional<std::string> text = core::iso_date_text(parts);
    for (std::size_t i = std::size(fields); !text && i > 0; --i) {
        *fields[i - 1] = std::nullopt;
        text = core::iso_date_text(parts);
    }
    if (!text)
        return;
    (state.info_time_kind == InfoTimeKind::Created ? state.document.creation_date : state.document.modification_date) =
        std::move(text);
}

void start_style_entry(ParserState& state, std::uint32_t number) {
    commit_style_entry(state);
    state.style_entry = RtfStyle{number, {}, std::nullopt};
}

void commit_style_entry(ParserState& state) {
    if (!state.style_entry)
        return;
    RtfStyle style = std::move(*state.style_entry);
    state.style_entry.reset();
    if (state.document.styles.size() >= limits::max_styles) {
        if (state.document.styles.size() == limits::max_styles)
            add_warning(state, core::format("more than {} styles, later ones ignored", limits::max_styles));
        return;
    }
    // Word writes names of up to 255 characters; trailing spaces are the
    // writers' separators, not the name.
    while (!style.name.empty() && (style.name.back() == ' ' || style.name.front() == ' ')) {
        if (style.name.back() == ' ')
            style.name.pop_back();
        else
            style.name.erase(style.name.begin());
    }
    state.document.styles.push_back(std::move(style));
}

void take_hyperlink(ParserState& state) {
    flush_text(state);
    std::string instruction = std::move(state.field_instruction);
    state.field_instruction.clear();
    std::string target = hyperlink_target(instruction);
    if (!target.empty())
        state.hyperlink = std::make_shared<const std::string>(std::move(target));
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next argument of a field instruction: a quoted text without its quotes
// (running to the end when the closing quote is missing) or a word up to the
// next space. `quoted` tells a quoted "\x" from a switch.
std::string_view next_argument(std::string_view& rest, bool& quoted) {
    std::size_t start = 0;
    while (start < rest.size() && is_space(rest[start]))
        ++start;
    rest.remove_prefix(start);
    quoted = !rest.empty() && rest.front() == '"';
    if (quoted) {
        std::size_t close = rest.find('"', 1);
        std::size_t length = close == std::string_view::npos ? std::string_view::npos : close - 1;
        std::string_view argument = rest.substr(1, length);
        rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
        return argument;
    }
    std::size_t end = 0;
    while (end < rest.size() && !is_space(rest[end]))
        ++end;
    std::string_view argument = rest.substr(0, end);
    rest.remove_prefix(end);
    return argument;
}

}  // namespace

std::string hyperlink_target(std::string_view instruction) {
    std::string_view text = core::trim_white_space(instruction);
    constexpr std::string_view keyword = "HYPERLINK";
    if (!text.starts_with(keyword))
        return std::string();
    std::string_view rest = text.substr(keyword.size());
    // Switches are not targets: \l names a bookmark (the part after '#'),
    // \o and \t carry a tooltip and a frame name; the others stand alone.
    std::string_view address;
    std::string_view location;
    bool have_address = false;
    while (true) {
        bool quoted = false;
        std::string_view argument = next_argument(rest, quoted);
        if (argument.empty() && !quoted)
            break;
        if (!quoted && argument.size() == 2 && argument[0] == '\\') {
            char option = argument[1];
            if (option == 'l' || option == 'o' || option == 't') {
                std::string_view value = next_argument(rest, quoted);
                if (option == 'l')
                    location = value;
            }
            continue;
        }
        if (!have_address) {
            address = argument;
            have_address = true;
        }
    }
    std::string target(address);
    if (!location.empty()) {
        target += '#';
        target += location;
    }
    return target;
}

core::CodePage code_page_of_ansicpg(std::int32_t value) {
    switch (value) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
    case 10000:
    case 65001: return core::code_page_from_windows_number(std::uint32_t(value)).value_or(core::CodePage::Windows1252);
    default: return core::CodePage::Windows1252;
    }
}

std::optional<core::CodePage> code_page_of_charset(std::optional<std::uint8_t> charset) {
    // A font without a character set, or with the default one (1), is
    // written in the document's own code page.
    if (!charset || *charset == 1)
        return std::nullopt;
    switch (*charset) {
    case 77: return core::CodePage::MacRoman;
    case 128: return core::CodePage::ShiftJis;
    case 129: return core::CodePage::EucKr;
    case 134: return core::CodePage::Gbk;
    case 136: return core::CodePage::Big5;
    case 161: return core::CodePage::Windows1253;
    case 162: return core::CodePage::Windows1254;
    case 163: return core::CodePage::Windows1258;
    case 177: return core::CodePage::Windows1255;
    case 178: return core::CodePage::Windows1256;
    case 186: return core::CodePage::Windows1257;
    case 204: return core::CodePage::Windows1251;
    case 222: return core::CodePage::Windows874;
    case 238: return core::CodePage::Windows1250;
    default: return core::CodePage::Windows1252;
    }
}

}  // namespace zarn::rtf
