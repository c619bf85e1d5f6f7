// Default extraction limits from the environment: ZARN_MAX_FILE_SIZE (a size
// such as "128mb") and ZARN_MAX_PAGES (a decimal count). A value that cannot
// be read is reported as a warning and the built-in default stays, so a typo
// in a shell profile never stops a batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

struct EnvLimit {
    std::uint64_t value = 0;
    // The line to print on standard error when the variable was refused,
    // with its line feed.
    std::optional<std::string> warning;
};

// `text` is the variable's value, or nullptr when it is unset. An unset
// variable or one that is not valid UTF-8 gives the default silently; a text
// parse_size refuses gives the default and
// "warning: ignoring invalid ZARN_MAX_FILE_SIZE=\"{}\": expected size like \"128mb\" or \"1gb\"".
EnvLimit max_file_size_from_env(const char* text);

// The same for ZARN_MAX_PAGES, read by parse_page_limit; a refused text gives
// "warning: ignoring invalid ZARN_MAX_PAGES=\"{}\": expected a positive integer".
EnvLimit max_pages_from_env(const char* text);

// An optional "+" then one or more ASCII digits, nothing else, at most
// 18446744073709551615. Zero is accepted.
std::optional<std::uint64_t> parse_page_limit(std::string_view text);

}  // namespace zarn::app
