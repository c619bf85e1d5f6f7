#include "pdf/src/parse/object_parser.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/hex.h"
#include "core/src/values.h"
#include "pdf/src/limits.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

using core::Overloaded;

// Dictionaries longer than this get a key index while they are parsed, so a
// hostile dictionary of a million keys costs linear time, not quadratic.
constexpr std::size_t indexed_dictionary_size = 32;

// The members of the collections being read on this thread, innermost last.
// Each collection gathers its members at the end of these and moves them out
// when it closes, so that its own vector is allocated once, at its size. They
// outlive the parser: each object of an object stream has a parser of its
// own, and growing them again for each would cost what they save.
thread_local std::vector<PdfDictionaryEntry> scratch_entries;
thread_local std::vector<PdfObject> scratch_items;

// Past this many members, the scratch vectors are given back when the
// outermost collection closes, so that one huge object does not hold its
// room for the rest of the run.
constexpr std::size_t kept_scratch_members = 1024;

// The members one collection has gathered at the end of a scratch vector;
// whatever is left of them goes on every way out.
template <class T>
class ScratchTail {
public:
    explicit ScratchTail(std::vector<T>& scratch) : m_scratch(scratch), m_base(scratch.size()) {}
    ~ScratchTail() {
        m_scratch.erase(m_scratch.begin() + std::ptrdiff_t(m_base), m_scratch.end());
        if (m_base == 0 && m_scratch.capacity() > kept_scratch_members)
            std::vector<T>().swap(m_scratch);
    }
    ScratchTail(const ScratchTail&) = delete;
    ScratchTail& operator=(const ScratchTail&) = delete;

    std::size_t size() const { return m_scratch.size() - m_base; }
    T& operator[](std::size_t i) { return m_scratch[m_base + i]; }
    // Braces, not parentheses: a dictionary entry is an aggregate, and not
    // every compiler builds aggregates from parentheses yet.
    template <class... Parts>
    void emplace(Parts&&... parts) {
        m_scratch.push_back(T{std::forward<Parts>(parts)...});
    }

    // The entry of this dictionary under `key`; null when there is none.
    T* find(std::string_view key)
        requires std::is_same_v<T, PdfDictionaryEntry>
    {
        for (std::size_t i = m_base; i < m_scratch.size(); ++i) {
            if (m_scratch[i].key.size() == key.size() && std::string_view(m_scratch[i].key) == key)
                return &m_scratch[i];
        }
        return nullptr;
    }

    // The members, moved into a vector of their own count.
    std::vector<T> take() {
        return std::vector<T>(std::make_move_iterator(m_scratch.begin() + std::ptrdiff_t(m_base)),
                              std::make_move_iterator(m_scratch.end()));
    }

private:
    std::vector<T>& m_scratch;
    std::size_t m_base;
};

}  // namespace

void PdfObjectParser::reread(std::uint64_t start) {
    set_position(start);
    (void)read();
}

std::string decode_name(std::string_view raw) {
    if (raw.find('#') == std::string_view::npos)
        return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '#' && raw.size() - i > 2) {
            int high = core::hex_digit_value(raw[i + 1]);
            int low = core::hex_digit_value(raw[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high << 4 | low);
                i += 2;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

std::string decode_literal_string(std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos)
        return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        char c = *p++;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (p == end) {
            out += '\\';
            break;
        }
        char e = *p++;
        switch (e) {
        case '\n':
            break;
        case '\r':
            if (p < end && *p == '\n')
                ++p;
            break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        default:
            if (e >= '0' && e <= '7') {
                unsigned value = unsigned(e - '0');
                for (int more = 0; more < 2 && p < end && *p >= '0' && *p <= '7'; ++more)
                    value = value * 8 + unsigned(*p++ - '0');
                out += char(value & 0xFF);  // "\777" wraps to FF
            } else {
                // "(", ")", a backslash, or any other byte: the byte itself.
                out += e;
            }
            break;
        }
    }
    return out;
}

std::string decode_hex_string(std::string_view raw) {
    std::string out;
    out.reserve(raw.size() / 2 + 1);
    int high = -1;
    for (char c : raw) {
        int digit = core::hex_digit_value(c);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out += char(high << 4 | digit);
            high = -1;
        }
    }
    if (high >= 0)
        out += char(high << 4);
    return out;
}

PdfObjectParser::PdfObjectParser(std::span<const std::uint8_t> input, std::shared_ptr<PdfDiagnosticsSink> sink)
    : m_lexer(input, std::move(sink)) {}

PdfObjectParser::PdfObjectParser(std::string_view input, std::shared_ptr<PdfDiagnosticsSink> sink)
    : m_lexer(input, std::move(sink)) {}

