// The text a converted Document gives when written whole, normalised as the
// pipeline normalises it: what the text written in stretches or pages must
// equal.
#pragma once

#include "app/src/format/normalize.h"
#include "app/src/output/sink.h"
#include "app/src/output/text_writer.h"
#include "core/src/document/document.h"
#include "core/src/result.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::app::testing {

inline std::string whole_document_text(core::Result<core::Document> converted) {
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    normalize_text_fields(converted.value());
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_document_text(converted.value(), sink).ok());
    return text;
}

}  // namespace zarn::app::testing
