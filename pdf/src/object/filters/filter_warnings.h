// FilterWarnings: where the stream filters report damaged data they decoded
// anyway. The document layer adapts it to its diagnostics sink, adding the
// stream's offset as the location.
#pragma once

#include <string>

namespace zarn::pdf {

// Each kind has a diagnostics kind of the same name.
enum class FilterWarningKind {
    InvalidState,       // the chain itself was cut short
    UnsupportedFilter,  // data passed on undecoded
    DecodeError,        // damaged data decoded as far as possible
    ResourceLimit,      // content cut at a limit, the start of it kept
};

class FilterWarnings {
public:
    virtual ~FilterWarnings() = default;
    // Called once per fault, never per byte of good data.
    virtual void warning(FilterWarningKind kind, std::string message) = 0;
};

}  // namespace zarn::pdf
