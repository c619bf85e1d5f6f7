#include "rtf/src/convert.h"

#include "core/src/document/builders.h"
#include "core/src/document/heading_bold.h"
#include "core/src/document/list_nesting.h"
#include "core/src/document/comments.h"
#include "core/src/format.h"
#include "rtf/src/image/read_picture.h"
#include "rtf/src/list_label.h"
#include "rtf/src/page.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zarn::rtf {

namespace {

std::optional<core::Alignment> alignment_of(RtfAlignment alignment) {
    switch (alignment) {
    case RtfAlignment::Left: return core::Alignment::Left;
    case RtfAlignment::Center: return core::Alignment::Center;
    case RtfAlignment::Right: return core::Alignment::Right;
    case RtfAlignment::Justify: return core::Alignment::Justify;
    case RtfAlignment::None: return std::nullopt;
    }
    return std::nullopt;
}

// The label of each story that is a note: "fn:N" for footnotes and "en:N"
// for endnotes, N counting each kind from 1 in source order; headers,
// footers and comments have none.
std::vector<std::string> note_labels(const RtfDocument& document) {
    std::vector<std::string> labels;
    labels.reserve(document.stories.size());
    std::size_t footnotes = 0;
    std::size_t endnotes = 0;
    for (const RtfStory& story : document.stories) {
        switch (story.kind) {
        case RtfStoryKind::Footnote: labels.push_back(core::format("fn:{}", ++footnotes)); break;
        case RtfStoryKind::Endnote: labels.push_back(core::format("en:{}", ++endnotes)); break;
        case RtfStoryKind::Header:
        case RtfStoryKind::Footer:
        case RtfStoryKind::Comment: labels.emplace_back(); break;
        }
    }
    return labels;
}

// What the paragraphs of one conversion share.
struct Conversion {
    core::Document& out;
    core::SeenUrls seen;
    std::vector<std::string> labels;  // by story index
    const std::vector<RtfStory>& stories;
    // By story index, the node of the paragraph a comment stands in.
    std::unordered_map<std::size_t, core::NodeId> comment_anchors;
    // The list being gathered from consecutive list paragraphs of one list
    // override, nested by their levels.
    std::optional<std::uint32_t> list;
    core::ListNesting nesting;
    // Stylesheet styles by number, the first of a number winning.
    std::unordered_map<std::uint32_t, const RtfStyle*> styles;
};

bool is_comment(const Conversion& conversion, std::size_t story) {
    return story < conversion.stories.size() && conversion.stories[story].kind == RtfStoryKind::Comment;
}

// The level N of a style name "heading N" (any ASCII case, N from 1 to 9).
std::optional<std::uint8_t> heading_level_from_name(std::string_view name) {
    constexpr std::string_view prefix = "heading ";
    if (name.size() != prefix.size() + 1)
        return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((name[i] | 0x20) != prefix[i])
            return std::nullopt;
    const char digit = name.back();
    if (digit < '1' || digit > '9')
        return std::nullopt;
    return std::uint8_t(digit - '0');
}

// The heading level, 1 to 6, of a body paragraph: its outline level + 1, else
// its style's, else its style's name "heading N"; outline level 9 is body
// text. Levels past 6 are 6.
std::optional<std::uint8_t> heading_level(const Conversion& conversion, const RtfParagraph& paragraph) {
    const RtfStyle* style = nullptr;
    if (paragraph.style)
        if (auto found = conversion.styles.find(*paragraph.style); found != conversion.styles.end())
            style = found->second;
    std::optional<std::uint8_t> outline = paragraph.outline_level;
    if (!outline && style)
        outline = style->outline_level;
    std::optional<std::uint8_t> level;
    if (outline) {
        if (*outline >= 9)
            return std::nullopt;
        level = std::uint8_t(*outline + 1);
    } else if (style) {
        level = heading_level_from_name(style->name);
    }
    if (level)
        level = std::min<std::uint8_t>(*level, 6);
    return level;
}

core::Result<void> flush_list(Conversion& conversion) {
    conversion.list.reset();
    ZARN_TRY_ASSIGN(std::optional<core::Block> block, conversion.nesting.finish(conversion.out));
    if (block)
        conversion.out.content.push_back(std::move(*block));
    return {};
}

core::Result<void> convert_paragraph(Conversion& conversion, RtfParagraph& paragraph,
                                     std::vector<core::Block>& blocks) {
    core::Document& out = conversion.out;
    core::SeenUrls& seen = conversion.seen;
    std::vector<core::Inline> inlines;
    std::vector<std::size_t> comments;  // the comments standing in the paragraph
    for (const RtfRun& run : paragraph.runs) {
        if (run.flags.hidden)
            continue;
        // A comment's mark is no text: the comment is anchored to the
        // paragraph, once it has a node.
        if (run.note && is_comment(conversion, *run.note)) {
            comments.push_back(*run.note);
            continue;
        }
        if (run.note) {
            if (*run.note >= conversion.labels.size())
                continue;
            auto id = core::alloc_node_id(out);
            if (!id.ok())
                return std::move(id).error().with_context("allocating RTF note reference");
            inlines.push_back(core::Inline{core::FootnoteRefInline{id.value(), conversion.labels[*run.note]}});
            continue;
        }
        core::StyledRun styled;
        styled.text = run.text;
        styled.styling.font_size = run.font_size;
        if (run.font_name)
            styled.styling.font_name = *run.font_name;
        styled.styling.color = run.color;
        styled.styling.background_color = run.background;
        if (run.hyperlink)
            styled.url = std::string_view(*run.hyperlink);
        styled.style = core::TextStyle{run.flags.bold,        run.flags.italic,      run.flags.underline,
                                       run.flags.strikethrough, run.flags.superscript, run.flags.subscript};
        auto pushed = core::push_styled_run(out, seen, inlines, styled);
        if (!pushed.ok())
            return std::move(pushed).error().with_context("emitting RTF run");
    }
    if (inlines.empty())
        return {};
    auto id = core::alloc_node_id(out);
    if (!id.ok())
        return std::move(id).error().with_context("allocating RTF block node");
    core::Block& block = blocks.emplace_back();
    block.value.emplace<core::ParagraphBlock>(core::ParagraphBlock{id.value(), std::move(inlines)});
    for (std::size_t story : comments)
        conversion.comment_anchors.try_emplace(story, id.value());

    std::optional<core::Alignment> alignment = alignment_of(paragraph.alignment);
    if (alignment || paragraph.space_before || paragraph.space_after || paragraph.left_indent ||
        paragraph.right_indent) {
        core::BlockLayout layout;
        layout.alignment = alignment;
        layout.indent_left = paragraph.left_indent;
        layout.indent_right = paragraph.right_indent;
        layout.space_before = paragraph.space_before;
        layout.space_after = paragraph.space_after;
        ZARN_TRY(core::presentation_mut(out).block_layout.set(id.value(), layout));
    }
    return {};
}

// A body paragraph: a heading when its outline level or style says so, an
// item of the list being gathered when it is a list paragraph, else a
// paragraph. A heading's bold throughout is the heading's look, not emphasis.
core::Result<void> convert_body_paragraph(Conversion& conversion, RtfParagraph& paragraph) {
    core::Document& out = conversion.out;
    const std::optional<std::uint8_t> level = heading_level(conversion, paragraph);
    const bool list_item = !level && paragraph.list;
    if (!list_item || conversion.list != paragraph.list)
        ZARN_TRY(flush_list(conversion));
    std::vector<core::Block> made;
    ZARN_TRY(convert_paragraph(conversion, paragraph, made));
    if (made.empty())
        return {};
    auto* block = std::get_if<core::ParagraphBlock>(&made.front().value);
    if (level && block) {
        core::clear_uniform_heading_bold(block->content);
        out.content.push_back(core::Block{core::HeadingBlock{block->id, *level, std::move(block->content)}});
        return {};
    }
    if (!list_item) {
        out.content.push_back(std::move(made.front()));
        return {};
    }
    ZARN_TRY_ASSIGN(core::NodeId item_id, core::alloc_node_id(out));
    conversion.list = paragraph.list;
    // The written label numbers the item; the level's first item tells how
    // its list counts.
    ZARN_TRY(conversion.nesting.add(out, paragraph.list_level, rtf_list_label_format(paragraph.list_label),
                                    core::ListItem{item_id, std::move(made)}));
    return {};
}

core::Result<void> convert_picture(core::Document& out, const RtfPicture& picture) {
    std::optional<core::PageImage> image = rtf_read_picture(picture);
    if (!image)
        return {};
    core::ImageAsset asset;
    asset.data = std::move(image->data);
    asset.filter = image->format;
    asset.width = image->width;
    asset.height = image->height;
    asset.bits_per_component = image->bits_per_component;
    out.images.push_back(std::move(asset));
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(out));
    out.content.emplace_back().value.emplace<core::ImageBlock>(
        core::ImageBlock{id, core::ImageRef{out.images.size() - 1}, std::nullopt});
    return {};
}

}  // namespace

