// A hook as the command line gives it, and the settings of a hook run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// One hook to start: the program and its arguments.
struct HookSpec {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const HookSpec&) const = default;
};

struct HookConfig {
    std::uint64_t page_timeout_secs = 60;
    std::uint64_t min_words = 10;
    std::uint32_t dpi = 300;
    bool ocr_all = false;
    // The wait for a hook's first line. Short and apart from the page
    // time-out: a program that is no hook (one that waits for input) is
    // found out in seconds, while a real hook prints its handshake before
    // any slow start-up of its own.
    std::uint64_t handshake_timeout_secs = 5;
    bool operator==(const HookConfig&) const = default;
};

// The command split into words at Unicode white space, without quoting: the
// first word is the program. An empty or blank command gives an empty program.
HookSpec parse_hook_command(std::string_view command);

}  // namespace zarn::app