PdfObjectParser new_object_parser(std::span<const std::uint8_t> input) {
    return PdfObjectParser(input, null_pdf_diagnostics());
}

void PdfObjectParser::warn(std::uint64_t offset, PdfWarningKind kind, std::string message) {
    if (const auto& sink = m_lexer.sink())
        sink->warning(pdf_warning_at(offset, kind, std::move(message)));
}

Token PdfObjectParser::read() {
    std::uint64_t start = m_lexer.position();
    for (const auto& cached : m_cache) {
        if (cached.start == start) {
            m_lexer.set_position(cached.end);
            return cached.token;
        }
    }
    std::uint64_t warnings = m_lexer.warning_count();
    Token token = m_lexer.next_token();
    if (m_lexer.warning_count() == warnings) {
        m_cache[m_cache_next] = CachedToken{start, m_lexer.position(), token};
        m_cache_next = (m_cache_next + 1) % m_cache.size();
    }
    return token;
}

Token PdfObjectParser::peek() {
    std::uint64_t start = m_lexer.position();
    Token token = read();
    m_lexer.set_position(start);
    return token;
}

core::Result<PdfObject, PdfError> PdfObjectParser::parse_object() {
    const std::uint64_t start = position();
    const Token token = read();
    return parse_object_from(start, token);
}

Token PdfObjectParser::read_member_token(bool& warned) {
    const std::uint64_t warnings = m_lexer.warning_count();
    Token token = read();
    // A token that warned was not cached, so reading it again lexes it again.
    warned = m_lexer.warning_count() != warnings;
    return token;
}

core::Result<PdfObject, PdfError> PdfObjectParser::parse_object_from(std::uint64_t start, const Token& token) {
    using Parsed = core::Result<PdfObject, PdfError>;
    auto unexpected = [&](const Token& t) -> Parsed {
        return PdfError::parse(start, "object", describe_token(t));
    };
    return std::visit(
        Overloaded{
            [&](const token::Integer& n) -> Parsed {
                std::uint64_t after = position();
                Token generation = read();
                if (const auto* g = std::get_if<token::Integer>(&generation.value)) {
                    if (read().is<token::R>()) {
                        if (n.value >= 0 && n.value <= 4'294'967'295 && g->value >= 0 && g->value <= 65'535)
                            return PdfObject(ObjRef{std::uint32_t(n.value), std::uint16_t(g->value)});
                        warn(start, PdfWarningKind::UnexpectedToken,
                             core::format("reference {} {} R has out-of-range values, treating as null", n.value,
                                          g->value));
                        return PdfObject(PdfNull{});
                    }
                }
                set_position(after);
                return PdfObject(PdfInteger{n.value});
            },
            [&](const token::Real& r) -> Parsed { return PdfObject(PdfReal{r.value}); },
            [&](const token::True&) -> Parsed { return PdfObject(PdfBoolean{true}); },
            [&](const token::False&) -> Parsed { return PdfObject(PdfBoolean{false}); },
            [&](const token::Null&) -> Parsed { return PdfObject(PdfNull{}); },
            [&](const token::Name& n) -> Parsed { return PdfObject(PdfName{decode_name(n.bytes)}); },
            [&](const token::LiteralString& s) -> Parsed {
                return PdfObject(PdfString{decode_literal_string(s.bytes)});
            },
            [&](const token::HexString& s) -> Parsed { return PdfObject(PdfString{decode_hex_string(s.bytes)}); },
            [&](const token::ArrayStart&) -> Parsed { return parse_array(); },
            [&](const token::DictStart&) -> Parsed { return parse_nested_dictionary(); },
            [&](const token::Keyword& k) -> Parsed {
                warn(start, PdfWarningKind::UnknownKeyword,
                     core::format("unknown keyword '{}' in object context", k.bytes));
                return PdfError::parse(start, "object", core::format("unexpected keyword: {}", k.bytes));
            },
            [&](const token::Eof&) -> Parsed { return PdfError::parse(start, "object", "end of input"); },
            [&](const token::Error& e) -> Parsed {
                std::string text = lex_error_text(e.error);
                warn(start, PdfWarningKind::MalformedToken,
                     core::format("lexer error while parsing object: {}", text));
                return PdfError::parse(start, "object", "lexer error: " + text);
            },
            // Structure keywords and closing brackets cannot start an object.
            [&](const token::Obj&) -> Parsed { return unexpected(token); },
            [&](const token::EndObj&) -> Parsed { return unexpected(token); },
            [&](const token::Stream&) -> Parsed { return unexpected(token); },
            [&](const token::EndStream&) -> Parsed { return unexpected(token); },
            [&](const token::R&) -> Parsed { return unexpected(token); },
            [&](const token::XRef&) -> Parsed { return unexpected(token); },
            [&](const token::Trailer&) -> Parsed { return unexpected(token); },
            [&](const token::StartXRef&) -> Parsed { return unexpected(token); },
            [&](const token::ArrayEnd&) -> Parsed { return unexpected(token); },
            [&](const token::DictEnd&) -> Parsed { return unexpected(token); },
        },
        token.value);
}

