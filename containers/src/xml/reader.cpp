/*
 * Turns validated UTF-8 bytes into a stream of XML events, one per call, without building a tree.
 * The bytes are checked once when a reader is made, and later steps rely on that. Each call looks
 * at the byte at m_position: text is decoded in place, and markup goes to a helper that moves the
 * position past it. Start tags open a namespace scope and end tags close it, so bindings, scope
 * starts and open elements must change in step. A self-closing tag leaves its end event pending
 * for the following call.
 */
#include "containers/src/xml/reader.h"

#include "containers/src/limits.h"
#include "containers/src/xml/entities.h"
#include "core/src/format.h"
#include "core/src/warning.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace zarn::containers {

namespace {

// The classes are separate bits, so one table lookup can answer several questions. A tab, for
// example, carries space_byte and value_space, 2 | 8 = 10.
constexpr std::uint8_t name_byte = 1;
constexpr std::uint8_t space_byte = 2;
// Bytes that matter inside an attribute value.
constexpr std::uint8_t value_amp = 4;
constexpr std::uint8_t value_space = 8;  // tab, line feed, carriage return: normalised
constexpr std::uint8_t value_lt = 16;

// Bytes from 0x80 up get no class, so a name ends at the first non-ASCII byte, while attribute
// values let such bytes through untouched.
constexpr std::array<std::uint8_t, 256> make_byte_classes() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= name_byte;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] |= name_byte;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= name_byte;
    for (char c : {'-', '.', ':', '_'})
        classes[std::uint8_t(c)] |= name_byte;
    for (char c : {' ', '\t', '\n', '\r'})
        classes[std::uint8_t(c)] |= space_byte;
    for (char c : {'\t', '\n', '\r'})
        classes[std::uint8_t(c)] |= value_space;
    classes[std::uint8_t('&')] |= value_amp;
    classes[std::uint8_t('<')] |= value_lt;
    return classes;
}
constexpr std::array<std::uint8_t, 256> byte_classes = make_byte_classes();

inline bool is_name(char c) {
    return byte_classes[std::uint8_t(c)] & name_byte;
}
inline bool is_space(char c) {
    return byte_classes[std::uint8_t(c)] & space_byte;
}

// The message argument for the first ill-formed sequence, or nothing. The
// length of a bad sequence is the number of bytes that could still begin a
// well-formed character, so a stray continuation byte counts one.
std::optional<std::string> find_invalid_utf8(std::string_view text) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = begin + text.size();
    const auto* p = begin;
    auto invalid = [&](std::size_t length) {
        return core::format("invalid utf-8 sequence of {} bytes from index {}", length, std::size_t(p - begin));
    };
    auto incomplete = [&] { return core::format("incomplete utf-8 byte sequence from index {}", std::size_t(p - begin)); };
    auto continuation = [](std::uint8_t b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        if (*p < 0x80) {
            // Markup is mostly ASCII: test eight bytes at a time.
            while (end - p >= 8) {
                std::uint64_t word;
                // The copy avoids an unaligned read through a cast pointer. The mask tests the top
                // bit of eight bytes at once, whatever the byte order.
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull)
                    break;
                p += 8;
            }
            // Steps up to the non-ASCII byte that stopped the loop above, or through a tail
            // shorter than eight bytes.
            while (p < end && *p < 0x80)
                ++p;
            continue;
        }
        std::uint8_t first = *p;
        // A first byte of 0x80 to 0xC1 is a continuation byte or would start an overlong form, and
        // one above 0xF4 would exceed U+10FFFF. Both get width 0.
        std::size_t width = first >= 0xC2 && first <= 0xDF ? 2 : first >= 0xE0 && first <= 0xEF ? 3
                          : first >= 0xF0 && first <= 0xF4                                     ? 4
                                                                                               : 0;
        if (width == 0)
            return invalid(1);
        if (end - p < 2)
            return incomplete();
        std::uint8_t second = p[1];
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (first == 0xE0)
            low = 0xA0;  // overlong
        else if (first == 0xED)
            high = 0x9F;  // surrogates
        else if (first == 0xF0)
            low = 0x90;  // overlong
        else if (first == 0xF4)
            high = 0x8F;  // beyond U+10FFFF
        // The bounds lie within 0x80 to 0xBF, so this also rejects a second byte that is no
        // continuation byte.
        if (second < low || second > high)
            return invalid(1);
        for (std::size_t k = 2; k < width; ++k) {
            if (std::size_t(end - p) <= k)
                return incomplete();
            // The k bytes before this one were a good beginning: E2 82 41 fails at k = 2 and is
            // reported as 2 bytes.
            if (!continuation(p[k]))
                return invalid(k);
        }
        p += width;
    }
    return std::nullopt;
}

