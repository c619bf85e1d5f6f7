// The text a JSON writing step produces, for tests of the JSON writers.
#pragma once

#include "app/src/output/json_writer.h"
#include "app/src/output/sink.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::app::testing {

// Runs `write` on a fresh writer in `style` and returns what it wrote; the
// writer must finish cleanly.
template <class Write>
std::string json_text(Write write, JsonStyle style = JsonStyle::Compact) {
    std::string text;
    StringSink sink(text);
    OutputWriter out(sink);
    JsonWriter json(out, style);
    write(json);
    EXPECT_TRUE(out.finish().ok());
    return text;
}

}  // namespace zarn::app::testing