PdfObject PdfObjectParser::drop_too_deep(std::uint64_t start) {
    // Counting brackets rather than recursing: the rest of the object is
    // kept, and a hostile opening run costs one pass and no stack.
    std::uint64_t open = 1;
    while (open > 0) {
        Token token = read();
        if (token.is<token::ArrayStart>() || token.is<token::DictStart>())
            ++open;
        else if (token.is<token::ArrayEnd>() || token.is<token::DictEnd>())
            --open;
        else if (token.is<token::Eof>())
            break;
    }
    warn(start, PdfWarningKind::ResourceLimit,
         core::format("nesting deeper than {} levels, dropping the nested value", limits::max_object_depth));
    return PdfObject(PdfNull{});
}

core::Result<PdfObject, PdfError> PdfObjectParser::parse_array() {
    if (m_depth + 1 > limits::max_object_depth)
        return drop_too_deep(position());
    ++m_depth;
    auto result = parse_array_members();
    --m_depth;
    if (!result.ok())
        return std::move(result).error().with_context("parsing array");
    return result;
}

core::Result<PdfObject, PdfError> PdfObjectParser::parse_array_members() {
    ScratchTail<PdfObject> items(scratch_items);
    for (;;) {
        const std::uint64_t member_start = position();
        bool warned = false;
        const Token next = read_member_token(warned);
        if (next.is<token::Error>()) {
            // Already reported by the lexer; drop it and go on.
            if (warned)
                reread(member_start);
            continue;
        }
        if (next.is<token::ArrayEnd>()) {
            PdfArray array;
            array.items = items.take();
            return PdfObject(std::move(array));
        }
        if (next.is<token::Eof>()) {
            set_position(member_start);
            warn(member_start, PdfWarningKind::UnterminatedCollection, "unterminated array, returning partial result");
            PdfArray array;
            array.items = items.take();
            return PdfObject(std::move(array));
        }
        if (items.size() >= m_collection_limit) {
            set_position(member_start);
            return PdfError::resource_limit({CollectionSize{m_collection_limit}});
        }
        core::Result<PdfObject, PdfError> member = [&] {
            if (!warned)
                return parse_object_from(member_start, next);
            set_position(member_start);
            return parse_object();
        }();
        if (!member.ok())
            return std::move(member).error().with_context("parsing array element");
        items.emplace(std::move(member).value());
    }
}

core::Result<PdfObject, PdfError> PdfObjectParser::parse_nested_dictionary() {
    if (m_depth + 1 > limits::max_object_depth)
        return drop_too_deep(position());
    ++m_depth;
    auto result = parse_dictionary();
    --m_depth;
    if (!result.ok())
        return std::move(result).error().with_context("parsing dictionary");
    return result;
}

core::Result<PdfObject, PdfError> PdfObjectParser::parse_dictionary() {
    ScratchTail<PdfDictionaryEntry> entries(scratch_entries);
    std::unordered_map<std::string, std::size_t> index;  // key -> entry, once the dictionary is long
    for (;;) {
        const std::uint64_t entry_start = position();
        bool warned = false;
        Token next = read_member_token(warned);
        if (next.is<token::Error>()) {
            if (warned)
                reread(entry_start);
            continue;
        }
        if (next.is<token::DictEnd>())
            break;
        if (next.is<token::Eof>()) {
            set_position(entry_start);
            warn(entry_start, PdfWarningKind::UnterminatedCollection,
                 "unterminated dictionary, returning partial result");
            break;
        }
        if (entries.size() >= m_collection_limit) {
            set_position(entry_start);
            return PdfError::resource_limit({CollectionSize{m_collection_limit}});
        }
        if (warned) {
            set_position(entry_start);
            next = read();
        }
        const auto* key_name = std::get_if<token::Name>(&next.value);
        if (!key_name) {
            warn(entry_start, PdfWarningKind::UnexpectedToken,
                 core::format("expected name key in dictionary, got {}, skipping", describe_token(next)));
            continue;
        }
        std::string key = decode_name(key_name->bytes);
        auto value = parse_object();
        if (!value.ok())
            return std::move(value).error().with_context("parsing dictionary value");

        // Same rule as PdfDictionary::insert, without its linear scan once
        // the dictionary is long.
        if (entries.size() < indexed_dictionary_size) {
            if (PdfDictionaryEntry* existing = entries.find(key)) {
                existing->value = std::move(value).value();
                continue;
            }
            entries.emplace(std::move(key), std::move(value).value());
            continue;
        }
        if (index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                index.emplace(entries[i].key, i);
        }
        auto [found, inserted] = index.emplace(key, entries.size());
        if (!inserted) {
            entries[found->second].value = std::move(value).value();
            continue;
        }
        entries.emplace(std::move(key), std::move(value).value());
    }

    PdfDictionary dict;
    dict.entries = entries.take();
    if (!peek().is<token::Stream>())
        return PdfObject(std::move(dict));
    (void)read();
    return PdfObject(settle_stream(std::move(dict)));
}

