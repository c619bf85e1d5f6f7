#include "app/src/format/pdf/page_furniture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::app {

namespace {

constexpr std::uint64_t fnv_offset = 14695981039346656037ull;
constexpr std::uint64_t fnv_prime = 1099511628211ull;

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads `count` at most of `letter` from the front of `word`.
std::size_t take(std::string_view& word, char letter, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count && !word.empty() && word.front() == letter) {
        word.remove_prefix(1);
        ++taken;
    }
    return taken;
}

// One decimal place of a roman numeral: `one` repeated up to three times,
// optionally after `five`, or `one` before `five` or `ten`.
void take_place(std::string_view& word, char one, char five, char ten) {
    if (word.size() >= 2 && word[0] == one && (word[1] == five || word[1] == ten)) {
        word.remove_prefix(2);
        return;
    }
    take(word, five, 1);
    take(word, one, 3);
}

// A lower-case roman numeral, as front matter numbers its pages.
bool is_lower_roman_numeral(std::string_view word) {
    if (word.empty())
        return false;
    take(word, 'm', 4);
    take_place(word, 'c', 'd', 'm');
    take_place(word, 'x', 'l', 'c');
    take_place(word, 'i', 'v', 'x');
    return word.empty();
}

// Whether a dash starts at `i`: figure, en and em dashes and the minus sign.
bool dash_at(std::string_view text, std::size_t i) {
    if (text.size() - i < 3 || std::uint8_t(text[i]) != 0xE2)
        return false;
    const auto second = std::uint8_t(text[i + 1]);
    const auto third = std::uint8_t(text[i + 2]);
    return (second == 0x80 && third >= 0x92 && third <= 0x94) || (second == 0x88 && third == 0x92);
}

// A page number reads in four words at most ("Page 3 of 12").
constexpr std::size_t max_page_number_words = 4;

// The first words of a text, one more than a page number can have, so a
// longer text is known as one without reading on.
struct PageNumberWords {
    std::array<std::string_view, max_page_number_words + 1> words;
    std::size_t count = 0;
};

// The words of a text, '/' a word of its own, and
// dashes, brackets, bars and lone full stops dropped: "- 31 -" and "[31]"
// read as "31".
PageNumberWords page_number_words(std::string_view text) {
    PageNumberWords found;
    std::size_t start = 0;
    std::size_t length = 0;
    auto add = [&](std::string_view word) {
        if (found.count < found.words.size())
            found.words[found.count++] = word;
    };
    auto flush = [&] {
        if (length != 0 && text.substr(start, length) != ".")
            add(text.substr(start, length));
        length = 0;
    };
    for (std::size_t i = 0; i < text.size() && found.count < found.words.size(); ++i) {
        const char c = text[i];
        if (dash_at(text, i)) {
            flush();
            i += 2;
        } else if (is_ascii_letter(c) || is_ascii_digit(c) || c == '.' || (c & 0x80)) {
            if (length == 0)
                start = i;
            ++length;
        } else if (c == '/') {
            flush();
            add("/");
        } else {
            flush();
        }
    }
    flush();
    return found;
}

// Digits, or a roman numeral in lower case or, of two letters or more, in
// capitals: a lone capital "C" or "I" heads a group of an index.
bool is_number_word(std::string_view word) {
    if (word.ends_with('.'))
        word.remove_suffix(1);
    if (word.empty())
        return false;
    if (std::all_of(word.begin(), word.end(), is_ascii_digit))
        return word.size() <= 6;
    std::string lower;
    for (char c : word)
        lower += ascii_lower(c);
    return (lower == word || word.size() >= 2) && is_lower_roman_numeral(lower);
}

bool equals_lower(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (ascii_lower(word[i]) != lower[i])
            return false;
    }
    return true;
}

}  // namespace

std::uint64_t furniture_key(std::string_view text) {
    std::uint64_t hash = fnv_offset;
    auto add = [&hash](char c) {
        hash ^= std::uint8_t(c);
        hash *= fnv_prime;
    };
    bool pending_space = false;
    bool wrote = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_ascii_space(text[i])) {
            pending_space = wrote;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !is_ascii_space(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        if (pending_space)
            add(' ');
        pending_space = false;
        wrote = true;
        // A numeral in capitals is a word like any other: it is not read as
        // a number, only lowered.
        if (is_lower_roman_numeral(word)) {
            add('#');
        } else {
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (!is_ascii_digit(word[k])) {
                    add(ascii_lower(word[k]));
                    continue;
                }
                add('#');
                while (k + 1 < word.size() && is_ascii_digit(word[k + 1]))
                    ++k;
            }
        }
        i = end;
    }
    return hash;
}

EdgeNumbers edge_numbers(std::string_view text) {
    constexpr std::size_t max_digits = 9;
    auto alphanumeric = [](char c) { return is_ascii_letter(c) || is_ascii_digit(c) || (c & 0x80) != 0; };
    auto read = [](std::string_view digits) -> std::optional<std::uint32_t> {
        if (digits.empty() || digits.size() > max_digits)
            return std::nullopt;
        std::uint32_t value = 0;
        for (char c : digits)
            value = value * 10 + std::uint32_t(c - '0');
        return value;
    };
    EdgeNumbers numbers;
    std::size_t start = 0;
    while (start < text.size() && !alphanumeric(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && is_ascii_digit(text[end]))
        ++end;
    if (end == text.size() || !alphanumeric(text[end]))
        numbers.first = read(text.substr(start, end - start));
    end = text.size();
    while (end > 0 && !alphanumeric(text[end - 1]))
        --end;
    start = end;
    while (start > 0 && is_ascii_digit(text[start - 1]))
        --start;
    if (start == 0 || !alphanumeric(text[start - 1]))
        numbers.last = read(text.substr(start, end - start));
    return numbers;
}

bool is_page_number_text(std::string_view text) {
    const PageNumberWords found = page_number_words(text);
    if (found.count > max_page_number_words)
        return false;
    const std::span<const std::string_view> words(found.words.data(), found.count);
    std::size_t at = 0;
    if (at < words.size() && (equals_lower(words[at], "page") || equals_lower(words[at], "p.") ||
                              equals_lower(words[at], "p")))
        ++at;
    if (at >= words.size() || !is_number_word(words[at]))
        return false;
    ++at;
    if (at == words.size())
        return true;
    if (!equals_lower(words[at], "of") && words[at] != "/")
        return false;
    return at + 2 == words.size() && is_number_word(words[at + 1]);
}

std::vector<bool> find_furniture(std::span<const FurnitureLine> lines, std::uint64_t page_count) {
    return find_furniture_of(lines, page_count);
}

}  // namespace zarn::app