// The paragraphs of every story of one kind, in order.
core::Result<std::vector<core::Block>> story_blocks(Conversion& conversion, RtfDocument& document, RtfStoryKind kind) {
    std::vector<core::Block> blocks;
    for (RtfStory& story : document.stories) {
        if (story.kind != kind)
            continue;
        for (RtfParagraph& paragraph : story.paragraphs)
            ZARN_TRY(convert_paragraph(conversion, paragraph, blocks));
    }
    return blocks;
}

// A header or footer section; none when the stories gave no block.
core::Result<void> push_page_section(Conversion& conversion, RtfDocument& document, RtfStoryKind kind,
                                     core::SectionRoleKind role) {
    ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, story_blocks(conversion, document, kind));
    if (blocks.empty())
        return {};
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(conversion.out));
    core::SectionBlock section{id, core::SectionRole{role, {}}, std::move(blocks)};
    conversion.out.content.push_back(core::Block{std::move(section)});
    return {};
}

// The notes of one kind: each note's blocks join the section named `name`
// and, under the note's label, the document's footnote relationships, which
// the references in the text point to.
core::Result<void> push_notes(Conversion& conversion, RtfDocument& document, RtfStoryKind kind,
                              std::string_view name) {
    std::vector<core::Block> children;
    for (std::size_t i = 0; i < document.stories.size(); ++i) {
        RtfStory& story = document.stories[i];
        if (story.kind != kind)
            continue;
        std::vector<core::Block> blocks;
        for (RtfParagraph& paragraph : story.paragraphs)
            ZARN_TRY(convert_paragraph(conversion, paragraph, blocks));
        if (blocks.empty())
            continue;
        children.insert(children.end(), blocks.begin(), blocks.end());
        const std::string& label = conversion.labels[i];
        (void)core::insert_footnote(core::relationships_mut(conversion.out), label,
                                    core::Footnote{label, std::move(blocks)});
    }
    return core::push_section(conversion.out, name, std::move(children));
}

