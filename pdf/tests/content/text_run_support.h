// Run contexts over small files for the text-showing and font-selection
// tests: the objects are numbered from 1 in the order given, the resource
// names of the run's fonts map to them by hand, and one recording sink gets
// both the run's warnings and the font loader's messages, as a document's
// single sink does.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/font_selection.h"
#include "pdf/tests/font/loader_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf::testing {

// Helvetica without /Widths: its glyphs take the standard-14 widths.
inline const std::string helvetica_font =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

inline ObjRef ref(std::uint32_t number) { return ObjRef{number, 0}; }

// The run context is tied to the resolver it points at, so the pair stays
// where it was made.
struct TextRun {
    explicit TextRun(const std::vector<Part>& parts, ResourceRefs fonts = {}) : file(resolver_with(parts)) {
        run.environment.resolver = &file.resolver;
        run.environment.sink = file.sink;
        run.environment.page_index = 0;
        run.resources.named.fonts = std::move(fonts);
    }
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

    // What Tf does around set_font: the name, its reference and the size,
    // then the name looked up again in case set_font registered it.
    void select_font(const std::string& name, double size) {
        const ResourceRefs& fonts = run.resources.named.fonts;
        auto lookup = [&]() -> std::optional<ObjRef> {
            auto found = fonts.find(name);
            return found == fonts.end() ? std::nullopt : std::optional<ObjRef>(found->second);
        };
        run.graphics.state.font_name = name;
        run.graphics.state.font_ref = lookup();
        run.graphics.state.font_size = size;
        set_font(run);
        if (!run.graphics.state.font_ref)
            run.graphics.state.font_ref = lookup();
    }

    RecordingSink& sink() { return *file.sink; }

    TestResolver file;
    ContentInterpreter run;
};

// A warning of the run (page 0, no offset).
inline PdfWarning run_record(PdfWarningKind kind, std::string message,
                             core::WarningLevel level = core::WarningLevel::Warning) {
    return PdfWarning{std::nullopt, 0, std::move(message), kind, level};
}

// The "loaded font" infos among the records.
inline std::size_t loaded_font_infos(const RecordingSink& sink) {
    std::size_t count = 0;
    for (const auto& record : sink.records)
        count += record.kind == PdfWarningKind::FontLoaded && record.message.starts_with("loaded font ");
    return count;
}

}  // namespace zarn::pdf::testing
