// Documents and layers holding every record kind the JSON writers know, for
// the writer tests: their golden files, and the check that the JSON reference
// in docs/json.md names every key.
#pragma once

#include "core/src/document/document.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app::testing {

using core::Block;
using core::Inline;

// A default record changed by `edit`, so each case names only the fields it
// is about.
template <class T, class Edit>
T make(Edit edit) {
    // The braces value-initialise T, so a field that edit leaves alone holds its default rather
    // than an indeterminate value. The edit must take its argument by reference, as the auto&
    // lambdas below do; taken by value, it would change a copy and the plain default would come
    // back.
    T value{};
    edit(value);
    return value;
}

inline Inline text(core::NodeId id, std::string value, core::TextStyle style = {}) {
    return Inline{core::TextInline{id, std::move(value), style}};
}

inline Block paragraph(core::NodeId id, std::vector<Inline> content) {
    return Block{core::ParagraphBlock{id, std::move(content)}};
}

// The literal 1 is the row span, so a cell made here is one row high and only its width can be
// varied.
inline core::TableCell cell(core::NodeId id, std::vector<Block> content, std::optional<core::CellValue> value,
                            std::uint64_t col_span = 1) {
    return core::TableCell{id, std::move(content), col_span, 1, std::move(value)};
}

// A result is itself a cell value, so the type nests. It is put in place only when given; NOW()
// below stays without one.
inline core::CellValue formula(std::string expression, std::optional<core::CellValue> result) {
    core::FormulaCellValue value{std::move(expression), std::nullopt};
    if (result)
        value.result.emplace(std::move(*result));
    return core::CellValue{std::move(value)};
}

// Node identifiers run from 0 to 57 with none used twice, and full_document carries on from 58 for
// the nodes it adds. It also refers back to blocks and inlines here by number, so renumbering a
// node means changing the captions, component references and tracked changes there.
inline std::vector<Block> every_block_kind() {
    std::vector<Block> blocks;
    blocks.push_back(Block{core::HeadingBlock{0, 1, {text(1, "Report \"Q3\"", {.bold = true})}}});
    // The two-byte UTF-8 sequences are hex escapes, which run on over any hex digit that follows:
    // the v after \xaf ends that one, while a letter from a to f would be absorbed into it. Image
    // reference 5 lies beyond the three images full_document adds, so here the index stands for
    // itself.
    blocks.push_back(paragraph(
        2, {text(3, "Tab\there", {.italic = true, .underline = true}), Inline{core::SoftBreak{4}},
            Inline{core::CodeInline{5, "x<y"}}, Inline{core::LineBreak{6}},
            Inline{core::LinkInline{7, "https://example.com/a?b=1&c=2", {text(8, "site", {.underline = true})}}},
            Inline{core::FootnoteRefInline{9, "1"}}, Inline{core::InlineImage{10, core::ImageRef{0}, "icon"}},
            Inline{core::InlineImage{11, core::ImageRef{5}, std::nullopt}},
            text(12, "caf\xc3\xa9 / na\xc3\xafve \x01", {.strikethrough = true, .superscript = true, .subscript = true})}));

    // The inner list is finished first because it is moved into the second item of the outer one;
    // nothing may be added to it after that. Its identifier 18 still follows the 17 of the item
    // that holds it.
    core::ListBlock inner{18, {}, core::ListKind::Unordered, 1};
    inner.items.push_back(core::ListItem{19, {paragraph(20, {text(21, "nested")})}});
    core::ListBlock outer{13, {}, core::ListKind::Ordered, 1};
    outer.items.push_back(core::ListItem{14, {paragraph(15, {text(16, "first")})}});
    outer.items.push_back(core::ListItem{17, {Block{std::move(inner)}}});
    blocks.push_back(Block{std::move(outer)});

    core::Table table;
    table.rows.push_back(core::TableRow{23,
                                        {cell(24, {paragraph(25, {text(26, "Name")})}, core::CellValue{core::TextCellValue{"Name"}}),
                                         cell(27, {paragraph(28, {text(29, "Value")})}, std::nullopt),
                                         cell(34, {}, std::nullopt)},
                                        true});
    // The last argument is the row's number in its source sheet. This row has 2 and the next has
    // 4, so the numbers skip one and cannot be derived from the position in the vector; the header
    // row and the last row give none.
    table.rows.push_back(core::TableRow{30,
                                        {cell(31, {}, core::CellValue{core::NumberCellValue{1.5}}),
                                         cell(32, {}, formula("B2*2", core::CellValue{core::NumberCellValue{3}})),
                                         cell(33, {}, core::CellValue{core::BooleanCellValue{true}})},
                                        false,
                                        2});
    table.rows.push_back(core::TableRow{35,
                                        {cell(36, {}, core::CellValue{core::DateCellValue{"2024-05-01"}}),
                                         cell(37, {}, formula("NOW()", std::nullopt)),
                                         cell(38, {}, core::CellValue{core::NumberCellValue{std::nan("")}})},
                                        false,
                                        4});
    table.rows.push_back(
        core::TableRow{39, {cell(40, {}, core::CellValue{core::ErrorCellValue{"#REF!"}}, 3)}, false});
    // These totals are set by hand and must change along with the rows: 3 is the width of each
    // row, reached in the last one by a single cell that spans three columns, and 1 counts the
    // only row flagged as a header.
    table.num_columns = 3;
    table.header_row_count = 1;
    table.may_continue_from_previous = true;
    blocks.push_back(Block{core::TableBlock{22, std::move(table)}});

    blocks.push_back(Block{core::CodeBlock{41, "fn main() {}\n", "rust"}});
    blocks.push_back(Block{core::CodeBlock{42, "plain", std::nullopt}});
    blocks.push_back(Block{core::ImageBlock{43, core::ImageRef{1}, "diagram"}});
    blocks.push_back(Block{core::ImageBlock{44, core::ImageRef{0}, std::nullopt}});
    blocks.push_back(Block{core::PageBreakBlock{45}});
    blocks.push_back(Block{core::ThematicBreakBlock{46}});
    blocks.push_back(Block{core::SectionBlock{47, std::nullopt, {paragraph(48, {text(49, "aside")})}}});

    // The nest is built from the inside out, since each block is moved into its parent: shape 52
    // goes into section 51, and that into section 50. Names carried as text and plain codes with
    // an empty name both occur.
    core::ShapeBlock cloud{52, core::ShapeKind::custom("cloud"), {paragraph(53, {text(54, "in shape")})}, "callout"};
    core::SectionBlock appendix{51, core::SectionRole::named("Appendix A"), {}};
    appendix.children.push_back(Block{std::move(cloud)});
    core::SectionBlock header{50, core::SectionRole{core::SectionRoleKind::Header, ""}, {}};
    header.children.push_back(Block{std::move(appendix)});
    blocks.push_back(Block{std::move(header)});

    blocks.push_back(Block{core::ShapeBlock{55, core::ShapeKind{core::ShapeKindCode::Rectangle, ""}, {}, std::nullopt}});
    blocks.push_back(Block{core::ShapeBlock{56, core::ShapeKind{core::ShapeKindCode::Group, ""},
                                            {Block{core::ImageBlock{57, core::ImageRef{1}, std::nullopt}}},
                                            std::nullopt}});
    return blocks;
}

