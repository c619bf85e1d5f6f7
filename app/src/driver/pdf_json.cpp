/*
 * Turns a PDF into JSON or JSON Lines in two phases. The convert functions loop over the pages,
 * move each page's blocks, images and presentation records into waiting buffers, and drop what the
 * page no longer needs; heading levels are taken after the last page. The write functions then
 * replay the buffers into one JsonWriter in document order, with SettledJson or SettledJsonLines
 * giving each paragraph its final form. Bytes that go around the writer have to be announced to it
 * with members_written, and the order in which records are appended is the order in which they are
 * read back.
 */
#include "app/src/driver/pdf_json.h"

#include "app/src/driver/deferred_block_forms.h"
#include "app/src/driver/pdf_text.h"
#include "app/src/format/normalize.h"
#include "app/src/format/pdf/pdf_to_document.h"
#include "app/src/output/json_metadata.h"
#include "app/src/output/json_presentation.h"
#include "app/src/output/json_value.h"
#include "app/src/output/json_values.h"
#include "app/src/output/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

namespace zarn::app {

namespace {

using namespace std::string_view_literals;

// The document's object holds the images array, which holds the images; it
// holds the presentation object too, which holds each section.
constexpr std::size_t image_depth = 2;
constexpr std::size_t section_depth = 3;

// Appends what `write` writes with a writer continuing inside `depth`
// containers after the entries already kept.
template <class Write>
void append_entries(JsonEntries& entries, JsonStyle style, std::size_t depth, Write write) {
    // The writer's bytes go on to the spill buffer when its buffer fills,
    // not at the end of each page, so that they go in large pieces.
    const bool written = entries.size > 0 || entries.out.buffered() > 0;
    // Each page gets a new writer that knows nothing of the earlier ones, so it is told whether
    // entries came before. Both counts matter: if page one wrote 300 bytes that still sit in the
    // buffer, size is 0 and buffered() is 300, and page two must start as LaterMember.
    JsonWriter json(entries.out, style, depth, written ? JsonPlace::LaterMember : JsonPlace::FirstMember);
    write(json);
}

// Writes the entries kept into the container `json` has open, a piece at a
// time.
core::Result<void> copy_entries(JsonEntries& entries, JsonWriter& json) {
    // The entries never refuse bytes, so finishing only hands them over.
    (void)entries.out.finish();
    constexpr std::size_t piece = 64 * 1024;
    // size is read only after finish, which can still add to it. A size of 150000 is copied as
    // 65536, 65536 and 18928 bytes.
    for (std::uint64_t left = entries.size; left > 0;) {
        const std::size_t length = std::size_t(std::min<std::uint64_t>(left, piece));
        // Read straight into the output's buffer, with no copy between.
        ZARN_TRY(entries.bytes.read_append(length, json.output().append_target(length)));
        left -= length;
    }
    // The copied bytes went past the writer's own bookkeeping, so it is told that the open
    // container now has members; with no entries it must go on believing the container is empty.
    if (entries.size > 0)
        json.members_written();
    return {};
}

// Writes the images from `first` on and lets go of their bytes; the list
// keeps its length, so that a later page's image keeps its number. Returns
// the images written.
std::size_t append_images(JsonEntries& entries, JsonStyle style, std::vector<core::ImageAsset>& images,
                          std::size_t first) {
    // Without new images no writer is made, and the position is returned unchanged.
    if (first >= images.size())
        return first;
    append_entries(entries, style, image_depth, [&](JsonWriter& json) {
        for (std::size_t i = first; i < images.size(); ++i)
            write_image_asset_json(json, images[i]);
    });
    // The result is the list's length, which is the next call's `first`: after a page that brings
    // the list to 2 images, the next call starts at index 2.
    return release_image_bytes(images, first);
}

// Raw span texts are normalised as the whole document's are.
void normalize_raw_spans(core::Presentation& presentation) {
    for (core::RawSpan& span : presentation.raw_spans) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // pass as ASCII.
        const bool ascii =
            std::all_of(span.text.begin(), span.text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Pure ASCII text in which contains_soft_hyphen finds nothing keeps its bytes; any other
        // text is replaced by its normalised form.
        if (!ascii || contains_soft_hyphen(span.text))
            span.text = normalize_string(span.text);
    }
}

// A node's box as it waits.
struct GeometryRecord {
    core::NodeId id = 0;
    core::BoundingBox box;
};

// Collects a page's boxes as raw object bytes and appends them in one piece. The same program
// reads them back with the same struct, so padding and byte order need no care, but GeometryRecord
// has to stay trivially copyable.
void append_geometry(OverlayRecords& records, const core::DenseOverlay<core::BoundingBox>& geometry) {
    std::string piece;
    for (core::OverlayEntry<core::BoundingBox> entry : geometry) {
        const GeometryRecord record{entry.id, *entry.value};
        piece.append(reinterpret_cast<const char*>(&record), sizeof record);
        ++records.count;
    }
    records.bytes.append(piece);
}

// Reads the records back in the order they were appended, in batches: 2500 records are read as
// 1024, 1024 and 452.
core::Result<void> write_geometry(OverlayRecords& records, JsonWriter& json) {
    constexpr std::uint64_t batch = 1024;
    std::string piece;
    for (std::uint64_t left = records.count; left > 0;) {
        const std::size_t count = std::size_t(std::min(left, batch));
        ZARN_TRY(records.bytes.read(count * sizeof(GeometryRecord), piece));
        for (std::size_t i = 0; i < count; ++i) {
            GeometryRecord record;
            // Copied out, not cast in place, because the string's bytes need not be aligned for a
            // GeometryRecord.
            std::memcpy(&record, piece.data() + i * sizeof record, sizeof record);
            write_bounding_box_member_json(json, std::uint64_t(record.id), record.box);
        }
        left -= count;
    }
    if (records.count > 0)
        json.members_written();
    return {};
}

// A run of consecutive nodes with one styling, followed by the styling's
// written text.
struct StylingRunHead {
    core::NodeId first = 0;
    std::uint32_t count = 0;
    std::uint32_t text_size = 0;
};

// The stylings' texts are made as the section's entries are placed in the
// document.
void append_text_styling(OverlayRecords& records, const core::TextStylingOverlay& text_styling, JsonStyle style) {
    // Packs a page's stylings into runs, each a head followed by its text. Runs do not continue
    // from one page to the next, since the last one is closed before returning.
    TextStylingTexts texts(style, section_depth);
    std::string piece;
    // Points into text_styling's storage, so it is used only within this call. It is null until
    // the first node, and the zero count in `head` keeps end_run from reading it then.
    const core::TextStyling* run_styling = nullptr;
    StylingRunHead head;
    auto end_run = [&] {
        if (head.count == 0)
            return;
        const std::string_view text = texts.text(*run_styling);
        head.text_size = std::uint32_t(text.size());
        piece.append(reinterpret_cast<const char*>(&head), sizeof head);
        piece.append(text);
        ++records.count;
    };
    // A run grows only while the ids have no gap. If nodes 5, 6, 7 and 9 share a styling, the runs
    // are first 5 with count 3 and first 9 with count 1, because 9 is not 5 + 3.
    text_styling.visit_in_order([&](core::NodeId id, const core::TextStyling& styling) {
        // Kept stylings are told apart by place: the same place, the same styling.
        if (head.count > 0 && &styling == run_styling && id == head.first + head.count) {
            ++head.count;
            return;
        }
        end_run();
        run_styling = &styling;
        head = StylingRunHead{id, 1, 0};
    });
    // No later node closes the last run, so without this call it would be lost. For an empty
    // overlay it does nothing.
    end_run();
    records.bytes.append(piece);
}

// Mirrors append_text_styling: a head of fixed size, then as many text bytes as it names. Any
// change to the record has to be made in both. The text is repeated for each node, so first 5 with
// count 3 gives members 5, 6 and 7.
core::Result<void> write_text_styling(OverlayRecords& records, JsonWriter& json) {
    std::string head_bytes;
    std::string text;
    for (std::uint64_t i = 0; i < records.count; ++i) {
        ZARN_TRY(records.bytes.read(sizeof(StylingRunHead), head_bytes));
        StylingRunHead head;
        std::memcpy(&head, head_bytes.data(), sizeof head);
        ZARN_TRY(records.bytes.read(head.text_size, text));
        for (std::uint32_t offset = 0; offset < head.count; ++offset)
            json.raw_member(std::uint64_t(head.first + offset), text);
    }
    if (records.count > 0)
        json.members_written();
    return {};
}

void append_presentation(PdfPageJson& result, core::Presentation& presentation) {
    const JsonDocumentOptions& options = result.options;
    // Has to come before the loop below, which writes the spans as they then stand.
    if (options.include_raw_spans)
        normalize_raw_spans(presentation);
    append_geometry(*result.geometry, presentation.geometry);
    append_text_styling(*result.text_styling, presentation.text_styling, options.style);
    // The index doubles as the section's enum value, here and in PdfPageJson::write, so the vector
    // needs one entry per section, including the two whose entries stay empty.
    for (std::size_t i = 0; i < result.presentation.size(); ++i) {
        const auto section = PresentationSection(i);
        if (section == PresentationSection::Geometry || section == PresentationSection::TextStyling)
            continue;
        append_entries(*result.presentation[i], options.style, section_depth, [&](JsonWriter& json) {
            write_presentation_section_entries(json, presentation, section, options.include_raw_spans);
        });
    }
}

// The content's blocks placed in the document's "content" array.
class SettledJson final : public SettledBlocks {
public:
    explicit SettledJson(JsonWriter& json) : m_json(json) {}

