#include "core/src/inflate.h"

#include "core/src/capped_growth.h"

#include "core/src/format.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace zarn::core {

struct Inflater::State {
    z_stream stream{};
    bool initialised = false;
    bool done = false;
    InflateStatus final_status = InflateStatus::Finished;
    bool checksum_ignored = false;
    std::string error_message;

    ~State() {
        if (initialised)
            inflateEnd(&stream);
    }
};

Inflater::Inflater(DeflateWrapper wrapper, ChecksumCheck check) : m_state(std::make_unique<State>()) {
    int window_bits = wrapper == DeflateWrapper::Zlib ? MAX_WBITS : -MAX_WBITS;
    if (inflateInit2(&m_state->stream, window_bits) != Z_OK) {
        m_state->done = true;
        m_state->final_status = InflateStatus::DataError;
        m_state->error_message = "cannot initialise the decompressor";
        return;
    }
    m_state->initialised = true;
    if (check == ChecksumCheck::Skip && wrapper == DeflateWrapper::Zlib)
        inflateValidate(&m_state->stream, 0);
}

Inflater::~Inflater() = default;
Inflater::Inflater(Inflater&&) noexcept = default;
Inflater& Inflater::operator=(Inflater&&) noexcept = default;

bool Inflater::checksum_ignored() const {
    return m_state->checksum_ignored;
}

const std::string& Inflater::error_message() const {
    return m_state->error_message;
}

InflateStep Inflater::inflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    State& state = *m_state;
    if (state.done)
        return {0, 0, state.final_status};

    // zlib counts in uInt; larger spans are handled over several calls.
    constexpr std::size_t max_chunk = 1u << 30;
    z_stream& stream = state.stream;
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(std::min(in.size(), max_chunk));
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(std::min(out.size(), max_chunk));
    const uInt avail_in = stream.avail_in;
    const uInt avail_out = stream.avail_out;

    int code = ::inflate(&stream, Z_NO_FLUSH);
    InflateStep step;
    step.consumed = avail_in - stream.avail_in;
    step.produced = avail_out - stream.avail_out;

    switch (code) {
    case Z_STREAM_END:
        state.done = true;
        state.final_status = InflateStatus::Finished;
        step.status = InflateStatus::Finished;
        return step;
    case Z_OK:
    case Z_BUF_ERROR:
        // Z_BUF_ERROR only says no progress was possible: out of input or of room.
        step.status = stream.avail_out == 0 ? InflateStatus::Progress : InflateStatus::NeedsInput;
        return step;
    case Z_DATA_ERROR:
        // The trailer is checked only after every byte has been written out, so
        // a wrong Adler-32 leaves the output complete; keep it.
        if (stream.msg && std::strcmp(stream.msg, "incorrect data check") == 0) {
            state.done = true;
            state.checksum_ignored = true;
            state.final_status = InflateStatus::Finished;
            step.status = InflateStatus::Finished;
            return step;
        }
        break;
    default:
        break;
    }
    state.done = true;
    state.final_status = InflateStatus::DataError;
    state.error_message = stream.msg ? stream.msg : format("zlib error code {}", code);
    step.status = InflateStatus::DataError;
    return step;
}

namespace {

// How many bytes `input` decompresses to, counting no further than
// `ceiling`; the output goes through one piece-sized scratch buffer. A wrong
// trailer changes no count, so it is not checked here.
std::uint64_t inflated_size(std::span<const std::uint8_t> input, DeflateWrapper wrapper, std::uint64_t ceiling) {
    Inflater inflater(wrapper, ChecksumCheck::Skip);
    std::vector<std::uint8_t> scratch(inflate_output_piece);
    std::uint64_t produced = 0;
    std::size_t position = 0;
    while (produced < ceiling) {
        std::size_t in_piece = std::min(input.size() - position, inflate_input_piece);
        InflateStep step = inflater.inflate(input.subspan(position, in_piece), scratch);
        produced += step.produced;
        position += step.consumed;
        if (step.status == InflateStatus::Finished || step.status == InflateStatus::DataError ||
            (step.status == InflateStatus::NeedsInput && position == input.size()))
            break;
    }
    return std::min(produced, ceiling);
}

}  // namespace

InflateOutcome inflate_buffer(std::span<const std::uint8_t> input, DeflateWrapper wrapper, std::uint64_t cap,
                              std::vector<std::uint8_t>& out, ChecksumCheck check) {
    out.clear();
    Inflater inflater(wrapper, check);
    // One byte beyond the cap is enough to tell "exactly the cap" from "too much".
    const std::uint64_t ceiling = cap == UINT64_MAX ? cap : cap + 1;
    if (input.size() >= inflate_sizing_threshold) {
        // Room for the last piece too, so the loop below never grows it.
        const std::uint64_t size = inflated_size(input, wrapper, ceiling);
        out.reserve(std::size_t(std::min(size + inflate_output_piece, ceiling)));
    }
    std::size_t position = 0;
    // The tail is written in place after a resize, which zero-fills it. Most
    // streams are small (a page's content, a font's widths), so the first
    // piece is sized from the input rather than a whole output piece, and
    // each later piece doubles up to that: a stream that decompresses to 2 KB
    // no longer clears 64 KB.
    std::size_t next_piece = std::clamp<std::size_t>(input.size() * 4, inflate_first_piece, inflate_output_piece);
    while (true) {
        std::uint64_t room = ceiling - out.size();
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(room, next_piece));
        next_piece = std::min(next_piece * 2, inflate_output_piece);
        reserve_within(out, piece, ceiling);
        std::size_t old_size = out.size();
        out.resize(old_size + piece);
        std::size_t in_piece = std::min(input.size() - position, inflate_input_piece);
        InflateStep step = inflater.inflate(input.subspan(position, in_piece), std::span(out).subspan(old_size));
        out.resize(old_size + step.produced);
        position += step.consumed;
        if (out.size() > cap)
            return {InflateEnd::OutputLimit, {}, false};
        switch (step.status) {
        case InflateStatus::Finished:
            return {InflateEnd::Finished, {}, inflater.checksum_ignored()};
        case InflateStatus::DataError:
            return {InflateEnd::DataError, inflater.error_message(), false};
        case InflateStatus::NeedsInput:
            if (position == input.size())
                return {InflateEnd::Truncated, {}, false};
            break;
        case InflateStatus::Progress:
            break;
        }
    }
}

