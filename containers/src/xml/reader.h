// XmlReader: a non-validating, namespace-aware pull reader over one XML part
// held in memory. It hands out one event at a time, never builds a tree,
// skips comments, processing instructions and the document type declaration,
// and caps every quantity hostile input could inflate: one text run, the
// text of the whole part, attributes per element, element nesting and the
// bracket nesting of a DOCTYPE.
//
// Lifetimes: names, prefixes, CDATA and text or values without references
// view the caller's bytes, which must outlive the reader. Decoded text and
// values view a scratch buffer of the reader and the attribute list views
// its attribute vector: both stay valid only until the next call of
// next_event or next_element. Namespace URIs stay valid while the reader
// and the caller's bytes live.
#pragma once

#include "containers/src/error.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::containers {

// The namespace name the prefix xml is always bound to.
inline constexpr std::string_view xml_namespace_uri = "http://www.w3.org/XML/1998/namespace";

struct XmlAttribute {
    std::string_view name;    // local part, after the first ":"
    std::string_view prefix;  // before the first ":"; empty when none
    std::string_view value;   // decoded; tab, line feed and carriage return became spaces
    // The URI bound to the prefix; empty for an unprefixed attribute, an
    // unbound prefix or a prefix bound to the empty URI.
    std::string_view namespace_uri;
};

struct XmlStartElement {
    std::string_view name;
    std::string_view prefix;
    // The URI bound to the prefix (the default namespace when there is no
    // prefix); empty when unbound or bound to the empty URI.
    std::string_view namespace_uri;
    std::span<const XmlAttribute> attributes;  // document order, declarations excluded
};

// An end tag, or the end of a self-closing tag; the same name fields.
struct XmlEndElement {
    std::string_view name;
    std::string_view prefix;
    std::string_view namespace_uri;
};

// Character data between markup, references decoded, line ends as written.
struct XmlText {
    std::string_view text;
};

// The raw content of a CDATA section.
struct XmlCData {
    std::string_view text;
};

struct XmlEof {};

struct XmlEvent {
    std::variant<XmlStartElement, XmlEndElement, XmlText, XmlCData, XmlEof> value;
};

class XmlReader;

// A reader over `bytes`, which it borrows. A leading UTF-8 byte-order mark is
// dropped and every offset counts from after it. Fails with an Xml error
// without offset, "invalid UTF-8: ...", when the rest is not UTF-8. `sink`
// receives XmlTagMismatch warnings; without one they are dropped.
ContainerResult<XmlReader> xml_reader_new(std::span<const std::uint8_t> bytes,
                                          std::shared_ptr<core::DiagnosticsSink> sink = nullptr);
ContainerResult<XmlReader> xml_reader_new(std::string_view bytes,
                                          std::shared_ptr<core::DiagnosticsSink> sink = nullptr);

// The next event. Fails with an Xml error carrying the byte offset on
// malformed markup or a broken limit; every caller stops there, and a call
// after a failure returns an unspecified event or error. A mismatched end
// tag is only a warning: the innermost open element counts as closed. The
// end of the input gives Eof from then on, even with elements still open.
ContainerResult<XmlEvent> next_event(XmlReader& reader);

// next_event, skipping Text events that are empty or only Unicode White_Space
// after decoding. CDATA, however blank, is returned.
ContainerResult<XmlEvent> next_element(XmlReader& reader);

// The value of the first attribute with local name `name`, whatever its
// prefix or namespace.
std::optional<std::string_view> attr_value(std::span<const XmlAttribute> attributes, std::string_view name);

// The value of the first attribute whose prefix as written and local name
// both equal the arguments. The prefix is compared as text, never resolved.
std::optional<std::string_view> attr_value_ns(std::span<const XmlAttribute> attributes, std::string_view prefix,
                                              std::string_view name);

// True when `text` is empty or only Unicode White_Space characters. `text`
// must be valid UTF-8.
bool is_xml_blank(std::string_view text);

// The running text total after a run of `run_length` bytes starting at
// `offset`, or the text-limit error for that run. The total saturates.
ContainerResult<std::uint64_t> account_text_run(std::uint64_t total, std::uint64_t run_length, std::uint64_t offset);

class XmlReader {
public:
    XmlReader(XmlReader&&) = default;
    XmlReader& operator=(XmlReader&&) = default;

    // Byte index of the next unread byte, from after the byte-order mark.
    std::uint64_t position() const { return m_position; }
    // Open elements; a self-closing element never counts.
    std::size_t depth() const { return m_elements.size(); }

private:
    friend ContainerResult<XmlReader> xml_reader_new(std::string_view, std::shared_ptr<core::DiagnosticsSink>);
    friend ContainerResult<XmlEvent> next_event(XmlReader&);
    friend ContainerResult<XmlEvent> next_element(XmlReader&);

    struct QualifiedName {
        std::string_view prefix;
        std::string_view name;
    };
    struct Binding {
        std::string_view prefix;  // empty for the default namespace; views the input
        std::string_view uri;     // views the input or m_decoded_uris
    };
    // An attribute before namespace resolution. A value that needed decoding
    // or normalising lives in m_scratch at `scratch_offset`, because more
    // appends may still move that buffer while the tag is read.
    struct RawAttribute {
        QualifiedName qname;
        std::string_view value;
        std::size_t scratch_offset;
        bool in_scratch;
    };
    struct Declaration {
        std::string_view prefix;
        RawAttribute value;
    };

    XmlReader(std::string_view input, std::shared_ptr<core::DiagnosticsSink> sink);

    // Whether blank text runs give an event (next_event) or are passed over
    // inside the reader (next_element), so skipping them costs no event copy.
    enum class BlankText : std::uint8_t { Keep, Skip };
    template <BlankText blank>
    ContainerResult<XmlEvent> next();
    ContainerResult<XmlEvent> read_cdata();
    ContainerResult<XmlEvent> read_end_tag();
    ContainerResult<XmlEvent> read_start_tag();
    ContainerResult<XmlEvent> finish_start_tag(QualifiedName element, bool self_closing, std::size_t tag_start);
    std::string_view stored_value(const RawAttribute& attribute) const;
    ContainerResult<void> skip_doctype(std::size_t tag_start);
    std::string_view resolve_prefix(std::string_view prefix) const;
    void push_scope();
    void pop_scope();

    std::string_view m_input;  // the caller's bytes after the byte-order mark
    std::size_t m_position = 0;
    bool m_at_end = false;
    std::uint64_t m_text_total = 0;
    std::vector<QualifiedName> m_elements;
    // The scopes as one list of bindings, innermost last, and the index where
    // each scope starts; scope 0 is the root scope that binds xml.
    std::vector<Binding> m_bindings;
    std::vector<std::size_t> m_scope_starts;
    std::optional<XmlEndElement> m_pending;
    std::shared_ptr<core::DiagnosticsSink> m_sink;

    // Reused for every tag and text run, so reading allocates only while the
    // largest tag so far grows.
    std::string m_scratch;
    std::vector<RawAttribute> m_raw_attributes;
    std::vector<Declaration> m_declarations;
    std::vector<XmlAttribute> m_attributes;
    // Decoded namespace URIs, kept for the reader's life; a deque never moves
    // its strings, so views into them stay valid.
    std::deque<std::string> m_decoded_uris;
};

}  // namespace zarn::containers
