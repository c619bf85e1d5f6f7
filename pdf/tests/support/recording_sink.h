// A PdfDiagnosticsSink for tests: keeps every record it receives.
#pragma once

#include "pdf/src/object/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zarn::pdf::testing {

class RecordingSink final : public PdfDiagnosticsSink {
public:
    void warning(PdfWarning record) override { records.push_back(std::move(record)); }
    void info(PdfWarning record) override { records.push_back(std::move(record)); }

    std::vector<PdfWarning> records;
};

// The fields the lexer and parser set, for table comparisons.
struct ExpectedWarning {
    std::uint64_t offset;
    PdfWarningKind kind;
    std::string message;
};

inline std::vector<PdfWarning> expected_records(const std::vector<ExpectedWarning>& expected) {
    std::vector<PdfWarning> records;
    for (const auto& e : expected)
        records.push_back(pdf_warning_at(e.offset, e.kind, e.message));
    return records;
}

// The messages of the records, each expected to be a warning of `kind` with
// no offset (the form of records that concern the whole document).
inline std::vector<std::string> warning_messages(const RecordingSink& sink, PdfWarningKind kind) {
    std::vector<std::string> out;
    for (const auto& record : sink.records) {
        EXPECT_EQ(record.kind, kind);
        EXPECT_EQ(record.level, core::WarningLevel::Warning);
        EXPECT_EQ(record.offset, std::nullopt);
        out.push_back(record.message);
    }
    return out;
}

inline std::string describe(const std::vector<PdfWarning>& records) {
    std::string out;
    for (const auto& r : records) {
        out += std::to_string(r.offset.value_or(UINT64_MAX)) + " k" + std::to_string(int(r.kind)) + " " +
               r.message + "\n";
    }
    return out;
}

}  // namespace zarn::pdf::testing

namespace zarn::pdf {
// Readable failure output for warning comparisons.
inline void PrintTo(const PdfWarning& record, std::ostream* out) {
    *out << record.offset.value_or(UINT64_MAX) << " kind " << int(record.kind) << " '" << record.message << "'";
}
}  // namespace zarn::pdf
