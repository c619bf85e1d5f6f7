/*
 * Writes hook messages to standard error one whole line at a time, and makes text fit to be quoted
 * in them by cutting it and masking control characters.
 */
#include "app/src/hooks/hook_message.h"

#include "core/src/unicode.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>

namespace zarn::app {

void print_hook_message(std::string_view line) {
    static std::mutex stderr_mutex;
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    // Held until the whole line is out, since a partial write would let another thread's message
    // in between.
    std::lock_guard lock(stderr_mutex);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // Any other failure drops the rest of the message silently.
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::string hook_text_for_message(std::string_view text, std::size_t max_bytes) {
    std::size_t end = text.size();
    if (end > max_bytes) {
        // "aé" is three bytes; a limit of 2 lands inside "é" and backs off to 1, leaving "a".
        end = max_bytes;
        // Back off over continuation bytes so no character is split.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    }
    std::string shown = core::to_valid_utf8(text.substr(0, end));
    // Line breaks and tabs become '?' too, so the text stays on one line; bytes from 0x80 up are
    // left alone.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

}  // namespace zarn::app
