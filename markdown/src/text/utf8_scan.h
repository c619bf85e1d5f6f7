// A check of UTF-8 input before it is parsed: well-formed input is parsed in
// place, without the copy that decoding would make.
#pragma once

#include <string_view>

namespace zarn::markdown {

struct Utf8Scan {
    bool well_formed = true;
    bool has_replacement = false;  // holds U+FFFD itself; only known when well formed
};

// Stops at the first ill-formed sequence.
Utf8Scan scan_utf8(std::string_view bytes);

}  // namespace zarn::markdown