// Splits a qualified name at its first ":".
std::pair<std::string_view, std::string_view> split_qualified(std::string_view qualified) {
    // Only the first colon splits, so "a:b:c" gives prefix "a" and name "b:c". Both parts view the
    // argument's bytes.
    std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return {std::string_view(), qualified};
    return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

std::string written_name(std::string_view prefix, std::string_view name) {
    if (prefix.empty())
        return std::string(name);
    return core::format("{}:{}", prefix, name);
}

// The whole UTF-8 character at `p` (the input is valid UTF-8).
std::string_view character_at(const char* p, const char* end) {
    // An error message that quoted a single byte of a longer character would itself be broken
    // UTF-8.
    std::uint8_t b = std::uint8_t(*p);
    std::size_t width = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::string_view(p, std::min<std::size_t>(width, std::size_t(end - p)));
}

// Replaces byte for byte, so the length and the offsets recorded for the value stay right.
void normalize_attribute_whitespace(char* p, char* end) {
    for (; p < end; ++p)
        if (byte_classes[std::uint8_t(*p)] & value_space)
            *p = ' ';
}

}  // namespace

// Checks the single run first, then the sum, so an oversized run is reported as such even when it
// would break the total too. The caller must store the returned sum for the next run.
ContainerResult<std::uint64_t> account_text_run(std::uint64_t total, std::uint64_t run_length, std::uint64_t offset) {
    if (run_length > limits::max_xml_text_node_bytes)
        return ContainerError::xml(
            core::format("text node size ({} bytes) exceeds limit of {}", run_length, limits::max_xml_text_node_bytes),
            offset);
    // The room left is compared before adding, because a wrapped sum would look small and pass the
    // limit. With total 5 below the maximum and a run of 10, the sum becomes the maximum.
    std::uint64_t sum = total > std::numeric_limits<std::uint64_t>::max() - run_length
                            ? std::numeric_limits<std::uint64_t>::max()
                            : total + run_length;
    if (sum > limits::max_xml_total_text_bytes)
        return ContainerError::xml(
            core::format("cumulative text bytes ({}) in this XML part exceed limit of {} (triggered at node of {} bytes)",
                         sum, limits::max_xml_total_text_bytes, run_length),
            offset);
    return sum;
}

bool is_xml_blank(std::string_view text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::uint8_t b = *p;
        if (b < 0x80) {
            // 0x09 to 0x0D covers tab, line feed, vertical tab, form feed and carriage return.
            if (b != ' ' && (b < 0x09 || b > 0x0D))
                return false;
            ++p;
            continue;
        }
        std::size_t left = std::size_t(end - p);
        // C2 85 is U+0085 and C2 A0 is U+00A0, the two blanks that take two bytes.
        if (b == 0xC2 && left >= 2 && (p[1] == 0x85 || p[1] == 0xA0)) {
            p += 2;
            continue;
        }
        // The blanks still to test take three bytes, so a shorter rest cannot be one. The check
        // also keeps p[2] in range.
        if (left < 3)
            return false;
        // Packs the three bytes in order, so U+2003, written E2 80 83, becomes 0xE28083 and falls
        // in the range below. Characters of two or four bytes start with other lead bytes and
        // match none of the constants.
        std::uint32_t c = std::uint32_t(b) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        bool blank = c == 0xE19A80                       // U+1680
                     || (c >= 0xE28080 && c <= 0xE2808A)  // U+2000 to U+200A
                     || c == 0xE280A8 || c == 0xE280A9    // U+2028, U+2029
                     || c == 0xE280AF || c == 0xE2819F    // U+202F, U+205F
                     || c == 0xE38080;                    // U+3000
        if (!blank)
            return false;
        p += 3;
    }
    return true;
}

