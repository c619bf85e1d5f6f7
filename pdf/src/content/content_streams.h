// The content bytes of a page: its /Contents stream decoded, or the streams
// of its /Contents array decoded. The parts are the decoded streams
// themselves, shared with the document's content cache, and are read as if
// joined with one space between them so that a token split across two
// streams still ends at the boundary.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/decoded_content_cache.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::pdf {

// The decoded parts of a page's content, in /Contents order.
struct PageContents {
    std::vector<SharedBytes> parts;

    // True when there is not a byte of content in any part.
    bool empty() const;
};

// The parts joined as the content lexer sees them: one space before every
// part that follows a non-empty beginning.
std::string joined_page_contents(std::span<const SharedBytes> parts);

// The decoded content of `page`; empty without /Contents. Diagnostics go to
// the resolver's sink, stamped with `page_index` and no offset.
//
// Fails only for a /Contents reference that does not resolve (under
// "resolving page /Contents") and for a single content stream that does not
// decode (under "decoding page /Contents stream"). Array elements are
// forgiven one by one: an element that is not a reference warns
// (InvalidState) "/Contents array element {} is {} (expected reference),
// skipping", one that does not resolve to a stream or does not decode warns
// (DecodeError) "failed to resolve content stream {}: {}" or "failed to
// decode content stream {}: {}", and the rest are still joined. A value that
// is neither stream nor array warns (InvalidState) "/Contents is {}
// (expected stream or array), page will have no text" and gives no bytes.
//
// The joined size is capped at the resolver's decompressed-size limit,
// since an array may name one stream any number of times: the element that
// would pass it warns (ResourceLimit) "page content exceeds {} bytes,
// ignoring the rest of /Contents", and the parts before it are the content.
// Streams are decoded through the document's content cache, so a large
// stream shared by many pages is decoded once and never copied.
core::Result<PageContents, PdfError> load_page_contents(PdfResolver& resolver, const PdfDictionary& page,
                                                       std::optional<std::uint64_t> page_index);

}  // namespace zarn::pdf
