// FilterError: why a stream filter or the filter chain gave up. Each layer
// adds a context on the way out ("applying filter /FlateDecode"), innermost
// first; the document layer turns it into its own error with the same texts.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pdf {

// Data or parameters that no filter can make sense of.
struct FilterDataError {
    std::string message;
    bool operator==(const FilterDataError&) const = default;
};
// One step would produce more than max_decompressed_size bytes.
struct FilterSizeLimit {
    std::uint64_t limit = 0;
    // What the step had decoded when it stopped (the limit's worth and a
    // little more), for a caller that keeps the start of a cut stream; not
    // part of the error's identity.
    std::vector<std::uint8_t> decoded;
    bool operator==(const FilterSizeLimit& other) const { return limit == other.limit; }
};
// The whole chain would produce more than max_decompression_ratio bytes per raw byte.
struct FilterRatioLimit {
    std::uint64_t ratio = 0;
    std::uint64_t limit = 0;
    bool operator==(const FilterRatioLimit&) const = default;
};

struct FilterError {
    std::variant<FilterDataError, FilterSizeLimit, FilterRatioLimit> value;
    std::vector<std::string> context;  // innermost first

    static FilterError data(std::string message) { return {FilterDataError{std::move(message)}, {}}; }
    static FilterError size_limit(std::uint64_t limit, std::vector<std::uint8_t> decoded = {}) {
        return {FilterSizeLimit{limit, std::move(decoded)}, {}};
    }
    static FilterError ratio_limit(std::uint64_t ratio, std::uint64_t limit) {
        return {FilterRatioLimit{ratio, limit}, {}};
    }

    FilterError with_context(std::string text) && {
        context.push_back(std::move(text));
        return std::move(*this);
    }

    // The message without contexts, e.g. "decompressed size limit (100 bytes) exceeded".
    std::string message() const;

    bool operator==(const FilterError&) const = default;
};

}  // namespace zarn::pdf