// The relationships and interactions filled in below point into the content by node identifier.
// Nothing here checks those numbers, so they have to be kept in step with every_block_kind by
// hand.
inline core::Document full_document() {
    core::Document document = core::new_document();
    document.content = every_block_kind();

    // At most one entry in each text-keyed map: their order is the hash map's.
    document.metadata.title = "Quarterly report";
    document.metadata.author = "Ann Example";
    document.metadata.subject = "Figures";
    document.metadata.creator = "Editor 2";
    document.metadata.producer = "Exporter 7";
    // The two dates use different notations, the PDF form with its D: prefix and ISO 8601, so a
    // writer that normalised one of them would change the output.
    document.metadata.creation_date = "D:20240501120000Z";
    document.metadata.modification_date = "2024-05-02T08:00:00Z";
    document.metadata.page_count = 3;
    document.metadata.properties.emplace("department", "R&D");

    core::Relationships& relationships = core::relationships_mut(document);
    relationships.footnotes.emplace("1", core::Footnote{"1", {paragraph(58, {text(59, "A note.")})}});
    relationships.bookmarks.emplace("intro", core::Anchor{core::ResolvedAnchor{0}});
    relationships.hyperlinks = {"https://example.com/a?b=1&c=2"};
    // Each pair joins two nodes of every_block_kind: image 43 with paragraph 48, table 22 with
    // paragraph 2, and footnote reference 9 with paragraph 53.
    relationships.captions = {{43, 48}, {22, 2}, {9, 53}};
    relationships.toc_entries = {core::TocEntry{1, "Report", 0}, core::TocEntry{2, "Appendix A", std::nullopt}};
    // The keys are node identifiers, 52 for the cloud shape and 7 for the link, so a block and an
    // inline each get an entry.
    relationships.component_refs.emplace(52, core::ComponentRef{"cloud-1", {{"color", "blue"}, {"size", "L"}}});
    relationships.component_refs.emplace(7, core::ComponentRef{"link", {}});

    core::Interactions& interactions = document.interactions.emplace();
    interactions.form_fields.push_back(
        core::FormField{12, "email", core::FormFieldType::Text, "a@b.example", core::BoundingBox{72, 700, 300, 714.5}, 0});
    interactions.form_fields.push_back(core::FormField{std::nullopt, "sign", core::FormFieldType::Signature,
                                                       std::nullopt, std::nullopt, std::nullopt});
    interactions.form_fields.push_back(
        core::FormField{std::nullopt, "choice", core::FormFieldType::Dropdown, "b", std::nullopt, 2});
    core::Comment reply{2, "Bo", std::nullopt, "Done", {}, std::nullopt, std::nullopt};
    interactions.comments.push_back(
        core::Comment{2, "Ann", "2024-05-02T10:00:00Z", "Check\nthis", {reply}, core::BoundingBox{0, 0, 10, 10}, 0});
    // The three changes take the last field through its three states: absent here, one inline in
    // the deletion, and present but empty in the format change. An absent list and an empty one
    // are different values, so the third case is not a repeat of the first.
    interactions.tracked_changes.push_back(
        core::TrackedChange{3, core::ChangeType::Insertion, "Ann", std::nullopt, std::nullopt});
    interactions.tracked_changes.push_back(core::TrackedChange{
        12, core::ChangeType::Deletion, std::nullopt, "2024", std::vector<Inline>{text(60, "old", {.bold = true})}});
    interactions.tracked_changes.push_back(
        core::TrackedChange{48, core::ChangeType::FormatChange, std::nullopt, std::nullopt, std::vector<Inline>{}});

    // Parentheses matter: they ask for 1024 bytes of value 0x89, where braces would be read as a
    // list of two elements. The bytes are filler, not a decodable picture.
    document.images.push_back(core::ImageAsset{std::vector<std::uint8_t>(1024, 0x89), core::ImageFormat::Png, 10, 20, 8});
    document.images.push_back(core::ImageAsset{{0xff, 0xd8, 0xff}, core::ImageFormat::Jpeg, 640, 480, 8});
    document.images.push_back(core::ImageAsset{{}, core::ImageFormat::Raw, 0, 0, 0});
    return document;
}

