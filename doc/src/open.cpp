#include "doc/src/open.h"

#include "doc/src/body_walk.h"
#include "doc/src/doc_common.h"
#include "doc/src/fib.h"
#include "doc/src/font_table.h"
#include "doc/src/header_stories.h"
#include "doc/src/piece_table.h"
#include "doc/src/run_index.h"
#include "doc/src/summary_info.h"
#include "doc/src/tables.h"

#include "containers/src/cfb/archive.h"
#include "containers/src/error.h"
#include "core/src/format.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <limits>
#include <string_view>
#include <utility>

namespace zarn::doc {
namespace {

// The bytes of the WordDocument stream the FIB is read from: its fields lie
// at most 0x22 + 2 x 0xFFFF + 2 + 4 x 0xFFFF + 2 + 8 x 75 bytes in.
constexpr std::uint64_t fib_prefix_bytes = 1'048'576;

// Character counts and positions from the FIB are summed in 64 bits and
// held at the largest u32, so a hostile count can not wrap to a small CP.
std::uint32_t saturating_sum(std::initializer_list<std::uint32_t> values) {
    std::uint64_t sum = 0;
    for (std::uint32_t value : values)
        sum += value;
    return std::uint32_t(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

// The named stream's bytes; a missing stream is "{name} stream not found",
// a read failure gets `context`.
// The bytes are a view into `archive`'s file bytes when the stream lies in
// one stretch of the file, as it nearly always does, so they are not copied.
core::Result<containers::CfbStreamBytes> read_named_stream(const containers::CfbArchive& archive,
                                                            std::string_view name, std::string_view context) {
    const containers::CfbEntry* entry = containers::find_stream(archive, name);
    if (!entry)
        return core::Error(core::format("{} stream not found", name), core::ErrorKind::Malformed);
    auto bytes = containers::read_stream_bytes(archive, *entry);
    if (!bytes.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(bytes).error()),
                                                     std::string(context))};
    return std::move(bytes).value();
}

// A story other than the body: a failure warns `kind` with "{what}: {error}"
// and leaves the story empty. Empty cell pieces are dropped, since these
// stories are kept as plain paragraphs. The story's links join `links`.
std::vector<DocParagraph> side_story(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                                     std::uint32_t first_cp, std::uint32_t end_cp, std::span<const CpRange> hidden,
                                     std::string_view label, std::string_view kind, std::string_view what,
                                     std::vector<DocLink>& links, core::DiagnosticsSink& sink) {
    auto story = read_story(pieces, word_document, first_cp, end_cp, label, hidden);
    if (!story.ok()) {
        sink.warning(doc_warning(kind, core::format("{}: {}", what, story.error().text())));
        return {};
    }
    DocStory read = std::move(story).value();
    std::erase_if(read.paragraphs, [](const DocParagraph& paragraph) { return paragraph.text.empty(); });
    links.insert(links.end(), std::make_move_iterator(read.links.begin()), std::make_move_iterator(read.links.end()));
    return std::move(read.paragraphs);
}

// The paragraphs of the headers (or footers) at `ranges` of the story that
// starts at `story_start`, a text repeated by a later section or by its
// first page given once.
std::vector<DocParagraph> header_story_paragraphs(std::span<const Piece> pieces,
                                                  const containers::CfbStreamStretches& word_document,
                                                  std::uint32_t story_start, std::span<const CpRange> ranges,
                                                  std::span<const CpRange> hidden, std::string_view label,
                                                  std::vector<DocLink>& links, core::DiagnosticsSink& sink) {
    std::vector<DocParagraph> paragraphs;
    std::set<std::vector<std::string>> seen;
    for (const CpRange& range : ranges) {
        std::vector<DocParagraph> story =
            side_story(pieces, word_document, saturating_sum({story_start, range.cp_start}),
                       saturating_sum({story_start, range.cp_end}), hidden, label, "DocHeaderFooterExtractionFailed",
                       "failed to extract headers/footers", links, sink);
        std::vector<std::string> texts;
        for (const DocParagraph& paragraph : story)
            texts.push_back(paragraph.text);
        if (story.empty() || !seen.insert(std::move(texts)).second)
            continue;
        paragraphs.insert(paragraphs.end(), std::make_move_iterator(story.begin()),
                          std::make_move_iterator(story.end()));
    }
    return paragraphs;
}

// A step whose failure only warns: its value, or an empty one after the
// warning `kind` "{what}: {error}".
template <class T>
T or_warn(core::Result<T> result, std::string_view kind, std::string_view what, core::DiagnosticsSink& sink) {
    if (result.ok())
        return std::move(result).value();
    sink.warning(doc_warning(kind, core::format("{}: {}", what, result.error().text())));
    return T{};
}

}  // namespace

void limit_formatting_slices(DocDocument& document, core::DiagnosticsSink& sink) {
    if (document.character_runs.empty())
        return;
    std::uint64_t slices = 0;
    for (const std::vector<DocParagraph>* story : text_stories(document))
        for (const DocParagraph& paragraph : *story) {
            slices += count_run_slices(paragraph, document.character_runs, max_formatting_slices - slices);
            if (slices > max_formatting_slices) {
                sink.warning(doc_warning(
                    "DocCharacterPropertiesFailed",
                    core::format("character runs cut the text into more than {} pieces, keeping it unformatted",
                                 max_formatting_slices)));
                document.character_runs.clear();
                return;
            }
        }
}

namespace {

// The body read whole from `body`'s source into `document`, whose links so
// far are the other stories': the links joined and made disjoint, the
// tables built, as opening the whole document does.
core::Result<void> read_body_into(DocDocument& document, const DocBodySource& body, std::size_t expected_paragraphs) {
    if (!body.paragraph_runs.empty())
        document.paragraph_runs = expand_para_runs(body.paragraph_runs);
    auto read = read_story(body.pieces, body.word_document, 0, body.end_cp, "body", body.hidden, expected_paragraphs);
    if (!read.ok())
        return core::Failure{core::error_add_context(std::move(read).error(), "extracting body paragraphs")};
    DocStory story = std::move(read).value();
    story.links.insert(story.links.end(), std::make_move_iterator(document.links.begin()),
                       std::make_move_iterator(document.links.end()));
    document.links = std::move(story.links);
    make_links_disjoint(document.links);
    DocTables split = build_doc_tables(std::move(story.paragraphs), document.paragraph_runs);
    document.paragraphs = std::move(split.paragraphs);
    document.tables = std::move(split.tables);
    document.table_positions = std::move(split.table_positions);
    return {};
}

// The slices the character runs cut the stories other than the body into,
// counted no further than one past `stop_after`.
std::uint64_t side_slices(const DocDocument& document, std::uint64_t stop_after) {
    std::uint64_t slices = 0;
    for (const std::vector<DocParagraph>* story : text_stories(document))
        for (const DocParagraph& paragraph : *story) {
            slices += count_run_slices(paragraph, document.character_runs, stop_after - slices);
            if (slices > stop_after)
                return slices;
        }
    return slices;
}

// The copy of a stream small enough to lie in the mini stream, which the
// archive owns: the walk outlives the archive.
constexpr std::uint64_t owned_stream_bytes = 65'536;

core::Result<DocTextDocument> open_document(const core::ByteSource& source,
                                            std::shared_ptr<core::DiagnosticsSink> sink, bool defer_body);

}  // namespace

core::Result<DocDocument> doc_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    ZARN_TRY_ASSIGN(DocTextDocument opened, open_document(core::ByteSource::memory(bytes), std::move(sink), false));
    return std::move(opened.document);
}

