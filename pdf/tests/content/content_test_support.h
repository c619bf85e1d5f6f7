// A content run for tests: a ContentInterpreter over a resolver (a MiniPdf
// file, or an empty one when the test needs no objects) that reports to a
// RecordingSink, and helpers to run content text and read what it reported.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include "core/src/values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf::testing {

// Level, kind and message of a record, for comparisons in tables.
struct RunRecord {
    core::WarningLevel level = core::WarningLevel::Warning;
    PdfWarningKind kind = PdfWarningKind::InvalidState;
    std::string message;
    bool operator==(const RunRecord&) const = default;
};

inline RunRecord run_warning_record(std::string message, PdfWarningKind kind = PdfWarningKind::InvalidState) {
    return {core::WarningLevel::Warning, kind, std::move(message)};
}

inline RunRecord run_info_record(std::string message, PdfWarningKind kind = PdfWarningKind::InvalidState) {
    return {core::WarningLevel::Info, kind, std::move(message)};
}

inline void PrintTo(const RunRecord& record, std::ostream* out) {
    *out << (record.level == core::WarningLevel::Info ? "info" : "warning") << " kind " << int(record.kind) << " '"
         << record.message << "'";
}

// Holds the resolver the run points to, so it neither moves nor copies.
class ContentRun {
public:
    // A run over a resolver with no objects: every reference fails to resolve.
    ContentRun() : ContentRun(DocumentStructure{PdfDictionary{}, XrefMap{}, PdfVersion{1, 7}}, {}) {}

    // A run over a whole file, typically MiniPdf().bytes() after its xref
    // table. Warnings of reading the file's structure are dropped.
    explicit ContentRun(std::string_view file) : ContentRun(structure_of(file), file) {}

    ContentRun(const ContentRun&) = delete;
    ContentRun& operator=(const ContentRun&) = delete;

    // Runs the content to its end.
    ContentRun& interpret(std::string_view content) {
        interpret_content(run, content);
        return *this;
    }

    // Resource names the operators look up.
    ContentRun& font(const std::string& name, std::uint32_t object) {
        run.resources.named.fonts[name] = ObjRef{object, 0};
        return *this;
    }
    ContentRun& xobject(const std::string& name, std::uint32_t object) {
        run.resources.named.xobjects[name] = ObjRef{object, 0};
        return *this;
    }

    std::vector<RunRecord> records() const {
        std::vector<RunRecord> out;
        for (const auto& record : sink->records)
            out.push_back({record.level, record.kind, record.message});
        return out;
    }

    // The messages of the run's records, each checked to carry the run's
    // page and no offset.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& record : sink->records) {
            EXPECT_EQ(record.offset, std::nullopt) << record.message;
            EXPECT_EQ(record.page_index, run.environment.page_index) << record.message;
            out.push_back(record.message);
        }
        return out;
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<RecordingSink> resolver_sink = std::make_shared<RecordingSink>();
    PdfResolver resolver;
    ContentInterpreter run;

private:
    static DocumentStructure structure_of(std::string_view file) {
        auto structure = parse_document_structure(as_bytes(file), nullptr);
        EXPECT_TRUE(structure.ok()) << structure.error().text();
        if (!structure.ok())
            return DocumentStructure{PdfDictionary{}, XrefMap{}, PdfVersion{1, 7}};
        return std::move(structure).value();
    }

    ContentRun(DocumentStructure structure, std::string_view file)
        : resolver(new_resolver(std::vector<std::uint8_t>(file.begin(), file.end()), std::move(structure),
                                resolver_sink)) {
        run.environment.page_index = 0;
        run.environment.resolver = &resolver;
        run.environment.sink = sink;
    }
};

}  // namespace zarn::pdf::testing

namespace zarn::pdf {
// Readable failure output for operand comparisons: 1, /Name, (bytes), [..], <<..>>.
inline void PrintTo(const Operand& operand, std::ostream* out) {
    std::visit(core::Overloaded{
                   [&](double number) { *out << number; },
                   [&](const OperandName& name) { *out << '/' << name.text; },
                   [&](const OperandString& string) { *out << '(' << string.bytes << ')'; },
                   [&](const OperandArray& array) {
                       *out << '[';
                       for (const auto& item : array.items) {
                           *out << ' ';
                           PrintTo(item, out);
                       }
                       *out << " ]";
                   },
                   [&](const OperandDictionary& dictionary) {
                       *out << "<<";
                       for (const auto& [key, value] : dictionary.entries) {
                           *out << " /" << key << ' ';
                           PrintTo(value, out);
                       }
                       *out << " >>";
                   },
               },
               operand.value);
}
}  // namespace zarn::pdf