    // The bytes are a finished JSON value, so they are placed without escaping.
    void block(std::string_view bytes) override { m_json.raw(bytes); }

    // Level 0 means the line stayed a paragraph; any higher level makes it a heading and adds the
    // "level" member. The text is already JSON and goes in raw.
    void paragraph(std::string_view lead, std::string_view text, std::uint8_t level) override {
        const core::NodeId id = decode_json_paragraph_lead(lead).id;
        if (m_json.style() == JsonStyle::Compact) {
            compact_paragraph(id, text, level);
            return;
        }
        m_json.begin_object();
        m_json.key("type");
        m_json.string(level > 0 ? "heading"sv : "paragraph"sv);
        m_json.key("id");
        m_json.uint(id);
        if (level > 0) {
            m_json.key("level");
            m_json.uint(level);
        }
        m_json.key("content");
        m_json.raw(text);
        m_json.end_object();
    }

private:
    // The same object in the compact form, its fixed members made in a
    // small array and copied with the content in one piece: one for every
    // line of a document.
    void compact_paragraph(core::NodeId id, std::string_view text, std::uint8_t level) {
        // Id 12, level 2 and text [] give {"type":"heading","id":12,"level":2,"content":[]}. The
        // members and their order have to match the branch for the other style in paragraph.
        const std::string_view type = level > 0 ? R"({"type":"heading","id":)"sv : R"({"type":"paragraph","id":)"sv;
        constexpr std::string_view level_key = R"(,"level":)"sv;
        constexpr std::string_view content_key = R"(,"content":)"sv;
        // Room enough that the to_chars results go unchecked: with a 20-digit id and a 3-digit
        // level the heading form takes 66 bytes. Longer keys or new members count against the 128.
        std::array<char, 128> head;
        std::memcpy(head.data(), type.data(), type.size());
        char* end = std::to_chars(head.data() + type.size(), head.data() + head.size(), id).ptr;
        if (level > 0) {
            std::memcpy(end, level_key.data(), level_key.size());
            end = std::to_chars(end + level_key.size(), head.data() + head.size(), level).ptr;
        }
        std::memcpy(end, content_key.data(), content_key.size());
        end += content_key.size();
        const auto head_size = std::size_t(end - head.data());
        // The extra byte is for the closing brace. The space asked for is filled exactly by the
        // head, the text and that brace.
        char* out = m_json.fill_value(head_size + text.size() + 1);
        std::memcpy(out, head.data(), head_size);
        std::memcpy(out + head_size, text.data(), text.size());
        out[head_size + text.size()] = '}';
    }