std::optional<std::string_view> attr_value(std::span<const XmlAttribute> attributes, std::string_view name) {
    for (const XmlAttribute& attribute : attributes)
        if (attribute.name == name)
            return attribute.value;
    return std::nullopt;
}

std::optional<std::string_view> attr_value_ns(std::span<const XmlAttribute> attributes, std::string_view prefix,
                                              std::string_view name) {
    for (const XmlAttribute& attribute : attributes)
        if (attribute.prefix == prefix && attribute.name == name)
            return attribute.value;
    return std::nullopt;
}

ContainerResult<XmlReader> xml_reader_new(std::span<const std::uint8_t> bytes,
                                          std::shared_ptr<core::DiagnosticsSink> sink) {
    return xml_reader_new(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                          std::move(sink));
}

ContainerResult<XmlReader> xml_reader_new(std::string_view bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    // The mark goes before validation, so the index in a UTF-8 fault also counts from after it.
    if (bytes.size() > 2 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    // Checking the whole input here lets is_xml_blank and character_at take well-formed characters
    // for granted.
    if (auto fault = find_invalid_utf8(bytes))
        return ContainerError::xml(core::format("invalid UTF-8: {}", *fault));
    return XmlReader(bytes, std::move(sink));
}

ContainerResult<XmlEvent> next_event(XmlReader& reader) {
    return reader.next<XmlReader::BlankText::Keep>();
}

ContainerResult<XmlEvent> next_element(XmlReader& reader) {
    return reader.next<XmlReader::BlankText::Skip>();
}

// Opens scope 0 at index 0 with the xml binding inside it. pop_scope and resolve_prefix count on
// this entry being there.
XmlReader::XmlReader(std::string_view input, std::shared_ptr<core::DiagnosticsSink> sink)
    : m_input(input), m_sink(std::move(sink)) {
    m_bindings.push_back({"xml", xml_namespace_uri});
    m_scope_starts.push_back(0);
}

// Must run before the element's own declarations are added, because the recorded size marks where
// they begin.
void XmlReader::push_scope() {
    m_scope_starts.push_back(m_bindings.size());
}

void XmlReader::pop_scope() {
    // The root scope stays, so xml is always bound.
    if (m_scope_starts.size() <= 1)
        return;
    // Cuts off the bindings of the innermost scope. With starts {0, 1} and three bindings, two go
    // and only xml stays.
    m_bindings.resize(m_scope_starts.back());
    m_scope_starts.pop_back();
}

std::string_view XmlReader::resolve_prefix(std::string_view prefix) const {
    // Searching from the back lets an inner declaration hide an outer one with the same prefix.
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it)
        if (it->prefix == prefix)
            return it->uri;  // an empty URI undeclares: no namespace
    return {};
}

