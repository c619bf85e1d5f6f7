// Dictionaries written in PDF syntax, for tests that feed one to a reader
// ("<< /Filter /Standard /V 4 >>").
#pragma once

#include "pdf/src/object/object.h"
#include "pdf/src/parse/object_parser.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

namespace zarn::pdf::testing {

// The dictionary `text` spells; an empty one, and a failed expectation, when
// the text does not parse.
inline PdfDictionary dictionary_from_text(std::string_view text) {
    PdfObjectParser parser(text, nullptr);
    auto object = parser.parse_object();
    EXPECT_TRUE(object.ok()) << text;
    auto* dict = object.ok() ? std::get_if<PdfDictionary>(&object.value().value) : nullptr;
    return dict ? *dict : PdfDictionary{};
}

}  // namespace zarn::pdf::testing