// One of every member kind: both dense and all four sparse overlays, a raw
// span with every optional field and one with none, and every paint variant.
inline core::Presentation full_presentation() {
    // The page assignments jump from 2 to 10, so a dense overlay is seen with gaps in it. For text
    // styles and column specs the higher identifier is set first, so the order of the calls
    // differs from the numeric order of the keys.
    core::Presentation p;
    p.pages = {{0, 612, 792, 0, 0, 0}, {1, 595.5, 842, 90, 10, -5.25}};
    // The identifiers are far below the overlays' limit, so no set can fail.
    (void)p.page_assignments.set(0, 0);
    (void)p.page_assignments.set(2, 0);
    (void)p.page_assignments.set(10, 1);
    (void)p.geometry.set(2, {72, 700, 540, 720.5});
    (void)p.geometry.set(10, {72, 100, 300, 112});
    (void)p.text_styling.set(12, {"Sans", 10, core::Color{0, 0, 128}, std::nullopt, 0.5});
    (void)p.text_styling.set(3, {});
    (void)p.block_layout.set(
        2, {core::Alignment::Right, 18, std::nullopt, 6, std::nullopt, core::Color{240, 240, 240}});
    (void)p.column_specs.set(5, {{144, core::Alignment::Left}, {std::nullopt, std::nullopt}});
    (void)p.column_specs.set(4, {});
    (void)p.layout_info.set(1, {core::LayoutMode::Grid, core::LayoutDirection::RightToLeft, 8, core::Insets{1, 2, 3, 4},
                                true});
    (void)p.layout_info.set(6, {});

    // The clip and the mask are shared: the full span and the rectangle shape each take a copy, so
    // a change here alters the output in both places.
    const core::ClipPath clip{{{{0, 0}, {612, 0}, {612, 792}}}, core::ClipFillRule::EvenOdd};
    const core::SoftMask mask{core::SoftMaskSubtype::Alpha, {0, 255}, 2, 1, core::BoundingBox{0, 0, 2, 1}, 128};
    p.raw_spans.push_back(make<core::RawSpan>([&](auto& span) {
        span.text = "Hé\"llo/";
        span.bbox = core::BoundingBox{72, 700, 110.25, 712};
        span.page_index = 0;
        span.font_name = core::SharedName("Sans-Bold");
        span.font_size = 12;
        span.is_bold = true;
        span.is_italic = true;
        span.color = core::Color{200, 0, 0};
        span.letter_spacing = 0.1;
        span.is_superscript = true;
        span.is_subscript = false;
        // There are two glyphs, so each list has two entries and must keep that length. Codes 72
        // and 233 are H and é in Latin-1, the first two characters of the text. The second advance
        // is NaN, a value JSON has no number for.
        span.glyphs = core::GlyphLists(core::SpanGlyphs{
            .char_advances = std::vector<double>{6, std::numeric_limits<double>::quiet_NaN()},
            .char_codes = std::vector<std::uint8_t>{72, 233},
            .char_gids = std::vector<std::uint16_t>{43, 1000},
            .glyph_bboxes = std::vector<core::BoundingBox>{{72, 700, 78, 712}, {78, 700, 84, 712}}});
        span.advance_scale = 0.012;
        span.rotation = -90;
        span.z_index = 3;
        span.font_id = core::SharedName("F1");
        span.font_resolution = core::SharedValue(core::FontResolution{core::SubstitutedFont{
            "Sans-Bold", "Fallback Sans", core::FallbackReason{core::EmbeddedCorrupt{"bad glyf"}}}});
        span.active_clips = {clip};
        span.active_soft_masks = {mask};
    }));
    p.raw_spans.push_back(core::RawSpan{});

    p.shapes.push_back(make<core::PositionedShape>([](auto& shape) {
        shape.kind = {core::LineShape{0, 0, 100, 0}};
        shape.stroked = true;
        shape.line_width = 0.5;
        shape.stroke_color = core::Color{0, 0, 0};
        shape.z_index = 1;
    }));
    // The fields are filled in by position, so one added or moved inside PositionedShape shifts
    // the values after it; the shapes before and after name their fields through make and keep
    // their meaning.
    p.shapes.push_back(core::PositionedShape{0, {core::RectShape{10, 20, 30, 40}}, false, true, 0, std::nullopt,
                                             core::Color{255, 0, 0}, 2, 128, 255, {clip}, {mask}});
    p.shapes.push_back(make<core::PositionedShape>([](auto& shape) {
        shape.page_index = 1;
        shape.kind = {core::PolygonShape{{{{0, 0}, {10, 0}, {5, 8}}}, core::FillRule::EvenOdd}};
        shape.filled = true;
        shape.z_index = 3;
    }));
    p.image_placements.push_back(core::ImagePlacement{0, core::BoundingBox{0, 0, 100, 50}, 0, 2, 1, "DeviceRGB", 4,
                                                      false, core::Color{0, 0, 0}, std::vector<std::uint8_t>{255, 0},
                                                      2, 1, core::Transform{100, 0, 0, 50, 0, 0}});
    p.image_placements.push_back(make<core::ImagePlacement>([](auto& placement) {
        placement.page_index = 1;
        placement.asset_index = 7;
        placement.is_mask = true;
        placement.mask_color = {0, 128, 255};
    }));
    // The last matrix flips the vertical axis on a page 792 high: y becomes 792 - y, so the
    // curve's end at y = 5 lands at 787. Of the stroke's float values, 0.5f is exact in binary and
    // 0.1f is not; widened to double, the latter prints as 0.10000000149011612.
    p.paint_paths.push_back(core::PaintPath{
        0,
        {{core::MoveTo{0, 0}}, {core::LineTo{10, 0}}, {core::CurveTo{12, 0, 12, 5, 10, 5}}, {core::ClosePath{}}},
        core::FillRule::NonZeroWinding,
        core::Color{0, 255, 0},
        255,
        core::StrokeStyle{0.1f, core::LineCap::Round, core::LineJoin::Bevel, 4, {2, 1}, 0.5f, core::Color{1, 1, 1},
                          200},
        core::Transform{1, 0, 0, -1, 0, 792},
        5,
    });
    p.shadings.push_back(core::PaintShading{
        0, {core::AxialShading{0, 0, 1, 0, {{255, 0, 0}, {0, 0, 255}}, true, false}}, core::Transform{}, 255, 6, {}});
    p.shadings.push_back(core::PaintShading{
        0, {core::RadialShading{5, 5, 0, 5, 5, 10, {{0, 0, 0}}, false, true}}, core::Transform{}, 64, 7, {}});
    p.shadings.push_back(core::PaintShading{1, {core::UnsupportedShading{6}}, core::Transform{}, 255, 8, {}});
    p.patterns.push_back(core::PaintPattern{0, "P0", {0, 0, 4, 4}, 4, 4, core::Transform{}, {'f'}, core::Transform{},
                                            255, 9, {{{0, 0}, {4, 0}, {4, 4}}}, core::FillRule::NonZeroWinding,
                                            core::Color{128, 128, 128}});
    return p;
}

}  // namespace zarn::app::testing