// The comments section: each comment's paragraphs as plain text, joined by
// "\n", with its author, anchored to the paragraph it stands in.
core::Result<void> push_comments(Conversion& conversion, const RtfDocument& document) {
    std::vector<core::ReaderComment> comments;
    for (std::size_t i = 0; i < document.stories.size(); ++i) {
        const RtfStory& story = document.stories[i];
        if (story.kind != RtfStoryKind::Comment)
            continue;
        core::ReaderComment comment;
        for (const RtfParagraph& paragraph : story.paragraphs) {
            std::string line;
            for (const RtfRun& run : paragraph.runs)
                if (is_visible_text(run))
                    line += run.text;
            if (line.empty())
                continue;
            if (!comment.text.empty())
                comment.text += '\n';
            comment.text += line;
        }
        comment.author = story.author;
        if (auto found = conversion.comment_anchors.find(i); found != conversion.comment_anchors.end())
            comment.anchor = found->second;
        comments.push_back(std::move(comment));
    }
    auto pushed = core::push_comment_section(conversion.out, std::move(comments));
    if (!pushed.ok())
        return std::move(pushed).error().with_context("converting RTF comments");
    return {};
}

core::Result<core::Document> rtf_build_document(RtfDocument document) {
    core::Document out = core::new_document();
    out.metadata = rtf_metadata(document);
    Conversion conversion{out, {}, note_labels(document), document.stories, {}, std::nullopt, {}, {}};
    for (const RtfStyle& style : document.styles)
        conversion.styles.emplace(style.number, &style);
    ZARN_TRY(push_page_section(conversion, document, RtfStoryKind::Header, core::SectionRoleKind::Header));
    for (const RtfBlockRef& ref : document.order) {
        switch (ref.kind) {
        case RtfBlockKind::Paragraph: {
            RtfParagraph& paragraph = document.paragraphs[ref.index];
            ZARN_TRY(convert_body_paragraph(conversion, paragraph));
            // Dropped at once, so the two forms of the text never both stand whole.
            paragraph.runs = std::vector<RtfRun>();
            break;
        }
        case RtfBlockKind::Table: {
            ZARN_TRY(flush_list(conversion));
            core::PageTable table = rtf_page_table(document.tables[ref.index]);
            ZARN_TRY(core::push_table_blocks(out, std::span<const core::PageTable>(&table, 1)));
            document.tables[ref.index] = RtfTable{};
            break;
        }
        case RtfBlockKind::Picture: {
            ZARN_TRY(flush_list(conversion));
            RtfPicture& picture = document.pictures[ref.index];
            ZARN_TRY(convert_picture(out, picture));
            picture.data = std::vector<std::uint8_t>();
            break;
        }
        }
    }
    ZARN_TRY(flush_list(conversion));
    ZARN_TRY(push_notes(conversion, document, RtfStoryKind::Footnote, "footnotes"));
    ZARN_TRY(push_notes(conversion, document, RtfStoryKind::Endnote, "endnotes"));
    ZARN_TRY(push_comments(conversion, document));
    ZARN_TRY(push_page_section(conversion, document, RtfStoryKind::Footer, core::SectionRoleKind::Footer));
    return out;
}

}  // namespace zarn::rtf