// The core of both public calls. It loops over markup that gives no event and returns at the first
// piece that does. Apart from text, which it handles itself, events come from the read_ helpers,
// which find their starting point in m_position.
template <XmlReader::BlankText blank>
ContainerResult<XmlEvent> XmlReader::next() {
    // Comes before the end-of-input test, so an input ending in "<a/>" still gives the end event
    // before Eof. The scope opened by that tag is closed only now.
    if (m_pending) {
        XmlEndElement end = *m_pending;
        m_pending.reset();
        pop_scope();
        return XmlEvent{end};
    }
    if (m_at_end)
        return XmlEvent{XmlEof{}};
    const char* data = m_input.data();
    std::size_t size = m_input.size();
    for (;;) {
        if (m_position >= size) {
            m_at_end = true;
            return XmlEvent{XmlEof{}};
        }
        const char* p = data + m_position;
        if (*p != '<') {
            std::size_t start = m_position;
            const void* lt = std::memchr(p, '<', size - start);
            std::size_t stop = lt ? std::size_t(static_cast<const char*>(lt) - data) : size;
            m_position = stop;
            // Charges the raw length, before decoding and before the blank test, so skipped blank
            // runs count towards the limits too.
            ZARN_TRY_ASSIGN(m_text_total, account_text_run(m_text_total, stop - start, start));
            std::string_view text = decode_entities(m_input.substr(start, stop - start), m_scratch);
            // The test sees decoded text, so a run written as "&#32;" is skipped like a plain
            // space.
            if (blank == BlankText::Skip && is_xml_blank(text))
                continue;
            return XmlEvent{XmlText{text}};
        }
        std::size_t left = size - m_position;
        if (left >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            // The search starts after the four opening bytes, so "<!-->" does not close itself
            // with its own dashes.
            std::size_t close = m_input.find("-->", m_position + 4);
            if (close == std::string_view::npos)
                return ContainerError::xml("unclosed comment", m_position);
            m_position = close + 3;
            continue;
        }
        // A lone "<" at the end has no p[1] to look at. read_start_tag reports it as an empty
        // element name.
        if (left == 1)
            return read_start_tag();
        if (p[1] == '?') {
            // The declaration's encoding is not consulted: the input is UTF-8.
            std::size_t close = m_input.find("?>", m_position + 2);
            if (close == std::string_view::npos)
                return ContainerError::xml("unclosed processing instruction", m_position);
            m_position = close + 2;
            continue;
        }
        if (left >= 9 && std::memcmp(p, "<!DOCTYPE", 9) == 0) {
            ZARN_TRY(skip_doctype(m_position));
            continue;
        }
        if (left >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0)
            return read_cdata();
        if (p[1] == '/')
            return read_end_tag();
        // Other "<!" markup also lands here and fails with "empty element name", as "!" is not a
        // name byte.
        return read_start_tag();
    }
}

ContainerResult<void> XmlReader::skip_doctype(std::size_t tag_start) {
    // Only brackets are counted: the declarations inside are never used, so
    // quotes and comments in them are not worth recognising.
    std::size_t brackets = 0;
    const char* p = m_input.data() + tag_start + 9;
    const char* end = m_input.data() + m_input.size();
    // A ">" ends the declaration only outside brackets. In "<!DOCTYPE a [<!ENTITY b 'c'>]>" the
    // first ">" is met at depth 1 and passed over, and the last one at depth 0 ends it.
    for (; p < end; ++p) {
        char c = *p;
        if (c == '[') {
            if (++brackets > limits::max_xml_doctype_brackets)
                return ContainerError::xml(core::format("DOCTYPE internal-subset bracket nesting exceeds limit of {}",
                                                        limits::max_xml_doctype_brackets),
                                           tag_start);
        } else if (c == ']') {
            // A stray "]" is ignored, since lowering an unsigned zero would wrap to a huge depth.
            if (brackets > 0)
                --brackets;
        } else if (c == '>' && brackets == 0) {
            m_position = std::size_t(p - m_input.data()) + 1;
            return {};
        }
    }
    return ContainerError::xml("unclosed DOCTYPE declaration", tag_start);
}

ContainerResult<XmlEvent> XmlReader::read_cdata() {
    std::size_t content = m_position + 9;
    std::size_t close = m_input.find("]]>", content);
    if (close == std::string_view::npos)
        return ContainerError::xml("unclosed CDATA section", m_position);
    m_position = close + 3;
    // References are not decoded here, so the event views the input directly and does not touch
    // the scratch buffer.
    return XmlEvent{XmlCData{m_input.substr(content, close - content)}};
}

ContainerResult<XmlEvent> XmlReader::read_end_tag() {
    std::size_t tag = m_position;
    const char* data = m_input.data();
    const char* end = data + m_input.size();
    const char* p = data + tag + 2;
    const char* name_start = p;
    while (p < end && is_name(*p))
        ++p;
    std::string_view qualified(name_start, std::size_t(p - name_start));
    // Space is accepted after the name but not before it: "</a >" passes, while "</ a>" stops at
    // the "a" and fails.
    while (p < end && is_space(*p))
        ++p;
    if (p == end || *p != '>')
        return ContainerError::xml(core::format("expected '>' in end tag </{}>", qualified), tag);
    m_position = std::size_t(p - data) + 1;

    auto [prefix, name] = split_qualified(qualified);
    // A mismatch is tolerated: writers that misname an end tag still close
    // the innermost element, and the text inside stays usable.
    if (!m_elements.empty()) {
        // Copied, because pop_back on the next line ends the stored element.
        QualifiedName open = m_elements.back();
        m_elements.pop_back();
        // Compares prefix and local name as written, not the URIs they resolve to.
        if ((open.prefix != prefix || open.name != name) && m_sink) {
            core::Warning warning = core::new_warning(
                "XmlTagMismatch", core::format("expected </{}>, got </{}>", written_name(open.prefix, open.name),
                                               written_name(prefix, name)));
            warning.offset = tag;
            m_sink->warning(std::move(warning));
        }
    }
    // Must come before pop_scope, as the prefix may be declared on the very element being closed.
    std::string_view uri = resolve_prefix(prefix);
    pop_scope();
    // Carries the name from the end tag, even when it differs from that of the element it closed.
    return XmlEvent{XmlEndElement{name, prefix, uri}};
}

