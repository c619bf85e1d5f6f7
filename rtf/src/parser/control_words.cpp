// The control words the reader recognises and what each one does to the
// group state, the paragraph properties, the destination, the tables in
// progress or the code page.
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "rtf/src/limits.h"
#include "rtf/src/parser/parser_state.h"

#include <algorithm>
#include <array>

namespace zarn::rtf {

namespace {

enum class Word : std::uint8_t {
    Rtf,
    Ansi,
    Pc,
    Mac,
    Pca,
    Ansicpg,
    Deff,
    FontTable,
    ColorTable,
    Stylesheet,
    Info,
    Title,
    Author,
    Subject,
    InfoProperty,
    InfoTime,
    TimePart,
    Header,
    Footer,
    Footnote,
    EndnoteMark,
    Annotation,
    AnnotationAuthor,
    AnnotationDetail,
    Field,
    FieldInstruction,
    Picture,
    ShapePicture,
    NonShapePicture,
    Font,
    Charset,
    Red,
    Green,
    Blue,
    Bold,
    Italic,
    Strike,
    Hidden,
    Underline,
    UnderlineNone,
    Super,
    Sub,
    NoSuperSub,
    Plain,
    FontSize,
    Foreground,
    Background,
    Highlight,
    Unicode,
    UnicodeCount,
    Paragraph,
    ParagraphDefault,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    SpaceBefore,
    SpaceAfter,
    LeftIndent,
    RightIndent,
    Line,
    Tab,
    InTable,
    RowDefinition,
    RowHeader,
    Cell,
    Row,
    MergeFirst,
    MergeContinue,
    VerticalMerge,
    Special,
    PictureProperty,
    CellEdge,
    Style,
    OutlineLevel,
    ListOverride,
    ListLevel,
    ListText,
    NoEffect,
};

// Several names may share one Word. Where the handler must still tell them apart it uses the text
// or, for vertical merges and picture properties, the name itself.
struct WordEntry {
    std::string_view name;
    Word word;
    // The character of a Special word; the property key, time or part of an
    // information word.
    std::string_view text = {};
};

// The order of rows is free, but each name must be unique, since a lookup returns the first match,
// and no longer than find_word accepts. The number of rows must stay below slot_count.
constexpr WordEntry word_entries[] = {
    {"rtf", Word::Rtf},
    {"ansi", Word::Ansi},
    {"pc", Word::Pc},
    {"mac", Word::Mac},
    {"pca", Word::Pca},
    {"ansicpg", Word::Ansicpg},
    {"deff", Word::Deff},
    {"fonttbl", Word::FontTable},
    {"colortbl", Word::ColorTable},
    {"stylesheet", Word::Stylesheet},
    {"info", Word::Info},
    {"title", Word::Title},
    {"author", Word::Author},
    {"subject", Word::Subject},
    {"keywords", Word::InfoProperty, "keywords"},
    {"operator", Word::InfoProperty, "lastModifiedBy"},
    {"doccomm", Word::InfoProperty, "description"},
    {"creatim", Word::InfoTime, "created"},
    {"revtim", Word::InfoTime, "revised"},
    {"yr", Word::TimePart, "year"},
    {"mo", Word::TimePart, "month"},
    {"dy", Word::TimePart, "day"},
    {"hr", Word::TimePart, "hour"},
    {"min", Word::TimePart, "minute"},
    {"sec", Word::TimePart, "second"},
    {"header", Word::Header},
    {"headerl", Word::Header},
    {"headerr", Word::Header},
    {"headerf", Word::Header},
    {"footer", Word::Footer},
    {"footerl", Word::Footer},
    {"footerr", Word::Footer},
    {"footerf", Word::Footer},
    {"footnote", Word::Footnote},
    {"ftnalt", Word::EndnoteMark},
    {"annotation", Word::Annotation},
    {"atnauthor", Word::AnnotationAuthor},
    {"atnid", Word::AnnotationDetail},
    {"atndate", Word::AnnotationDetail},
    {"atntime", Word::AnnotationDetail},
    {"atnref", Word::AnnotationDetail},
    {"atnicn", Word::AnnotationDetail},
    {"atrfstart", Word::AnnotationDetail},
    {"atrfend", Word::AnnotationDetail},
    {"field", Word::Field},
    {"fldinst", Word::FieldInstruction},
    {"pict", Word::Picture},
    {"shppict", Word::ShapePicture},
    {"nonshppict", Word::NonShapePicture},
    {"f", Word::Font},
    {"fcharset", Word::Charset},
    {"red", Word::Red},
    {"green", Word::Green},
    {"blue", Word::Blue},
    {"b", Word::Bold},
    {"i", Word::Italic},
    {"strike", Word::Strike},
    {"striked", Word::Strike},
    {"v", Word::Hidden},
    {"ul", Word::Underline},
    {"ulnone", Word::UnderlineNone},
    {"super", Word::Super},
    {"sub", Word::Sub},
    {"nosupersub", Word::NoSuperSub},
    {"plain", Word::Plain},
    {"fs", Word::FontSize},
    {"cf", Word::Foreground},
    {"cb", Word::Background},
    {"highlight", Word::Highlight},
    {"u", Word::Unicode},
    {"uc", Word::UnicodeCount},
    {"par", Word::Paragraph},
    {"page", Word::Paragraph},
    {"sect", Word::Paragraph},
    {"pard", Word::ParagraphDefault},
    {"ql", Word::AlignLeft},
    {"qc", Word::AlignCenter},
    {"qr", Word::AlignRight},
    {"qj", Word::AlignJustify},
    {"sb", Word::SpaceBefore},
    {"sa", Word::SpaceAfter},
    {"li", Word::LeftIndent},
    {"ri", Word::RightIndent},
    {"line", Word::Line},
    {"tab", Word::Tab},
    {"intbl", Word::InTable},
    {"trowd", Word::RowDefinition},
    {"trhdr", Word::RowHeader},
    {"cell", Word::Cell},
    {"row", Word::Row},
    {"clmgf", Word::MergeFirst},
    {"clmrg", Word::MergeContinue},
    {"clvmgf", Word::VerticalMerge},
    {"clvmrg", Word::VerticalMerge},
    {"emdash", Word::Special, "\u2014"},
    {"endash", Word::Special, "\u2013"},
    {"emspace", Word::Special, "\u2003"},
    {"enspace", Word::Special, "\u2002"},
    {"bullet", Word::Special, "\u2022"},
    {"lquote", Word::Special, "\u2018"},
    {"rquote", Word::Special, "\u2019"},
    {"ldblquote", Word::Special, "\u201C"},
    {"rdblquote", Word::Special, "\u201D"},
    {"pngblip", Word::PictureProperty},
    {"jpegblip", Word::PictureProperty},
    {"emfblip", Word::PictureProperty},
    {"wmetafile", Word::PictureProperty},
    {"picw", Word::PictureProperty},
    {"pich", Word::PictureProperty},
    {"picwgoal", Word::PictureProperty},
    {"pichgoal", Word::PictureProperty},
    {"froman", Word::NoEffect},
    {"fswiss", Word::NoEffect},
    {"fmodern", Word::NoEffect},
    {"fscript", Word::NoEffect},
    {"fdecor", Word::NoEffect},
    {"ftech", Word::NoEffect},
    {"fbidi", Word::NoEffect},
    {"fnil", Word::NoEffect},
    {"fi", Word::NoEffect},
    {"cellx", Word::CellEdge},
    {"s", Word::Style},
    {"outlinelevel", Word::OutlineLevel},
    {"ls", Word::ListOverride},
    {"ilvl", Word::ListLevel},
    {"listtext", Word::ListText},
    {"pntext", Word::ListText},
};

// Control words arrive by the million in large documents, so the names are
// found through a small open-addressing hash table built once.
constexpr std::size_t slot_count = 512;
// Slots hold 16-bit row numbers of word_entries. With 512 slots no row number comes near 0xFFFF,
// so the marker cannot be mistaken for a row.
constexpr std::uint16_t empty_slot = 0xFFFF;

// 32-bit FNV-1a, where unsigned wrap-around is part of the method. Building and searching the
// table must use this same function, or known names would not be found.
constexpr std::uint32_t name_hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    // The cast to an unsigned byte gives the same hash whether char is signed or not. For "b" the
    // result modulo 512 is 485, the slot where its search begins.
    for (char c : name)
        hash = (hash ^ std::uint8_t(c)) * 16777619u;
    return hash;
}

// Filled at compile time, so a lookup needs no set-up at run time and no lock.
constexpr std::array<std::uint16_t, slot_count> word_slots = [] {
    std::array<std::uint16_t, slot_count> slots{};
    for (auto& slot : slots)
        slot = empty_slot;
    // Rows go in by position, so of two names that want the same slot the earlier row gets it and
    // the later one moves on.
    for (std::size_t i = 0; i < std::size(word_entries); ++i) {
        std::size_t at = name_hash(word_entries[i].name) % slot_count;
        // Linear probing, wrapping from slot 511 to 0. It ends because there are fewer rows than
        // slots.
        while (slots[at] != empty_slot)
            at = (at + 1) % slot_count;
        slots[at] = std::uint16_t(i);
    }
    return slots;
}();

// Returns a row of the static table, or null for an unknown name. The comparison is
// case-sensitive. A new name longer than the limit below would never be found unless the limit is
// raised with it.
const WordEntry* find_word(std::string_view name) {
    // Every known name has at most twelve letters.
    if (name.size() > 12)
        return nullptr;
    // Follows the same probe path as the build. An empty slot proves the name absent, because rows
    // are never removed and so leave no gaps in a path.
    for (std::size_t at = name_hash(name) % slot_count; word_slots[at] != empty_slot; at = (at + 1) % slot_count) {
        const WordEntry& entry = word_entries[word_slots[at]];
        // Different names can meet on one path, so the slot alone proves nothing and the name
        // itself is compared.
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// The words that make the characters of a list label (and its font, whose
// code page decodes them).
bool is_label_word(Word word) {
    return word == Word::Unicode || word == Word::UnicodeCount || word == Word::Special || word == Word::Tab ||
           word == Word::Font;
}

// A switch word without a number turns the property on: \b and \b1 give true, \b0 gives false.
bool on_off(std::optional<std::int32_t> parameter) { return !parameter || *parameter != 0; }

// A missing or negative number becomes 0. Without the clamp, -1 would turn into 4294967295 in the
// unsigned result.
std::uint32_t index_of(std::optional<std::int32_t> parameter) {
    return parameter ? std::uint32_t(std::max(*parameter, 0)) : 0;
}

// Clamped before it is narrowed: 300 becomes 255, where a bare cast would give 44. Negative and
// missing numbers become 0.
std::uint8_t byte_of(std::optional<std::int32_t> parameter) {
    return parameter ? std::uint8_t(std::clamp(*parameter, 0, 255)) : 0;
}

// Twips to points; absent without a parameter, when the word has no effect.
std::optional<double> points_of(std::optional<std::int32_t> parameter) {
    // For example \sb240 gives 12.0 points and \li-360 gives -18.0; the divisor is a double, so
    // fractions of a point are kept.
    if (!parameter)
        return std::nullopt;
    return *parameter / 20.0;
}

// Fixed colours for \highlight1 to \highlight16, independent of the document's colour table. The
// position is the number less one, so \highlight7 takes entry 6, yellow; reordering the rows would
// change colours.
constexpr std::array<core::Color, 16> highlight_palette = {{
    {0, 0, 0},
    {0, 0, 255},
    {0, 255, 255},
    {0, 255, 0},
    {255, 0, 255},
    {255, 0, 0},
    {255, 255, 0},
    {255, 255, 255},
    {0, 0, 128},
    {0, 128, 128},
    {0, 128, 0},
    {128, 0, 128},
    {128, 0, 0},
    {128, 128, 0},
    {128, 128, 128},
    {192, 192, 192},
}};

void set_document_code_page(ParserState& state, core::CodePage page) {
    // Text gathered before the character set word was written in the page in
    // force until now; it is decoded with that page, not dropped.
    flush_text(state);
    // Both are set: the group's page is the one flush_text decodes with, so changing the
    // document's page alone would not affect the text that follows in this group.
    state.document_code_page = page;
    state.group.code_page = page;
}

// \yr, \mo, \dy, \hr, \min or \sec: a part of the time being read; the
// same words elsewhere mean nothing.
void set_time_part(ParserState& state, std::string_view part, std::optional<std::int32_t> parameter) {
    if (state.group.destination != Destination::InfoTime || !parameter)
        return;
    // The parts may come in any order, each filling its own field. Those not given stay unset,
    // because \creatim and \revtim clear the whole time first.
    InfoTimeParts& time = state.info_time;
    std::optional<std::int32_t>& field = part == "year"    ? time.year
                                         : part == "month" ? time.month
                                         : part == "day"   ? time.day
                                         : part == "hour"  ? time.hour
                                         : part == "minute" ? time.minute
                                                            : time.second;
    field = *parameter;
}

// Passes over the rest of the current group. While skip_depth is above zero rtf_control_word
// returns at once, so nothing inside the group can change the state.
void enter_skipped(ParserState& state, Destination destination) {
    state.group.destination = destination;
    state.skip_depth = 1;
}

void unicode_character(ParserState& state, std::optional<std::int32_t> parameter) {
    flush_text(state);
    if (!parameter)
        return;
    std::int64_t value = *parameter;
    if (value < 0)
        value += 65536;
    std::string text;
    if (value >= 0xD800 && value <= 0xDBFF) {
        // Characters beyond the first plane are written as two \u words, one
        // per UTF-16 surrogate; the first waits for the second.
        state.high_surrogate = char32_t(value);
    } else if (value >= 0xDC00 && value <= 0xDFFF) {
        if (state.high_surrogate)
            core::append_utf8(text, 0x10000 + ((*state.high_surrogate - 0xD800) << 10) + char32_t(value - 0xDC00));
        state.high_surrogate.reset();
    } else {
        // A character that is no surrogate drops a waiting first half, so that it cannot pair with
        // a second half found further on.
        state.high_surrogate.reset();
        // Numbers still negative after the shift, or beyond the last Unicode code point, add no
        // text.
        if (value >= 0 && value <= 0x10FFFF)
            core::append_utf8(text, char32_t(value));
    }
    // The text is empty after a first half, an unpaired second half or a number out of range; no
    // empty run is made for these.
    if (!text.empty())
        route_text(state, std::move(text));
    state.fallback_remaining = state.group.fallback_count;
}

}  // namespace

// The checks at the top run in a fixed order: skipped group, fallback, style sheet, list label,
// unknown word. A word that reaches the switch is known and allowed in its destination.
void rtf_control_word(ParserState& state, std::string_view name, std::optional<std::int32_t> parameter) {
    // The \* mark applies to this one word, so it is copied and cleared before any early return;
    // left set, it would make a later unknown word skip its group.
    bool ignorable = state.ignorable;
    state.ignorable = false;
    if (state.skip_depth > 0)
        return;
    if (state.fallback_remaining > 0 && name != "u" && name != "uc") {
        --state.fallback_remaining;
        return;
    }
    const WordEntry* entry = find_word(name);
    GroupState& group = state.group;
    if (group.destination == Destination::Stylesheet) {
        // Of a style only its number, name and outline level are kept; its
        // paragraph and character words must not reach the body's state,
        // and character, section and table styles are passed over.
        if (entry && entry->word == Word::Style) {
            start_style_entry(state, index_of(parameter));
        } else if (entry && entry->word == Word::OutlineLevel) {
            // An outline level with no number, or with no style entry open, is dropped.
            if (state.style_entry && parameter)
                state.style_entry->outline_level = byte_of(parameter);
        } else if (ignorable) {
            // An open style entry is committed before the skip begins, because the rest of this
            // group will no longer be read.
            commit_style_entry(state);
            enter_skipped(state, Destination::Ignored);
        }
        return;
    }
    // The label's own \pard and formatting words are the label's, not the
    // paragraph's it stands in; only its characters are taken.
    if (group.destination == Destination::ListText && !(entry && is_label_word(entry->word)))
        return;
    if (!entry) {
        // An unknown word without \* is ignored by itself and the text of its group is kept. With
        // \* the word opens a destination that readers may pass over, so the whole group goes.
        if (ignorable) {
            add_warning(state, core::format("skipping unknown \\* destination: \\{}", name));
            enter_skipped(state, Destination::Ignored);
        }
        return;
    }

    switch (entry->word) {
    case Word::Rtf: return;
    case Word::Ansi:
    case Word::Pc: set_document_code_page(state, core::CodePage::Windows1252); return;
    case Word::Mac: set_document_code_page(state, core::CodePage::MacRoman); return;
    case Word::Pca:
        add_warning(state, "\\pca encoding (CP-850) not available, using Windows-1252 approximation");
        set_document_code_page(state, core::CodePage::Windows1252);
        return;
    case Word::Ansicpg:
        // A missing number or one outside 1 to 65535 leaves the page in force as it is.
        if (!parameter || *parameter < 1 || *parameter > 65535)
            return;
        flush_text(state);
        if (*parameter == 437 || *parameter == 850)
            add_warning(state,
                        core::format("\\ansicpg{} not available, using Windows-1252 approximation", *parameter));
        set_document_code_page(state, code_page_of_ansicpg(*parameter));
        return;
    case Word::Deff:
        if (!parameter)
            return;
        // Runs before any \f use this font, and \plain returns to it. Only the number is set here;
        // the font's code page is selected when \f or \plain calls select_font_code_page.
        state.default_font = index_of(parameter);
        group.font = state.default_font;
        return;
    case Word::FontTable: group.destination = Destination::FontTable; return;
    case Word::ColorTable: group.destination = Destination::ColorTable; return;
    case Word::Stylesheet: group.destination = Destination::Stylesheet; return;
    case Word::Info: group.destination = Destination::Info; return;
    case Word::Title:
    case Word::Author:
    case Word::Subject:
        group.destination = entry->word == Word::Title    ? Destination::Title
                            : entry->word == Word::Author ? Destination::Author
                                                          : Destination::Subject;
        // Title, author, subject, the other properties and comment authors all gather in
        // info_text, so each must start with it empty or it would carry the text of the one
        // before.
        state.info_text.clear();
        return;
    case Word::InfoProperty:
        group.destination = Destination::InfoProperty;
        // The key comes from the table and not from the word: \operator stores "lastModifiedBy".
        state.info_property = entry->text;
        state.info_text.clear();
        return;
    case Word::InfoTime:
        group.destination = Destination::InfoTime;
        state.info_time_kind = entry->text == "created" ? InfoTimeKind::Created : InfoTimeKind::Revised;
        // Cleared so that a part missing from this time is not taken over from the one read
        // before.
        state.info_time = {};
        return;
    case Word::TimePart: set_time_part(state, entry->text, parameter); return;
    // The destination must not be set before this call: start_story skips the group unless the old
    // destination is still the body, and sets the new one itself. The same holds for the footer,
    // footnote and annotation cases.
    case Word::Header: start_story(state, Destination::Header); return;
    case Word::Footer: start_story(state, Destination::Footer); return;
    case Word::Footnote: start_story(state, Destination::Footnote); return;
    // Acts only inside an open footnote, so \ftnalt has to follow \footnote; elsewhere it changes
    // nothing.
    case Word::EndnoteMark: mark_endnote(state); return;
    case Word::Annotation: start_story(state, Destination::Annotation); return;
    case Word::AnnotationAuthor:
        group.destination = Destination::AnnotationAuthor;
        state.info_text.clear();
        return;
    // The initials, the packed date, the bookmark links and the range marks
    // of a comment are not kept; their groups are passed over without a
    // warning.
    case Word::AnnotationDetail: enter_skipped(state, Destination::Ignored); return;
    case Word::Field:
        // Zero means no field is open. A field nested in another leaves the value alone, so the
        // depth of the outer one is kept.
        if (state.field_depth == 0)
            state.field_depth = state.depth;
        return;
    case Word::FieldInstruction:
        group.destination = Destination::FieldInstruction;
        state.field_instruction.clear();
        return;
    case Word::Picture:
        // Headers, footers and notes keep their text only; a logo in a
        // header is not an image of the body.
        if (state.story && is_story(group.destination)) {
            enter_skipped(state, Destination::Ignored);
            return;
        }
        group.destination = Destination::Picture;
        start_picture(state);
        return;
    // A shape picture holds the picture proper; the copy beside it, for
    // readers that know no shapes, is usually a metafile of the same image.
    case Word::ShapePicture: return;
    case Word::NonShapePicture: enter_skipped(state, Destination::Ignored); return;
    case Word::Font:
        // In the font table \f begins an entry instead of choosing a font. The previous entry is
        // committed first, as there is one font_entry at a time; \fcharset and the name then fill
        // the new one.
        if (group.destination == Destination::FontTable) {
            commit_font_entry(state);
            state.font_entry = FontEntry{std::string(), index_of(parameter), std::nullopt};
            return;
        }
        // The waiting bytes belong to the old font, whose code page may differ, so they are
        // decoded before the new page is selected.
        flush_text(state);
        group.font = index_of(parameter);
        select_font_code_page(state, group.font);
        return;
    case Word::Charset:
        if (parameter && state.font_entry)
            state.font_entry->charset = byte_of(parameter);
        return;
    case Word::Red:
    case Word::Green:
    case Word::Blue:
        if (group.destination != Destination::ColorTable)
            return;
        // The seen flags tell a component written as 0 from one not written at all, which the byte
        // values alone cannot show.
        if (entry->word == Word::Red) {
            state.red = byte_of(parameter);
            state.red_seen = true;
        } else if (entry->word == Word::Green) {
            state.green = byte_of(parameter);
            state.green_seen = true;
        } else {
            state.blue = byte_of(parameter);
            state.blue_seen = true;
        }
        return;
    case Word::Bold:
        // As in the formatting cases below, flushing first keeps the change off earlier text:
        // without it, the "a" in "a\b c" would come out bold too.
        flush_text(state);
        group.flags.bold = on_off(parameter);
        return;
    case Word::Italic:
        flush_text(state);
        group.flags.italic = on_off(parameter);
        return;
    case Word::Strike:
        flush_text(state);
        group.flags.strikethrough = on_off(parameter);
        return;
    case Word::Hidden:
        flush_text(state);
        group.flags.hidden = on_off(parameter);
        return;
    case Word::Underline:
        flush_text(state);
        group.flags.underline = on_off(parameter);
        return;
    case Word::UnderlineNone:
        flush_text(state);
        group.flags.underline = false;
        return;
    case Word::Super:
        flush_text(state);
        // Superscript and subscript exclude each other, so each word clears the other's flag.
        group.flags.superscript = true;
        group.flags.subscript = false;
        return;
    case Word::Sub:
        flush_text(state);
        group.flags.subscript = true;
        group.flags.superscript = false;
        return;
    case Word::NoSuperSub:
        flush_text(state);
        group.flags.superscript = false;
        group.flags.subscript = false;
        return;
    case Word::Plain: {
        flush_text(state);
        group.foreground.reset();
        group.background.reset();
        group.highlight.reset();
        group.flags = RtfRunFlags{};
        // Sizes are in half-points, so 24 is 12 points; make_run does the halving.
        group.font_size = 24;
        group.font = state.default_font;
        select_font_code_page(state, group.font);
        return;
    }
    case Word::FontSize:
        flush_text(state);
        // Without a number the size returns to 24, the same as after \plain; \fs28 gives 14
        // points.
        group.font_size = parameter.value_or(24);
        return;
    case Word::Foreground:
        flush_text(state);
        // The index is stored, not the colour. It is looked up when a run is made, where 0 or an
        // index past the table gives no colour.
        group.foreground = index_of(parameter);
        return;
    case Word::Background:
        flush_text(state);
        group.background = index_of(parameter);
        return;
    case Word::Highlight:
        flush_text(state);
        // \highlight0, a missing number or one above 16 removes the highlight, and make_run then
        // falls back to the \cb background.
        if (parameter && *parameter >= 1 && *parameter <= 16)
            group.highlight = highlight_palette[std::size_t(*parameter - 1)];
        else
            group.highlight.reset();
        return;
    case Word::Unicode: unicode_character(state, parameter); return;
    case Word::UnicodeCount:
        group.fallback_count =
            parameter ? std::uint32_t(std::clamp<std::int32_t>(*parameter, 0, limits::max_fallback_count)) : 1;
        return;
    case Word::Paragraph:
        // Flushed first, or the last bytes of this paragraph would open the next one. Page and
        // section breaks come here too and simply end the paragraph.
        flush_text(state);
        end_paragraph(state);
        return;
    case Word::ParagraphDefault:
        // Writers put \pard\intbl at the start of every cell paragraph, so
        // \pard resets the paragraph properties and never ends a row; only
        // \row does.
        group.in_table = false;
        // The label stays: Word writes it before the \pard of its paragraph.
        state.list.reset();
        // The level is a plain number with no unset state, so it goes back to 0 where the
        // properties around it are reset.
        state.list_level = 0;
        state.outline_level.reset();
        state.style.reset();
        state.alignment = RtfAlignment::None;
        state.space_before.reset();
        state.space_after.reset();
        state.left_indent.reset();
        state.right_indent.reset();
        return;
    // Alignment, spacing and indents need no flush: they are read once, when the paragraph is
    // recorded. A \qc halfway through therefore centres the whole paragraph.
    case Word::AlignLeft: state.alignment = RtfAlignment::Left; return;
    case Word::AlignCenter: state.alignment = RtfAlignment::Center; return;
    case Word::AlignRight: state.alignment = RtfAlignment::Right; return;
    case Word::AlignJustify: state.alignment = RtfAlignment::Justify; return;
    case Word::SpaceBefore:
        // Without a number the earlier spacing stays; assigning the empty result of points_of
        // would erase it. The three cases below do the same.
        if (parameter)
            state.space_before = points_of(parameter);
        return;
    case Word::SpaceAfter:
        if (parameter)
            state.space_after = points_of(parameter);
        return;
    case Word::LeftIndent:
        if (parameter)
            state.left_indent = points_of(parameter);
        return;
    case Word::RightIndent:
        if (parameter)
            state.right_indent = points_of(parameter);
        return;
    // A line break is text within the paragraph and ends nothing. append_text flushes by itself,
    // so the break lands after the waiting bytes.
    case Word::Line: append_text(state, "\n"); return;
    case Word::Tab: append_text(state, "\t"); return;
    // This flag alone does not send text to a cell: add_body_run also needs a row in progress.
    case Word::InTable: group.in_table = true; return;
    case Word::RowDefinition:
        // The flush must come first, because the call opens a row and marks the group as in a
        // table; text written before \trowd would otherwise land in a cell.
        flush_text(state);
        start_row_definition(state);
        return;
    case Word::RowHeader: mark_header_row(state); return;
    case Word::Cell:
        // The waiting text belongs to the cell that ends here; flushed later, it would go to the
        // next one.
        flush_text(state);
        end_cell(state);
        return;
    case Word::Row:
        // Text after the last \cell reaches the cell runs this way, and end_row makes a final cell
        // of it.
        flush_text(state);
        end_row(state);
        return;
    case Word::MergeFirst:
    case Word::MergeContinue:
        if (!state.row)
            return;
        // Two marks are set: definition_mark for the next \cellx, and merge for a \cell that comes
        // before any \cellx. In \clmgf\cellx1000\clmrg\cellx2000 the definitions become First and
        // Continue, since each \cellx uses up its mark.
        state.merge = entry->word == Word::MergeFirst ? RtfMerge::First : RtfMerge::Continue;
        state.definition_mark = state.merge;
        return;
    case Word::VerticalMerge:
        // Both words share one Word, so the name decides. The mark waits for the next \cellx,
        // which stores it and resets it.
        state.vertical_mark = name == "clvmgf" ? core::VerticalMerge::Start : core::VerticalMerge::Continue;
        return;
    case Word::Special: append_text(state, entry->text); return;
    case Word::PictureProperty: picture_word(state, name, parameter); return;
    // \cellx closes the definition of a cell, so merge words count only when they come before it.
    // A missing number gives the edge 0, which keeps the list of edges in step with the list of
    // cell definitions.
    case Word::CellEdge: define_cell(state, parameter.value_or(0)); return;
    case Word::Style: state.style = index_of(parameter); return;
    case Word::OutlineLevel:
        if (parameter)
            state.outline_level = byte_of(parameter);
        return;
    case Word::ListOverride: state.list = index_of(parameter); return;
    case Word::ListLevel: state.list_level = byte_of(parameter); return;
    case Word::ListText:
        // Text before the label still belongs to the old destination; flushed after the change it
        // would become part of the label.
        flush_text(state);
        group.destination = Destination::ListText;
        // A new label replaces one not yet used by a paragraph instead of being added to it.
        state.list_label.clear();
        return;
    // These words differ from unknown ones in one way: a \* before them neither warns nor skips
    // the group.
    case Word::NoEffect: return;
    }
}

}  // namespace zarn::rtf
