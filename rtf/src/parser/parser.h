// The RTF parser: turns the token stream of the lexer into an RtfDocument,
// keeping the group state, the destinations, the code pages and the tables
// in progress. Faults of the input become warning texts of the document.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "rtf/src/document.h"

#include <cstdint>
#include <span>

namespace zarn::rtf {

// Parses a whole document. Every fault of the input (a malformed \bin,
// unclosed groups, unknown ignorable destinations, unsupported pictures,
// colour-table faults, ...) is a warning text of the result, at most 999 plus
// "further warnings suppressed"; groups nested deeper than 256 are skipped
// silently. Never fails as written; the error road is kept for the interface.
core::Result<RtfDocument> rtf_parse(std::span<const std::uint8_t> bytes);

// The reader's entry: parses the bytes and hands each warning text to `sink`
// as a custom-kind "RtfParse" warning, in order. The document keeps its
// warning list. Fails (Malformed) on input that does not begin with "{\rtf"
// (after white space and a UTF-8 byte-order mark), and on a document that
// ends with groups open before any paragraph, table, picture or story was
// read: a file cut short is not an empty document. Every error gains the
// context "parsing RTF document".
core::Result<RtfDocument> rtf_open(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink);

}  // namespace zarn::rtf
