/*
 * Turns the text of two environment variables into numeric limits. Both readers begin with the
 * built-in default, keep it silently for a null or ill-formed text, and otherwise set either the
 * value or a warning, never both. Reading the environment and printing the warning are left to the
 * caller.
 */
#include "app/src/driver/env_limits.h"

#include "core/src/format.h"
#include "core/src/limits.h"
#include "core/src/size.h"
#include "core/src/unicode.h"

#include <charconv>

namespace zarn::app {

namespace {

constexpr std::uint64_t default_max_pages = 100'000;

bool is_valid_utf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t start = position;
        // Advances position past what it decoded, so position - start is the number of bytes
        // taken.
        char32_t c = core::next_code_point(text, position);
        // U+FFFD is also what an ill-formed byte decodes to; only a real one
        // takes three bytes.
        if (c == 0xFFFD && position - start != 3)
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::uint64_t> parse_page_limit(std::string_view text) {
    // One sign is dropped: "+5" gives 5, while "++5" fails the digit check and "+" alone the empty
    // check.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::uint64_t value = 0;
    // Digits alone are left here, so what can still fail is overflow, as with
    // 18446744073709551616.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

EnvLimit max_file_size_from_env(const char* text) {
    EnvLimit limit{core::limits::default_max_file_size, std::nullopt};
    // Tested before parsing, so the warning below quotes valid UTF-8 only.
    if (!text || !is_valid_utf8(text))
        return limit;
    auto size = core::parse_size(text);
    if (size.ok())
        limit.value = size.value();
    else
        limit.warning = core::format(
            "warning: ignoring invalid ZARN_MAX_FILE_SIZE=\"{}\": expected size like \"128mb\" or \"1gb\"\n", text);
    return limit;
}

EnvLimit max_pages_from_env(const char* text) {
    EnvLimit limit{default_max_pages, std::nullopt};
    if (!text || !is_valid_utf8(text))
        return limit;
    if (std::optional<std::uint64_t> pages = parse_page_limit(text))
        limit.value = *pages;
    else
        limit.warning =
            core::format("warning: ignoring invalid ZARN_MAX_PAGES=\"{}\": expected a positive integer\n", text);
    return limit;
}

}  // namespace zarn::app