    JsonWriter& m_json;
};

// The block records of JSON Lines, counted.
class SettledJsonLines final : public SettledBlocks {
public:
    explicit SettledJsonLines(JsonWriter& json) : m_json(json) {}

    // Goes straight to the output and adds no newline, unlike paragraph, so the bytes have to
    // bring their own line end.
    void block(std::string_view bytes) override {
        m_json.output().write(bytes);
        ++count;
    }

    // The record's keys in ascending order, as the generic object sorts them.
    void paragraph(std::string_view lead, std::string_view text, std::uint8_t level) override {
        const JsonParagraphLead paragraph = decode_json_paragraph_lead(lead);
        m_json.begin_object();
        m_json.key("content");
        m_json.raw(text);
        m_json.key("id");
        m_json.uint(paragraph.id);
        if (level > 0) {
            m_json.key("level");
            m_json.uint(level);
        }
        // A paragraph whose lead carries no page gets no "page" key at all, not a null.
        if (paragraph.page) {
            m_json.key("page");
            m_json.uint(*paragraph.page);
        }
        m_json.key("type");
        m_json.string(level > 0 ? "heading"sv : "paragraph"sv);
        m_json.key("zarn");
        m_json.string("block"sv);
        m_json.end_object();
        m_json.output().put('\n');
        ++count;
    }