PdfStream PdfObjectParser::settle_stream(PdfDictionary dict) {
    std::string_view input = m_lexer.input();
    std::uint64_t size = input.size();
    // The data starts after one end-of-line marker; writers that put none
    // there get their first byte kept.
    std::uint64_t data = position();
    if (data < size && input[data] == '\r') {
        ++data;
        if (data < size && input[data] == '\n')
            ++data;
    } else if (data < size && input[data] == '\n') {
        ++data;
    }

    auto scan = [&]() {
        m_lexer.set_position(data);
        return m_lexer.find_endstream();
    };
    // A stream whose "endstream" is missing ends where its object does: at
    // "endobj" or, when no "endstream" follows at all, the next "N G obj";
    // less the end-of-line marker before it. Nothing when neither comes
    // before `limit` (a length from `data`).
    auto object_end = [&](std::uint64_t limit, bool endstream_follows) -> std::optional<std::uint64_t> {
        m_lexer.set_position(data);
        auto boundary = m_lexer.find_object_boundary(endstream_follows);
        if (!boundary || *boundary >= limit)
            return std::nullopt;
        std::uint64_t end = *boundary;
        if (end >= 1 && input[data + end - 1] == '\n')
            --end;
        if (end >= 1 && input[data + end - 1] == '\r')
            --end;
        return end;
    };
    auto warn_object_end = [&](std::string_view length_text, std::uint64_t end) {
        warn(data, PdfWarningKind::StreamLengthMismatch,
             core::format("stream /Length is {} and endstream missing, data ends at the end of its object (length {})",
                          length_text, end));
    };

    std::uint64_t length = 0;
    const PdfObject* declared = dict.find("Length");
    const auto* declared_integer = declared ? std::get_if<PdfInteger>(&declared->value) : nullptr;
    if (declared_integer && declared_integer->value >= 0) {
        auto stated = std::uint64_t(declared_integer->value);
        bool confirmed = false;
        // `stated` may be anything up to 2^63; compare with what is left
        // rather than add, which could overflow.
        if (stated <= size - data) {
            std::uint64_t e = data + stated;
            if (e < size && input[e] == '\r')
                ++e;
            if (e < size && input[e] == '\n')
                ++e;
            confirmed = size - e >= 9 && input.substr(e, 9) == "endstream";
        }
        if (confirmed) {
            length = stated;
        } else if (auto found = scan()) {
            // The "endstream" found may be a later object's.
            if (auto end = object_end(*found, true)) {
                warn_object_end(std::to_string(stated), *end);
                length = *end;
            } else {
                warn(data, PdfWarningKind::StreamLengthMismatch,
                     core::format("stream /Length {} is incorrect, actual length is {} (found endstream by scanning)",
                                  stated, *found));
                length = *found;
            }
        } else if (auto end = object_end(std::min(stated, size - data), false)) {
            warn_object_end(std::to_string(stated), *end);
            length = *end;
        } else {
            // No end to go by: trust the stated length, even past the end;
            // readers of the data bound-check it.
            length = stated;
        }
    } else {
        // An indirect /Length cannot be resolved here: the parser has no
        // access to other objects.
        std::string_view description = declared ? "indirect reference (cannot resolve at parse time)" : "missing";
        if (auto found = scan()) {
            if (auto end = object_end(*found, true)) {
                warn_object_end(description, *end);
                length = *end;
            } else {
                warn(data, PdfWarningKind::StreamLengthMismatch,
                     core::format("stream /Length is {}, determined length {} by scanning for endstream", description,
                                  *found));
                length = *found;
            }
        } else if (auto end = object_end(size - data, false)) {
            warn_object_end(description, *end);
            length = *end;
        } else {
            // A file cut inside the stream: what is there is its data.
            length = size - data;
            warn(data, PdfWarningKind::StreamLengthMismatch,
                 core::format("stream /Length is {} and endstream not found, reading to the end of the input "
                              "(length {})",
                              description, length));
        }
    }

    // The position is clamped to the end of the input even when the length
    // runs past it.
    set_position(core::saturating_add(data, length));
    if (peek().is<token::EndStream>())
        (void)read();
    return PdfStream{std::move(dict), data, length};
}

}  // namespace zarn::pdf