core::Result<DocTextDocument> doc_open_text(std::span<const std::uint8_t> bytes,
                                            std::shared_ptr<core::DiagnosticsSink> sink) {
    return open_document(core::ByteSource::memory(bytes), std::move(sink), true);
}

core::Result<DocTextDocument> doc_open_text(const core::ByteSource& source,
                                            std::shared_ptr<core::DiagnosticsSink> sink) {
    return open_document(source, std::move(sink), true);
}

core::Result<DocDocument> doc_read_body(DocTextDocument opened) {
    if (opened.body)
        ZARN_TRY(read_body_into(opened.document, *opened.body, 0));
    return std::move(opened.document);
}

namespace {

core::Result<DocTextDocument> open_document(const core::ByteSource& source,
                                            std::shared_ptr<core::DiagnosticsSink> sink, bool defer_body) {
    if (source.size() > max_doc_file_size)
        return core::Error(
            core::format("DOC file too large ({} bytes, limit is {} bytes)", source.size(), max_doc_file_size),
            core::ErrorKind::ResourceLimit);

    auto opened = containers::cfb_open(source, sink, max_doc_stream_size, max_doc_directory_entries);
    if (!opened.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(opened).error()),
                                                     "opening DOC CFB archive")};
    const containers::CfbArchive& archive = opened.value();

    // The WordDocument stream, most of the file, is read where it lies even
    // when its sectors are scattered: it is never gathered into a copy.
    const containers::CfbEntry* word_entry = containers::find_stream(archive, "WordDocument");
    if (!word_entry)
        return core::Error("WordDocument stream not found", core::ErrorKind::Malformed);
    auto word_document = containers::read_stream_stretches(archive, *word_entry);
    if (!word_document.ok())
        return core::Failure{core::error_add_context(
            containers::container_error_to_error(std::move(word_document).error()), "reading WordDocument stream")};
    const containers::CfbStreamStretches& word = word_document.value();

    // Every field the FIB reads lies in its first 400 KB, so it is parsed
    // over a prefix of the stream no shorter than that.
    std::vector<std::uint8_t> fib_scratch;
    auto fib_bytes = word.range(0, std::min<std::uint64_t>(word.size(), fib_prefix_bytes), fib_scratch);
    if (!fib_bytes.ok())
        return core::Failure{core::error_add_context(std::move(fib_bytes).error(), "reading WordDocument stream")};
    auto parsed_fib = parse_fib(fib_bytes.value());
    if (!parsed_fib.ok())
        return core::Failure{core::error_add_context(std::move(parsed_fib).error(), "parsing FIB from WordDocument")};
    const Fib& fib = parsed_fib.value();
    std::vector<std::uint8_t>().swap(fib_scratch);

    auto table_stream = read_named_stream(archive, fib.table_stream_name, "reading table stream");
    if (!table_stream.ok())
        return core::Failure{std::move(table_stream).error()};
    const std::span<const std::uint8_t> table = table_stream.value().bytes();

    // The fallback piece spans every story and one more character, so it is
    // never empty.
    const std::uint32_t total_cp = saturating_sum({fib.ccpText, fib.ccpFtn, fib.ccpHdd, fib.ccpAtn, fib.ccpEdn, 1});
    auto parsed_pieces = parse_piece_table(table, fib.fcClx, fib.lcbClx, fib.fib_size, total_cp, *sink);
    if (!parsed_pieces.ok())
        return core::Failure{core::error_add_context(std::move(parsed_pieces).error(), "parsing piece table from CLX")};
    const std::span<const Piece> pieces = parsed_pieces.value();

    DocDocument document;
    document.styles = or_warn(parse_stylesheet(table, fib.fcStshf, fib.lcbStshf), "DocStyleSheetFailed",
                              "failed to parse style sheet", *sink);
    // The character runs come before the text: they mark the deleted and
    // hidden text the stories leave out.
    std::vector<CpRange> hidden;
    {
        // Interned as they are read: the runs are the largest record of the
        // file after its text, and the list as parsed never stands whole.
        // Runs that come out of order or overlapping are read again as a
        // list, sorted and made disjoint.
        CharRunInterner interner;
        core::Result<void> parsed = parse_chpx_fkp_into(table, word, fib, pieces, interner);
        if (parsed.ok() && !interner.fell_back()) {
            document.character_runs = std::move(interner).finish();
            const DocCharRuns& runs = document.character_runs;
            for (std::size_t k = 0; k < runs.size(); ++k) {
                DocCharRun run = runs.properties_of(k);
                run.cp_start = runs.starts[k];
                run.cp_end = runs.cp_end(k);
                add_hidden_range(hidden, run, document.styles);
            }
        } else {
            interner = CharRunInterner();
            std::vector<DocCharRun> runs = or_warn(parse_chpx_fkp(table, word, fib, pieces),
                                                   "DocCharacterPropertiesFailed",
                                                   "failed to parse character properties", *sink);
            make_runs_disjoint(runs);
            hidden = doc_hidden_ranges(runs, document.styles);
            document.character_runs = intern_char_runs(runs);
        }
    }

    // The paragraph runs are read before the text: a paragraph mark ends
    // each run, so those ending in the body foretell how many paragraphs
    // the body makes. Their failures warn where they always have, after
    // the stories'.
    // The Data stream, which also holds the pictures, is read only when a
    // table row too wide for its page needs it.
    std::optional<containers::CfbStreamBytes> data;
    std::optional<core::Error> data_failure;
    auto load_data = [&]() -> std::span<const std::uint8_t> {
        if (!data) {
            data.emplace();
            if (containers::find_stream(archive, "Data")) {
                auto read = read_named_stream(archive, "Data", "reading Data stream");
                if (read.ok())
                    *data = std::move(read).value();
                else
                    data_failure = std::move(read).error();
            }
        }
        return data->bytes();
    };
    // A body that may be walked keeps its runs interned as they are read,
    // so the list as parsed never stands whole; runs that come out of
    // order are read again as a list, sorted and interned.
    core::Result<std::vector<DocParaRun>> paragraph_runs = std::vector<DocParaRun>{};
    DocParaRuns interned_paragraph_runs;
    if (defer_body) {
        ParaRunInterner interner;
        core::Result<void> parsed = parse_papx_fkp_into(table, word, fib, pieces, load_data, interner);
        if (!parsed.ok()) {
            paragraph_runs = core::Failure{std::move(parsed).error()};
        } else if (!interner.fell_back()) {
            interned_paragraph_runs = std::move(interner).finish();
        } else {
            interner = ParaRunInterner();
            paragraph_runs = parse_papx_fkp(table, word, fib, pieces, load_data);
            if (paragraph_runs.ok()) {
                interned_paragraph_runs = intern_para_runs(paragraph_runs.value());
                paragraph_runs = std::vector<DocParaRun>{};
            }
        }
    } else {
        paragraph_runs = parse_papx_fkp(table, word, fib, pieces, load_data);
    }
    data.reset();
    // A damaged file's pages may repeat runs, but every paragraph takes at
    // least one CP of the body, so no more than that is reserved.
    std::size_t body_runs = 0;
    if (paragraph_runs.ok())
        for (const DocParaRun& run : paragraph_runs.value())
            body_runs += run.cp_end <= fib.ccpText ? 1 : 0;
    for (const DocParaSpan& run : interned_paragraph_runs.spans)
        body_runs += run.cp_end <= fib.ccpText ? 1 : 0;
    body_runs = std::min<std::size_t>(body_runs, std::size_t(fib.ccpText) + 1);

    // The stories follow each other in CP order: body, footnotes,
    // headers/footers, annotations, endnotes. A body that is to be walked
    // later is read now only when counting its characters shows reading
    // could fail, or its CPs do not rise (its links and slices would then
    // need the whole body at once): its failure ends the open here.
    std::optional<DocBodySource> body;
    if (defer_body) {
        auto counts = count_piece_chars(pieces, word, 0, fib.ccpText, max_story_text_bytes);
        if (counts.ok() && counts.value().rising && counts.value().bytes <= max_story_text_bytes &&
            counts.value().marks < max_story_paragraphs) {
            body.emplace();
            body->pieces.assign(pieces.begin(), pieces.end());
            if (word.size() <= owned_stream_bytes) {
                std::vector<std::uint8_t> scratch;
                ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> whole, word.range(0, word.size(), scratch));
                body->owned.assign(whole.begin(), whole.end());
                body->word_document = containers::CfbStreamStretches(body->owned);
            } else {
                body->word_document = word;
            }
            body->hidden = hidden;
            body->end_cp = fib.ccpText;
            body->counts = counts.value();
        }
    }
    DocStory body_story;
    if (!body) {
        auto read = read_story(pieces, word, 0, fib.ccpText, "body", hidden, body_runs);
        if (!read.ok())
            return core::Failure{core::error_add_context(std::move(read).error(), "extracting body paragraphs")};
        body_story = std::move(read).value();
        document.links = std::move(body_story.links);
    }

    const std::uint32_t footnotes_end = saturating_sum({fib.ccpText, fib.ccpFtn});
    const std::uint32_t headers_end = saturating_sum({footnotes_end, fib.ccpHdd});
    const std::uint32_t endnotes_start = saturating_sum({headers_end, fib.ccpAtn});
    document.footnotes = side_story(pieces, word, fib.ccpText, footnotes_end, hidden, "footnote",
                                    "DocFootnoteExtractionFailed", "failed to extract footnotes", document.links, *sink);
    document.endnotes = side_story(pieces, word, endnotes_start, saturating_sum({endnotes_start, fib.ccpEdn}), hidden,
                                   "endnote", "DocEndnoteExtractionFailed", "failed to extract endnotes",
                                   document.links, *sink);
    if (const std::optional<DocHeaderStories> stories =
            parse_header_stories(table, fib.fcPlcfHdd, fib.lcbPlcfHdd, fib.ccpHdd)) {
        document.headers = header_story_paragraphs(pieces, word, footnotes_end, stories->headers, hidden, "header",
                                                   document.links, *sink);
        document.footers = header_story_paragraphs(pieces, word, footnotes_end, stories->footers, hidden, "footer",
                                                   document.links, *sink);
    } else {
        document.headers_footers = side_story(pieces, word, footnotes_end, headers_end, hidden, "header/footer",
                                              "DocHeaderFooterExtractionFailed", "failed to extract headers/footers",
                                              document.links, *sink);
    }
    // Text boxes follow the endnotes, those of the body before those of
    // the headers and footers. A document may hold all its text in them.
    const std::uint32_t text_boxes_start = saturating_sum({endnotes_start, fib.ccpEdn});
    document.text_boxes = side_story(pieces, word, text_boxes_start,
                                     saturating_sum({text_boxes_start, fib.ccpTxbx, fib.ccpHdrTxbx}), hidden,
                                     "text box", "DocTextBoxExtractionFailed", "failed to extract text boxes",
                                     document.links, *sink);
    make_links_disjoint(document.links);

    if (data_failure)
        sink->warning(doc_warning("DocDataStreamReadFailed",
                                  core::format("failed to read the Data stream: {}", data_failure->text())));
    document.paragraph_runs = or_warn(std::move(paragraph_runs), "DocParagraphPropertiesFailed",
                                      "failed to parse paragraph properties", *sink);
    // A walked body keeps the runs interned; a body read now needs them
    // listed whole.
    if (body)
        body->paragraph_runs = std::move(interned_paragraph_runs);
    else if (!interned_paragraph_runs.empty())
        document.paragraph_runs = expand_para_runs(interned_paragraph_runs);
    interned_paragraph_runs = DocParaRuns();
    document.lists = or_warn(parse_list_tables(table, fib.fcPlfLst, fib.lcbPlfLst, fib.fcPlfLfo, fib.lcbPlfLfo),
                             "DocListTablesFailed", "failed to parse list tables", *sink);
    document.fonts = or_warn(parse_font_table(table, fib.fcSttbfFfn, fib.lcbSttbfFfn), "DocFontTableFailed",
                             "failed to parse font table", *sink);

    bool read_late = false;
    if (body && !document.character_runs.empty()) {
        // Walked later, the body cannot have its runs dropped: it is read
        // now unless its slices and the others' stay within the limit.
        const std::uint64_t body_slices = body_slice_bound(*body, document.character_runs.size());
        if (body_slices > max_formatting_slices ||
            side_slices(document, max_formatting_slices - body_slices) > max_formatting_slices - body_slices) {
            ZARN_TRY(read_body_into(document, *body, body_runs));
            body.reset();
            read_late = true;
        }
    }
    if (!body) {
        if (!read_late) {
            DocTables split = build_doc_tables(std::move(body_story.paragraphs), document.paragraph_runs);
            document.paragraphs = std::move(split.paragraphs);
            document.tables = std::move(split.tables);
            document.table_positions = std::move(split.table_positions);
        }
        limit_formatting_slices(document, *sink);
    }
    document.metadata = doc_metadata(read_doc_summary(archive, *sink));
    // The parts whose damage only warns could have met a failed read of the
    // file instead: that is no damage, and the file cannot be read.
    if (std::optional<core::Error> failure = source.first_failure())
        return std::move(*failure);
    return DocTextDocument{std::move(document), std::move(body)};
}

}  // namespace

}  // namespace zarn::doc