    // Final only once read_back has returned; the footer reports it as "blocks".
    std::uint64_t count = 0;

private:
    JsonWriter& m_json;
};

void write_record(JsonWriter& json, JsonObject record) {
    write_json_value(json, JsonValue(std::move(record)));
    json.output().put('\n');
}

}  // namespace

core::Result<PdfPageJson> convert_pdf_json(pdf::PdfDocument document, const core::OpenOptions& options,
                                           const JsonDocumentOptions& json_options, std::size_t memory_limit) {
    PdfPageConverter converter(std::move(document), options);
    JsonBlockForm form(json_options.style);
    PdfPageJson result;
    result.options = json_options;
    result.content = std::make_unique<DeferredHeadingText>(form.layout(), memory_limit);
    // The sections are set up only when the layer is both asked for and made. Otherwise the vector
    // stays empty, which the page loop and write take as the sign to leave the presentation out.
    if (json_options.include_presentation && converter.presentation()) {
        for (std::size_t i = 0; i < presentation_section_count; ++i)
            result.presentation.push_back(std::make_unique<JsonEntries>(memory_limit));
        result.geometry = std::make_unique<OverlayRecords>(memory_limit);
        result.text_styling = std::make_unique<OverlayRecords>(memory_limit);
    }
    result.images = std::make_unique<JsonEntries>(memory_limit);
    std::size_t images_written = 0;
    for (;;) {
        // `more` is tested at the end of the turn, so whatever the last call left in the document
        // is still taken over.
        ZARN_TRY_ASSIGN(bool more, converter.next());
        core::Document& converted = converter.document();
        result.content->add(converted.content, form);
        images_written = append_images(*result.images, json_options.style, converted.images, images_written);
        // The records are cleared after each page, even when they are not written. Otherwise the
        // next page would append the earlier ones again, and they would pile up in memory.
        if (core::Presentation* presentation = converter.presentation()) {
            if (!result.presentation.empty())
                append_presentation(result, *presentation);
            *presentation = core::Presentation{};
        }
        if (!more)
            break;
    }
    // The font assets are read from the PDF, which the levels, worked out
    // over every line at once, do not need.
    result.document = std::move(converter).finish_without_blocks();
    converter.release_pdf();
    result.levels = converter.headings().levels();
    // Takes up images that finishing added to the list; when there are none, the call writes
    // nothing.
    append_images(*result.images, json_options.style, result.document.images, images_written);
    return result;
}

core::Result<void> PdfPageJson::write(ByteSink& sink) {
    OutputWriter out(sink);
    JsonWriter json(out, options.style);
    // Leaves the content array open: read_back fills it, and the end_array after it closes it.
    begin_document_json(json, options.source);
    SettledJson settled(json);
    ZARN_TRY(content->read_back(levels, settled));
    json.end_array();
    if (!presentation.empty()) {
        json.key("presentation");
        json.begin_object();
        for (std::size_t i = 0; i < presentation.size(); ++i) {
            const auto section = PresentationSection(i);
            json.key(presentation_section_key(section));
            // Decides between braces and brackets for both the opening and the closing, which have
            // to agree.
            const bool object = presentation_section_is_object(section);
            object ? json.begin_object() : json.begin_array();
            if (section == PresentationSection::Geometry)
                ZARN_TRY(write_geometry(*geometry, json));
            else if (section == PresentationSection::TextStyling)
                ZARN_TRY(write_text_styling(*text_styling, json));
            else
                ZARN_TRY(copy_entries(*presentation[i], json));
            object ? json.end_object() : json.end_array();
        }
        json.end_object();
    }
    write_document_relations_json(json, document);
    json.key("images");
    json.begin_array();
    ZARN_TRY(copy_entries(*images, json));
    json.end_array();
    json.end_object();
    out.put('\n');
    // Hands on what is still buffered; without it the end of the document would be lost. A failure
    // here is the caller's result.
    return out.finish();
}

core::Result<PdfPageJsonLines> convert_pdf_jsonl(pdf::PdfDocument document, const core::OpenOptions& options,
                                                 std::size_t memory_limit) {
    PdfPageConverter converter(std::move(document), options);
    JsonLinesBlockForm form(converter.presentation());
    PdfPageJsonLines result;
    result.blocks = std::make_unique<DeferredHeadingText>(form.layout(), memory_limit);
    std::size_t images_released = 0;
    for (;;) {
        ZARN_TRY_ASSIGN(bool more, converter.next());
        core::Document& converted = converter.document();
        result.blocks->add(converted.content, form);
        // No image is written in this format, so the bytes are dropped at once. The list keeps its
        // length, and the returned position spares going over earlier images again.
        images_released = release_image_bytes(converted.images, images_released);
        if (core::Presentation* presentation = converter.presentation())
            *presentation = core::Presentation{};
        if (!more)
            break;
    }
    converter.release_pdf();
    // Taken after the loop, because levels depend on the lines of all pages.
    result.levels = converter.headings().levels();
    result.metadata = std::move(converter.document().metadata);
    return result;
}

core::Result<void> PdfPageJsonLines::write(ByteSink& sink, std::string_view format_name,
                                           std::uint64_t warning_count, std::optional<std::string_view> source) {
    OutputWriter out(sink);
    JsonWriter json(out, JsonStyle::Compact);
    JsonObject header;
    header.set("format", JsonValue(format_name));
    header.set("metadata", metadata_to_json_value(metadata));
    // Without a source the header has no "source" key.
    if (source)
        header.set("source", JsonValue(*source));
    header.set("version", JsonValue(std::uint64_t{1}));
    header.set("zarn", JsonValue("header"));
    write_record(json, std::move(header));
    SettledJsonLines settled(json);
    // Must run before the footer is built, since it is what raises settled.count.
    ZARN_TRY(blocks->read_back(levels, settled));
    JsonObject footer;
    footer.set("blocks", JsonValue(settled.count));
    footer.set("warnings", JsonValue(warning_count));
    footer.set("zarn", JsonValue("footer"));
    write_record(json, std::move(footer));
    return out.finish();
}

}  // namespace zarn::app
