// Text bodies: paragraphs of runs, line breaks and fields, with their
// alignment, bullets, fonts, colours and click hyperlinks.
#pragma once

#include "core/src/result.h"
#include "core/src/values.h"
#include "pptx/src/pptx_common.h"
#include "pptx/src/slide_context.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pptx {

struct PptxRun {
    std::string text;  // the a:t contents; "\n" for a line break
    std::optional<double> font_size;  // points
    std::optional<std::string> typeface;
    std::optional<std::string> hyperlink;
    std::optional<core::Color> color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool is_field = false;  // read from a:fld
    bool operator==(const PptxRun&) const = default;
};

// The bullet setting of a paragraph: none seen, an automatic number, no
// bullet, or a bullet character.
struct PptxBulletUnspecified {
    bool operator==(const PptxBulletUnspecified&) const = default;
};
struct PptxBulletAutoNumber {
    bool operator==(const PptxBulletAutoNumber&) const = default;
};
struct PptxBulletNone {
    bool operator==(const PptxBulletNone&) const = default;
};
struct PptxBulletChar {
    std::string text;
    bool operator==(const PptxBulletChar&) const = default;
};
using PptxBullet = std::variant<PptxBulletUnspecified, PptxBulletAutoNumber, PptxBulletNone, PptxBulletChar>;

struct PptxParagraph {
    std::vector<PptxRun> runs;
    std::optional<std::string> alignment;  // "l", "r", "ctr" or "just"
    PptxBullet bullet;
    bool operator==(const PptxParagraph&) const = default;
};

// Reads the text body whose start tag was just read.
core::Result<std::vector<PptxParagraph>> pptx_parse_text_body(PptxPartReader& reader, PptxSlideContext& context);

// Reads the a:r or a:fld whose start tag was just read.
core::Result<PptxRun> pptx_parse_run(PptxPartReader& reader, bool is_field, PptxSlideContext& context);

}  // namespace zarn::pptx
