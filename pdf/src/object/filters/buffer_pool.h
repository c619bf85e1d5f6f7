// The per-thread pool of spare byte buffers that FlateDecode decodes into.
// Grown buffers are kept for the next stream instead of being reallocated
// from scratch; the pool is thread-local, so it needs no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn::pdf {

inline constexpr std::size_t flate_pool_size = 4;
// Buffers with more capacity than this (32 MiB) are freed rather than kept,
// so one huge stream does not pin its memory for the thread's life.
inline constexpr std::size_t flate_pool_max_capacity = 33'554'432;

// The most recently returned buffer of this thread, emptied, or a new one.
std::vector<std::uint8_t> take_flate_buffer();

// Keeps the buffer when its capacity lies in 1 byte to 32 MiB and the pool
// holds fewer than 4; frees it otherwise.
void return_flate_buffer(std::vector<std::uint8_t>&& buffer);

// Buffers this thread's pool holds now.
std::size_t flate_pool_count();

}  // namespace zarn::pdf