// Works in two phases. The first scans the tag and sorts its attributes into declarations and
// ordinary ones. finish_start_tag then resolves prefixes, which has to wait until the whole tag is
// read.
ContainerResult<XmlEvent> XmlReader::read_start_tag() {
    std::size_t tag = m_position;
    const char* data = m_input.data();
    const char* end = data + m_input.size();
    const char* p = data + tag + 1;
    const char* name_start = p;
    while (p < end && is_name(*p))
        ++p;
    if (p == name_start)
        return ContainerError::xml("empty element name", tag);
    std::string_view qualified(name_start, std::size_t(p - name_start));
    auto [element_prefix, element_name] = split_qualified(qualified);

    // Ends the life of views into the scratch buffer handed out by the previous event. The three
    // buffers keep their capacity for reuse.
    m_scratch.clear();
    m_raw_attributes.clear();
    m_declarations.clear();
    auto fail_in_tag = [&](std::string message, std::size_t offset) {
        return ContainerError::xml(std::move(message), offset).with_context(core::format("parsing <{}>", qualified));
    };

    bool self_closing = false;
    std::size_t count = 0;
    for (;;) {
        while (p < end && is_space(*p))
            ++p;
        if (p == end)
            return fail_in_tag("unclosed start tag", tag);
        if (*p == '/') {
            if (end - p < 2 || p[1] != '>')
                return ContainerError::xml("expected '>' after '/' in tag", std::size_t(p - data));
            p += 2;
            self_closing = true;
            break;
        }
        if (*p == '>') {
            ++p;
            break;
        }
        // Tested before another attribute is read, so exactly the limit is accepted and one more
        // fails. Namespace declarations count too.
        if (count == limits::max_xml_attributes)
            return ContainerError::xml(
                core::format("element <{}> exceeds attribute limit of {}", qualified, limits::max_xml_attributes), tag);

        const char* attribute_start = p;
        while (p < end && is_name(*p))
            ++p;
        if (p == attribute_start)
            return fail_in_tag("expected attribute name", std::size_t(p - data));
        std::string_view attribute_name(attribute_start, std::size_t(p - attribute_start));
        while (p < end && is_space(*p))
            ++p;
        if (p == end)
            return fail_in_tag("expected attribute value", m_input.size());
        if (*p != '=')
            return fail_in_tag(core::format("expected '=' after attribute name '{}'", attribute_name),
                               std::size_t(p - data));
        ++p;
        while (p < end && is_space(*p))
            ++p;
        if (p == end)
            return fail_in_tag("expected attribute value", m_input.size());
        char quote = *p;
        if (quote != '"' && quote != '\'')
            return fail_in_tag(core::format("expected '\"' or '\\'', got '{}'", character_at(p, end)),
                               std::size_t(p - data));
        ++p;

        // One pass finds the closing quote and notes what the value needs.
        const char* value_start = p;
        std::uint8_t seen = 0;
        while (p < end && *p != quote) {
            std::uint8_t klass = byte_classes[std::uint8_t(*p)];
            // Stops at "<" without consuming it, so the error below can give its exact offset.
            if (klass & value_lt)
                break;
            seen |= klass;
            ++p;
        }
        if (p == end)
            return fail_in_tag("unclosed attribute value", std::size_t(value_start - data));
        if (*p == '<')
            return fail_in_tag(core::format("illegal '<' in attribute value for '{}'", attribute_name),
                               std::size_t(p - data));
        std::string_view raw(value_start, std::size_t(p - value_start));
        ++p;

        RawAttribute attribute{{}, raw, 0, false};
        // A value without references or whitespace to normalise stays a view of the input and
        // costs no copy.
        if (seen & (value_amp | value_space)) {
            // Must be taken before the append below, as it marks where this value starts among
            // those of the same tag.
            attribute.scratch_offset = m_scratch.size();
            attribute.in_scratch = true;
            // decode_entities would clear the buffer and destroy the earlier values of this tag,
            // so the appending form is used.
            if (seen & value_amp)
                append_decoded_entities(raw, m_scratch);
            else
                m_scratch.append(raw);
            normalize_attribute_whitespace(m_scratch.data() + attribute.scratch_offset,
                                           m_scratch.data() + m_scratch.size());
            // Holds only a length, with no pointer, because a later append may move the buffer.
            // For a="x&amp;y" b="p&lt;q" the values get offsets 0 and 3, each with length 3.
            // stored_value turns such a pair into a real view.
            attribute.value = std::string_view(nullptr, m_scratch.size() - attribute.scratch_offset);
        }
        ++count;

        // Declarations are kept apart and never appear in the event. The default namespace is
        // recorded under the empty prefix, and "xmlns:p" under "p".
        if (attribute_name == "xmlns") {
            m_declarations.push_back({std::string_view(), attribute});
        } else if (attribute_name.substr(0, 6) == "xmlns:") {
            m_declarations.push_back({attribute_name.substr(6), attribute});
        } else {
            auto [prefix, name] = split_qualified(attribute_name);
            attribute.qname = {prefix, name};
            m_raw_attributes.push_back(attribute);
        }
    }
    m_position = std::size_t(p - data);
    return finish_start_tag({element_prefix, element_name}, self_closing, tag);
}

