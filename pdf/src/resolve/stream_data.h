// Stream contents: cut out of the file, decrypted, run through the filter
// chain, and kept in the resolver's decoded-stream cache when small.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/filters/filter_chain.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/decoded_content_cache.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::pdf {

// The decoded data of `stream`, owned by the caller. `ref` names the object
// the stream came from; it keys the cache and the decryption, so a stream
// without one is neither cached nor decrypted.
//
// A cached result comes back as it is, with no other work. Otherwise the data
// is decrypted when a handler is installed, except for the /Encrypt object's
// own stream, cross-reference streams (/Type /XRef) and /Type /Metadata
// streams of a document whose metadata is left in clear. A JBIG2Decode
// stream whose parameters name a /JBIG2Globals stream gets that stream's
// decoded data; anything wrong on the way gives no globals and no message.
// When ZARN_JBIG2_DEBUG is set, each decode writes one line to standard
// error. Results of at most 1 MiB are cached; a full cache (64 entries) drops
// one entry first.
//
// Fails with "stream data offset {} is beyond EOF ({})" (InvalidStructure,
// with the offset) when the data starts at or after the end of the file, and
// with the filter chain's error under "decoding stream data through filter
// chain". Warns (StreamExtendsPastEof) and clamps data that runs past the end.
//
// `use` says whether the bytes are content, which is never cut for its
// ratio and keeps its start past the size limit (see StreamUse).
core::Result<std::vector<std::uint8_t>, PdfError> decode_stream_data(PdfResolver& resolver, const PdfStream& stream,
                                                                     std::optional<ObjRef> ref,
                                                                     StreamUse use = StreamUse::Data);

// decode_stream_data without the copy: a cached result is shared as it is,
// and a new one is shared with the cache that keeps it. For bytes read many
// times or held long, such as font programs.
core::Result<SharedBytes, PdfError> decode_stream_shared(PdfResolver& resolver, const PdfStream& stream,
                                                         std::optional<ObjRef> ref, StreamUse use = StreamUse::Data);

}  // namespace zarn::pdf