namespace {

Result<std::vector<std::uint8_t>> deflate_with(std::span<const std::uint8_t> bytes, int level, int window_bits) {
    if (level < 0 || level > 9)
        return Error(format("deflate compression failed: level {} outside 0 to 9", level));
    if (bytes.size() > UINT32_MAX)
        return Error(format("deflate compression failed: {} bytes in one call", bytes.size()));
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Error("deflate compression failed: cannot initialise the compressor");
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int code = deflate(&stream, Z_FINISH);
    std::string message = stream.msg ? stream.msg : format("zlib error code {}", code);
    std::size_t written = stream.total_out;
    deflateEnd(&stream);
    if (code != Z_STREAM_END)
        return Error(format("deflate compression failed: {}", message));
    out.resize(written);
    return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> deflate_raw(std::span<const std::uint8_t> bytes, int level) {
    return deflate_with(bytes, level, -MAX_WBITS);
}

Result<std::vector<std::uint8_t>> deflate_zlib(std::span<const std::uint8_t> bytes, int level) {
    return deflate_with(bytes, level, MAX_WBITS);
}

struct Deflater::State {
    z_stream stream{};
    bool finished = false;
    // zlib writes here and each filled part is appended to the caller's list.
    std::array<std::uint8_t, 64 * 1024> buffer;

    ~State() { deflateEnd(&stream); }

    void run(std::span<const std::uint8_t> bytes, int flush, std::vector<std::uint8_t>& out) {
        // zlib counts in uInt; larger spans are fed in pieces.
        constexpr std::size_t max_chunk = 1u << 30;
        do {
            const std::size_t piece = std::min(bytes.size(), max_chunk);
            const bool last_piece = piece == bytes.size();
            stream.next_in = const_cast<Bytef*>(bytes.data());
            stream.avail_in = static_cast<uInt>(piece);
            const int mode = last_piece ? flush : Z_NO_FLUSH;
            // With room left over after a call, zlib has taken all the input
            // (and, for Z_FINISH, written the whole stream).
            do {
                stream.next_out = buffer.data();
                stream.avail_out = static_cast<uInt>(buffer.size());
                ::deflate(&stream, mode);
                out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
            } while (stream.avail_out == 0);
            bytes = bytes.subspan(piece);
        } while (!bytes.empty());
    }
};

Result<Deflater> Deflater::create(DeflateWrapper wrapper, int level) {
    if (level < 0 || level > 9)
        return Error(format("deflate compression failed: level {} outside 0 to 9", level));
    auto state = std::make_unique<State>();
    const int window_bits = wrapper == DeflateWrapper::Zlib ? MAX_WBITS : -MAX_WBITS;
    if (deflateInit2(&state->stream, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        // deflateEnd on a stream that never started is harmless: zlib checks it.
        return Error("deflate compression failed: cannot initialise the compressor");
    }
    return Deflater(std::move(state));
}

Deflater::Deflater(std::unique_ptr<State> state) : m_state(std::move(state)) {}
Deflater::~Deflater() = default;
Deflater::Deflater(Deflater&&) noexcept = default;
Deflater& Deflater::operator=(Deflater&&) noexcept = default;

void Deflater::write(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    if (m_state->finished || bytes.empty())
        return;
    m_state->run(bytes, Z_NO_FLUSH, out);
}

void Deflater::finish(std::vector<std::uint8_t>& out) {
    if (m_state->finished)
        return;
    m_state->finished = true;
    m_state->run({}, Z_FINISH, out);
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // zlib counts in uInt; feed larger inputs in pieces.
    constexpr std::size_t max_chunk = 1u << 30;
    uLong value = crc;
    while (!bytes.empty()) {
        std::size_t piece = std::min(bytes.size(), max_chunk);
        value = ::crc32(value, bytes.data(), static_cast<uInt>(piece));
        bytes = bytes.subspan(piece);
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes, std::uint32_t adler) {
    constexpr std::size_t max_chunk = 1u << 30;
    uLong value = adler;
    while (!bytes.empty()) {
        std::size_t piece = std::min(bytes.size(), max_chunk);
        value = ::adler32(value, bytes.data(), static_cast<uInt>(piece));
        bytes = bytes.subspan(piece);
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace zarn::core
