// Inline images: BI, a dictionary of abbreviated keys, ID, the raw sample
// bytes, EI. The dictionary is read through the content lexer; the end of the
// samples is found by scanning the content bytes for the EI marker, so the
// samples are never tokenized and never run as operators.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/lexer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::pdf {

// The values an inline image dictionary holds. Names and keys are the name's
// bytes with "#xx" escapes decoded; literal strings keep their escapes, hex
// strings are decoded.
struct InlineImageName {
    std::string bytes;
    bool operator==(const InlineImageName&) const = default;
};
struct InlineImageInteger {
    std::int64_t value = 0;
    bool operator==(const InlineImageInteger&) const = default;
};
struct InlineImageReal {
    double value = 0;
    bool operator==(const InlineImageReal&) const = default;
};
struct InlineImageBoolean {
    bool value = false;
    bool operator==(const InlineImageBoolean&) const = default;
};
struct InlineImageString {
    std::string bytes;
    bool operator==(const InlineImageString&) const = default;
};
// Elements are integers, reals and names only.
struct InlineImageArray {
    std::vector<std::variant<InlineImageInteger, InlineImageReal, InlineImageName>> items;
    bool operator==(const InlineImageArray&) const = default;
};
struct InlineImageValue {
    std::variant<InlineImageName, InlineImageInteger, InlineImageReal, InlineImageBoolean, InlineImageString,
                 InlineImageArray>
        value;
    bool operator==(const InlineImageValue&) const = default;
};
struct InlineImageEntry {
    std::string key;
    InlineImageValue value;
    bool operator==(const InlineImageEntry&) const = default;
};

// Where an inline image's samples end: `data_end` is one past the last data
// byte, `after` the position just past "EI".
struct EiMarker {
    std::uint64_t data_end = 0;
    std::uint64_t after = 0;
    bool operator==(const EiMarker&) const = default;
};

// The EI marker that ends data starting at `start`: either "EI" right at the
// start (empty data), or the first whitespace byte followed by "EI", each
// followed by the end, whitespace or a delimiter. The whitespace byte before
// EI is not data. "EI" inside the samples without whitespace before it and
// a delimiter after it is not a marker.
std::optional<EiMarker> is_ei_marker(std::string_view content, std::uint64_t start);

// BI. Drops the pending operands, reads the image (or only skips it when the
// run does not collect images) and leaves the lexer after EI, or at the end
// of the content when EI is missing. A damaged dictionary, a missing ID or
// EI, or data over limits::max_inline_image_bytes are warnings of the run and drop
// the image.
void read_inline_image(ContentInterpreter& run, PdfLexer& lexer);

// Whether the image whose BI the lexer is just past runs to the end of the
// data: ID or EI missing. The lexer does not move.
bool inline_image_reaches_end(const PdfLexer& lexer);

// The two halves of BI, for a run that collects images.
//
// Reads the dictionary after BI up to and including ID into `entries` (at
// most limits::max_inline_image_entries; the rest up to ID is skipped). Warns about
// tokens that are not keys and keys without a value; false, with a warning,
// when the data ends before ID.
bool read_inline_image_dictionary(ContentInterpreter& run, PdfLexer& lexer, std::vector<InlineImageEntry>& entries);

// The samples after ID, a view into the content, with the lexer moved past
// EI. Nothing, with a warning, when EI is missing (the lexer moves to the end)
// or the data is longer than limits::max_inline_image_bytes.
std::optional<std::string_view> read_inline_image_data(ContentInterpreter& run, PdfLexer& lexer);

// Places an image whose dictionary and data were read: interprets the
// entries and appends it to the run's images within the run's limits.
// Samples under transport filters (Flate, LZW, ASCIIHex, ASCII85,
// RunLength, in full or abbreviated names) or CCITT are decoded through the
// filter chain with the parameters `dictionary` (the bytes between BI and
// ID) gives; JPEG, JPEG 2000 and JBIG2 data is kept as it is. Samples that
// fail to decode are kept undecoded, with a warning.
void place_inline_image(ContentInterpreter& run, std::span<const InlineImageEntry> entries, std::string_view data,
                        std::string_view dictionary = {});

}  // namespace zarn::pdf
