// DEFLATE decompression and compression, zlib-wrapped or raw. This is the one
// place that talks to zlib; every reader that meets DEFLATE data (PDF
// streams, ZIP entries, PNG output) goes through it.
#pragma once

#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zarn::core {

// How the DEFLATE data is framed: with the two-byte zlib header and Adler-32
// trailer, or bare.
enum class DeflateWrapper { Zlib, Raw };

// Whether the Adler-32 trailer of a zlib stream is computed and compared.
// A reader that keeps the data whatever the trailer says skips it: the sum
// costs a pass over every output byte. A skipped trailer is still read, so
// the stream ends where it would otherwise.
enum class ChecksumCheck { Verify, Skip };

// Where a call of Inflater::inflate left the stream.
enum class InflateStatus {
    Progress,    // the output span is full; call again with the rest of the input
    NeedsInput,  // the input is used up before the end of the stream
    Finished,    // the end of the stream was reached
    DataError,   // the data is corrupt; the output written so far stays valid
};

struct InflateStep {
    std::size_t consumed = 0;  // input bytes used
    std::size_t produced = 0;  // output bytes written
    InflateStatus status = InflateStatus::Progress;
};

// A streaming decompressor fed in pieces. Move-only; one per stream.
class Inflater {
public:
    explicit Inflater(DeflateWrapper wrapper, ChecksumCheck check = ChecksumCheck::Verify);
    ~Inflater();
    Inflater(Inflater&&) noexcept;
    Inflater& operator=(Inflater&&) noexcept;

    // Decodes from `in` into `out`. Once Finished or DataError is reported,
    // further calls report the same and consume nothing.
    //
    // A zlib stream whose only fault is its Adler-32 trailer is reported as
    // Finished with checksum_ignored() set: writers that patch stream bytes
    // after compressing leave such trailers behind, and the data itself is
    // complete by then.
    InflateStep inflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

    bool checksum_ignored() const;
    // The decompressor's description of a DataError, empty otherwise.
    const std::string& error_message() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// How a whole-buffer decompression ended.
enum class InflateEnd {
    Finished,
    Truncated,    // the input ended before the stream did; the output is partial
    DataError,    // corrupt data; the output holds what came before the fault
    OutputLimit,  // the output would exceed the cap; it holds the cap plus one byte
};

struct InflateOutcome {
    InflateEnd end = InflateEnd::Finished;
    std::string message;            // the decompressor's text for DataError
    bool checksum_ignored = false;  // Finished despite a wrong Adler-32 trailer (never when skipped)
};

// Input is fed in pieces of this size and output taken in pieces of this size.
inline constexpr std::size_t inflate_input_piece = 32 * 1024;
inline constexpr std::size_t inflate_output_piece = 64 * 1024;
// The smallest first output piece of inflate_buffer, which sizes its first
// piece from the input and doubles it up to inflate_output_piece.
inline constexpr std::size_t inflate_first_piece = 4 * 1024;

// Inputs of at least this many bytes are decompressed twice, the first time
// only to count the output, so that the output is allocated once at its
// size: grown by doubling, a large output would at its peak hold up to three
// times its size.
inline constexpr std::size_t inflate_sizing_threshold = 1 << 20;

// Decompresses the whole of `input` into `out`, which is emptied first (its
// capacity is reused). The output never grows beyond `cap` + 1 bytes, neither
// in length nor in capacity, so a hostile stream cannot make it allocate more.
InflateOutcome inflate_buffer(std::span<const std::uint8_t> input, DeflateWrapper wrapper, std::uint64_t cap,
                              std::vector<std::uint8_t>& out, ChecksumCheck check = ChecksumCheck::Verify);

// DEFLATE compression at `level` 0 to 9. Fails only for a level outside that
// range or when zlib itself fails ("deflate compression failed: {}").
Result<std::vector<std::uint8_t>> deflate_raw(std::span<const std::uint8_t> bytes, int level);
Result<std::vector<std::uint8_t>> deflate_zlib(std::span<const std::uint8_t> bytes, int level);

// Streaming DEFLATE compression, fed in pieces and appending its output to a
// caller's byte list: a large input is never held twice, and the output
// goes where the caller wants it (inside a PNG chunk, say). Move-only.
class Deflater {
public:
    // Fails for a level outside 0 to 9 or when zlib cannot start
    // ("deflate compression failed: {}").
    static Result<Deflater> create(DeflateWrapper wrapper, int level);
    ~Deflater();
    Deflater(Deflater&&) noexcept;
    Deflater& operator=(Deflater&&) noexcept;

    // Compresses `bytes`, appending the output ready so far to `out`. Writes
    // after finish() are ignored.
    void write(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);
    // Ends the stream and appends the rest of its output to `out`; once only.
    void finish(std::vector<std::uint8_t>& out);

private:
    struct State;
    explicit Deflater(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// The CRC-32 of ZIP and PNG over `bytes`, continuing from `crc` (0 to start),
// so a long input can be checked in pieces. Never fails.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// The Adler-32 of the zlib format over `bytes`, continuing from `adler` (1 to
// start), so it can be computed in pieces. Never fails.
std::uint32_t adler32(std::span<const std::uint8_t> bytes, std::uint32_t adler = 1);

}  // namespace zarn::core
