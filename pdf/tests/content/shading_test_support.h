// Helpers for the shading and pattern tests: a file of numbered objects
// with a content run over it, with readable failure output for colours.
#pragma once

#include "pdf/src/resolve/resolver.h"
#include "pdf/tests/content/color_printing.h"
#include "pdf/tests/content/content_test_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::pdf::testing {

// A content run over a file whose objects 2, 3, ... are `objects` (object 1
// is a bare catalog), collecting paths and paint.
class ObjectRun : public ContentRun {
public:
    explicit ObjectRun(const std::vector<std::string>& objects) : ContentRun(file_after_bare_catalog(objects)) {
        run.collect.paths = true;
        run.collect.paint = true;
    }

    // Object `number` of the file as stored (a null object when it does not
    // resolve).
    PdfObject object(std::uint32_t number) {
        auto resolved = resolve_object(resolver, ObjRef{number, 0});
        EXPECT_TRUE(resolved.ok()) << number;
        return resolved.ok() ? std::move(resolved).value() : PdfObject{};
    }
};

// "<< /Length n extra >> stream ... endstream" for a file's object list.
inline std::string stream_object(const std::string& data, const std::string& extra = "") {
    return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace zarn::pdf::testing
