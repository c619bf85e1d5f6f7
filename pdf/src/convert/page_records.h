// Conversion of the reader's page records into the document model's
// page-level records: spans and lines (with bold and italic read from the
// font name), tables and images. Every conversion consumes its input and keeps order
// and count.
#pragma once

#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "pdf/src/content/interpreter/image_record.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"
#include "pdf/src/text/line_building.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf {

// Whether the font name, compared without regard to ASCII case, contains
// "bold", "-bd" or "black".
bool font_name_is_bold(std::string_view name);

// Whether it contains "italic", "oblique" or "-it".
bool font_name_is_italic(std::string_view name);

struct FontStyle {
    bool bold = false;
    bool italic = false;
};

// The document model's holders of the reader's font names: the spans of one
// font, sharing its name string in the reader, share one holder here too,
// so converting a span allocates no name. The table keeps the strings it
// has seen alive, so a key is never reused for another name.
class SharedNameTable {
public:
    const core::SharedName& get(const std::shared_ptr<const std::string>& source);
    // Whether the font of this name is bold and italic, read from the name
    // once per font rather than once per span.
    FontStyle style(const std::shared_ptr<const std::string>& font_name);

private:
    struct Entry {
        std::shared_ptr<const std::string> source;
        core::SharedName name;
        std::optional<FontStyle> style;
    };
    Entry& entry(const std::shared_ptr<const std::string>& source);

    // A page uses few fonts: a short list searched from the end is faster
    // than hashing.
    std::vector<Entry> m_entries;
    // The entries last found, tried before the list.
    std::array<std::size_t, 2> m_recent{SIZE_MAX, SIZE_MAX};
};

// The span's run and placement move into the page-level span as they are;
// its names are shared through `names`, and its marked-content identifier
// and vertical flag are not carried over.
core::TextSpan convert_pdf_span(PdfTextSpan span);
std::vector<core::TextSpan> convert_pdf_spans(std::vector<PdfTextSpan> spans);
std::vector<core::TextSpan> convert_pdf_spans(std::vector<PdfTextSpan> spans, SharedNameTable& names);

// A vertical column becomes a line set apart.
core::TextLine convert_pdf_line(PdfTextLine line);
core::TextLine convert_pdf_line(PdfTextLine line, SharedNameTable& names);
std::vector<core::TextLine> convert_pdf_lines(std::vector<PdfTextLine> lines);

// Boxes with their corners put in order (a NaN coordinate takes the other
// one), the column count of the widest row counted in column spans, the
// count of leading header rows and both continuation flags. The detector's
// kind and column edges are not carried.
core::PageTable convert_pdf_table(PdfTable table);
std::vector<core::PageTable> convert_pdf_tables(std::vector<PdfTable> tables);

// A placed image and the alternate text its marked content has in the
// structure tree, if any.
struct PdfImageWithAlt {
    PdfImage image;
    std::optional<std::string> alt_text;
};

// The image's box with its corners put in order, its CTM and its data,
// colour space and soft mask moved; the filter kind becomes the image
// format (JPEG, JPEG 2000, JBIG2, CCITT, raw for the rest). Its marked-content
// identifier and inline flag are not carried.
core::PageImage convert_pdf_image(PdfImage image);
std::vector<core::PageImage> convert_pdf_images(std::vector<PdfImage> images);
std::vector<core::PageImage> convert_pdf_images_with_alt(std::vector<PdfImageWithAlt> images);

}  // namespace zarn::pdf
