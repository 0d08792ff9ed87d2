#pragma once

// The two steps that make a PNG small: per-row prediction filters, then deflate.
// Written here because the project takes no compression library.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillmoor {

// PNG row filter types; each filtered row starts with one of these bytes.
enum class PngFilter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Splits pixels into rows of row_bytes and filters each one, choosing per row the
// filter whose output has the smallest sum of absolute values (bytes taken as
// signed), which tends to compress best. bytes_per_pixel is the distance Sub,
// Average and Paeth look back. pixels.size() must be a multiple of row_bytes.
std::vector<std::uint8_t> png_filter_rows(std::span<const std::uint8_t> pixels,
                                          std::size_t row_bytes, std::size_t bytes_per_pixel);

// A raw deflate stream (no zlib header or checksum) holding data: LZ77 matches
// found with a hash chain over a 32 KiB window, each block coded with its own
// Huffman codes, or the fixed ones when those come out smaller.
std::vector<std::uint8_t> deflate(std::span<const std::uint8_t> data);

// Lengths of a Huffman code for symbols with these frequencies, none longer than
// max_bits (2^max_bits must be at least freq.size()). Symbols that never occur get
// 0, except that at least two symbols always get a code: deflate decoders may
// refuse a code that is not complete.
std::vector<std::uint8_t> huffman_code_lengths(std::vector<std::uint32_t> freq, int max_bits);

}  // namespace quillmoor
