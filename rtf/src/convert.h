// Conversion of an RtfDocument into the shared Document: paragraphs of
// styled runs (with their layout and links), tables and pictures, in the
// order the body placed them.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"
#include "rtf/src/document.h"

namespace zarn::rtf {

// Consumes the parsed document. Each paragraph with visible runs becomes a
// paragraph block whose runs go through push_styled_run (every run carries
// its font size, so every text inline gets a text_styling entry; a run of a
// hyperlink field becomes a link, its URL registered once); a paragraph with
// an alignment or spacing gets a block_layout entry. Tables become table
// blocks and PNG and JPEG pictures image assets with image blocks, each where
// the body placed it. Header text makes a header section before the body
// and footer text a footer section after everything else; notes make a
// "footnotes" and an "endnotes" section after the body, each note also kept
// in the footnote relationships under its label ("fn:1", "en:1", ...),
// which the footnote reference inline left where the note was anchored
// names. The warnings are not sent again: the opener delivered them. Fails
// only when node identifiers run out: "emitting RTF run", "allocating RTF
// note reference" or "allocating RTF block node" over "NodeId allocation
// limit exceeded".
core::Result<core::Document> rtf_build_document(RtfDocument document);

}  // namespace zarn::rtf