// The view it gives for a scratch value holds only while m_scratch is unchanged, so it must be
// called after the last append of the tag.
std::string_view XmlReader::stored_value(const RawAttribute& attribute) const {
    if (!attribute.in_scratch)
        return attribute.value;
    return std::string_view(m_scratch).substr(attribute.scratch_offset, attribute.value.size());
}

ContainerResult<XmlEvent> XmlReader::finish_start_tag(QualifiedName element, bool self_closing, std::size_t tag) {
    // Runs before push_scope, so a refused element leaves no scope behind. A self-closing element
    // is not held to the limit, as it never joins m_elements.
    if (!self_closing && m_elements.size() >= limits::max_xml_depth)
        return ContainerError::xml(
            core::format("element nesting depth exceeds limit of {}", limits::max_xml_depth), tag);
    push_scope();
    // The declarations are bound before a prefix is resolved, because in <p:a xmlns:p="u"> the
    // element uses a prefix declared later in the same tag.
    for (const Declaration& declaration : m_declarations) {
        std::string_view uri = declaration.value.value;
        // The scratch buffer is reused by the next tag; a decoded URI must
        // outlive it, as every later event of the scope may carry it.
        if (declaration.value.in_scratch)
            uri = m_decoded_uris.emplace_back(stored_value(declaration.value));
        m_bindings.push_back({declaration.prefix, uri});
    }
    std::string_view element_uri = resolve_prefix(element.prefix);
    m_attributes.clear();
    for (const RawAttribute& raw : m_raw_attributes) {
        // The default namespace does not apply to unprefixed attributes, so they must not go
        // through resolve_prefix, which would return it.
        std::string_view uri = raw.qname.prefix.empty() ? std::string_view() : resolve_prefix(raw.qname.prefix);
        m_attributes.push_back({raw.qname.name, raw.qname.prefix, stored_value(raw), uri});
    }
    // Either way the scope pushed above stays open: next() closes it for a pending end,
    // read_end_tag for an element put on the stack.
    if (self_closing)
        m_pending = XmlEndElement{element.name, element.prefix, element_uri};
    else
        m_elements.push_back(element);
    return XmlEvent{XmlStartElement{element.name, element.prefix, element_uri, m_attributes}};
}

}  // namespace zarn::containers
