// The content budget of a whole document: what all its content runs (pages,
// annotation appearances, and the forms and glyph procedures inside them)
// may spend together. The page budgets bound one page, but nothing stops a
// small file from repeating its forms on every page of a long page tree, so
// the document keeps one count of operators run, glyphs shown, forms run
// and text bytes made across all its runs. Once one is spent every later run
// of the document stops at its first operator.
//
// Used on the document's thread only, like its resolver.
#pragma once

#include "pdf/src/limits.h"

#include <cstdint>

namespace zarn::pdf {

// What a document of a given file size may spend.
struct ContentBudgetLimits {
    std::uint64_t operators = 0;
    std::uint64_t glyphs = 0;
    std::uint64_t form_runs = 0;
    std::uint64_t text_bytes = 0;
};

// A fixed floor, so that a short file holding much text in few bytes is read
// whole, plus an allowance per byte of the file, up to a cap.
inline std::uint64_t scaled_budget(std::uint64_t floor, std::uint64_t per_byte, std::uint64_t cap,
                                   std::uint64_t file_size) {
    const std::uint64_t room = cap > floor ? cap - floor : 0;
    if (per_byte != 0 && file_size > room / per_byte)
        return cap;
    return floor + per_byte * file_size;
}

inline ContentBudgetLimits content_budget_limits(std::uint64_t file_size) {
    using namespace limits;
    return ContentBudgetLimits{
        scaled_budget(document_operators_floor, document_operators_per_file_byte, max_document_operators,
                      file_size),
        scaled_budget(document_glyphs_floor, document_glyphs_per_file_byte, max_document_glyphs, file_size),
        scaled_budget(document_form_runs_floor, document_form_runs_per_file_byte, max_document_form_runs,
                      file_size),
        scaled_budget(document_text_bytes_floor, document_text_bytes_per_file_byte, max_document_text_bytes,
                      file_size),
    };
}

// Which count ran out, for the warning.
enum class ContentBudgetKind { Operators, Glyphs, FormRuns, TextBytes };

struct ContentBudget {
    ContentBudgetLimits limits{};  // set from the file size when the first run starts
    bool limits_set = false;
    std::uint64_t operators = 0;
    std::uint64_t glyphs = 0;
    std::uint64_t form_runs = 0;
    std::uint64_t text_bytes = 0;
    bool spent = false;  // one count ran out: the rest of the document is not read
};

}  // namespace zarn::pdf
