/*
 * Checks the deflate compressor, the Huffman code lengths and the PNG row filters, largely by
 * undoing their work. Compressed data goes through a strict inflater written here and must come
 * back as the input, within a size bound for each case. Code lengths are checked for completeness
 * and for their limit, and against exact values where a case gives them. Filtered rows are undone
 * by unfilter and compared with the pixels. The random inputs come from fixed seeds, so each run
 * sees the same bytes.
 */
#include "png_deflate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon_drawing.h"

namespace quillmoor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A small inflate for checking the compressor. It is stricter than it needs to
// be where an encoder could slip: every code must be complete, lengths may not
// run past the header's count, copies may not reach before the start, and no
// bytes may follow the last block.
class Inflater {
 public:
  // The span only refers to the caller's bytes, which must outlive this object. The read position
  // is never reset, so run is good for one call.
  explicit Inflater(std::span<const std::uint8_t> in) : in_(in) {}

  // Each block opens with a last-block bit and a two-bit type: 1 uses the fixed codes, 2 brings
  // its own. A stored block, type 0, throws as well, so a compressor that emits one fails the
  // round trip. All blocks append to the same output because a copy may reach back into an earlier
  // block.
  Bytes run() {
    Bytes out;
    bool last = false;
    while (!last) {
      last = bits(1) == 1;
      const std::uint32_t type = bits(2);
      if (type == 1) {
        // Lengths are 8 bits for 0 to 143, 9 to 255, 7 to 279 and 8 to 287. Symbols 286 and 287
        // and distances 30 and 31 are only there to make the codes complete; inflate_block throws
        // on them.
        std::vector<std::uint8_t> litlen(288, 8);
        std::fill(litlen.begin() + 144, litlen.begin() + 256, 9);
        std::fill(litlen.begin() + 256, litlen.begin() + 280, 7);
        inflate_block(out, Code(litlen), Code(std::vector<std::uint8_t>(32, 5)));
      } else if (type == 2) {
        inflate_dynamic_block(out);
      } else {
        throw std::runtime_error("block type " + std::to_string(type));
      }
    }
    // The position is in bits and is rounded up to whole bytes, so 10 bits read account for 2
    // bytes. The spare bits of the last byte are not looked at.
    if ((pos_ + 7) / 8 != in_.size()) throw std::runtime_error("bytes after the last block");
    return out;
  }

 private:
  // Canonical code: how many codes each length has, and the symbols in code order.
  struct Code {
    // Here left counts the codes still free at each length: it doubles with every added bit and
    // drops by the codes taken. Lengths {1, 2, 2} leave 1 and then 0, which is complete. A lone
    // 1-bit code leaves one free and throws, so an encoder has to give even a single symbol a
    // partner.
    explicit Code(const std::vector<std::uint8_t>& lengths) {
      for (std::uint8_t length : lengths) ++count[length];
      count[0] = 0;
      int left = 1;
      for (int length = 1; length <= 15; ++length) {
        left = 2 * left - count[length];
        if (left < 0) throw std::runtime_error("over-subscribed code");
      }
      if (left != 0) throw std::runtime_error("incomplete code");
      // Ordering by length and then by symbol is the canonical order, which lets decode find a
      // symbol from its index alone.
      for (int length = 1; length <= 15; ++length)
        for (std::size_t s = 0; s < lengths.size(); ++s)
          if (lengths[s] == length) symbols.push_back(static_cast<int>(s));
    }
    std::array<int, 16> count{};
    std::vector<int> symbols;
  };

  // The first bit read becomes the lowest of the value, so 1, 1, 0 gives 3. Asking for 0 bits
  // gives 0 and moves nothing, which inflate_block relies on for symbols without extra bits.
  std::uint32_t bits(int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i, ++pos_) {
      if (pos_ / 8 >= in_.size()) throw std::runtime_error("ran out of input");
      value |= std::uint32_t((in_[pos_ / 8] >> (pos_ % 8)) & 1) << i;
    }
    return value;
  }

  // Code bits arrive highest first, unlike the numbers read by bits, so they are added one at a
  // time at the low end. At each length first is the lowest code and index the place of its
  // symbol. With lengths {1, 2, 2} and bits 1, 0: value 1 is past the single 1-bit code, so index
  // becomes 1 and first 2; then value 2 matches at symbols[1].
  int decode(const Code& code) {
    int value = 0, first = 0, index = 0;
    for (int length = 1; length <= 15; ++length) {
      value |= static_cast<int>(bits(1));
      if (value - first < code.count[length]) return code.symbols[index + value - first];
      index += code.count[length];
      first = (first + code.count[length]) << 1;
      value <<= 1;
    }
    throw std::runtime_error("bad code");
  }

  void inflate_dynamic_block(Bytes& out) {
    // The counts are stored less their minimum. Five bits could give up to 288 and 32, more than
    // the 286 and 30 symbols that may be used.
    const std::size_t litlen_count = bits(5) + 257;
    const std::size_t dist_count = bits(5) + 1;
    const std::size_t order_count = bits(4) + 4;
    if (litlen_count > 286 || dist_count > 30) throw std::runtime_error("too many codes");
    static constexpr int kOrder[] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
    // Lengths that the header leaves out stay 0, meaning no code.
    std::vector<std::uint8_t> length_lengths(19);
    for (std::size_t i = 0; i < order_count; ++i)
      length_lengths[kOrder[i]] = static_cast<std::uint8_t>(bits(3));
    const Code length_code(length_lengths);
    // Both alphabets' lengths form one sequence, since a repeat may run from the first into the
    // second. It is split only once it is full.
    std::vector<std::uint8_t> lengths;
    while (lengths.size() < litlen_count + dist_count) {
      const int symbol = decode(length_code);
      if (symbol < 16) {
        lengths.push_back(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == 16 && lengths.empty()) throw std::runtime_error("repeat with nothing before");
      const std::uint8_t value = symbol == 16 ? lengths.back() : 0;
      // Symbol 16 repeats the last length 3 to 6 times, 17 gives 3 to 10 zeros and 18 gives 11 to
      // 138.
      const std::uint32_t repeat = symbol == 16   ? 3 + bits(2)
                                   : symbol == 17 ? 3 + bits(3)
                                                  : 11 + bits(7);
      if (lengths.size() + repeat > litlen_count + dist_count)
        throw std::runtime_error("lengths overrun");
      lengths.insert(lengths.end(), repeat, value);
    }
    // Index 256 exists and belongs to the first alphabet, because litlen_count is at least 257.
    if (lengths[256] == 0) throw std::runtime_error("no end-of-block code");
    const auto split = lengths.begin() + static_cast<std::ptrdiff_t>(litlen_count);
    inflate_block(out, Code({lengths.begin(), split}), Code({split, lengths.end()}));
  }

  // A copy is read in a fixed order: length symbol, its extra bits, distance symbol, its extra
  // bits. Symbol 266 has base 13 and one extra bit, so it stands for 13 or 14.
  void inflate_block(Bytes& out, const Code& litlen, const Code& dist) {
    static constexpr int kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr int kDistBase[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    for (;;) {
      const int symbol = decode(litlen);
      if (symbol < 256) {
        out.push_back(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) return;
      if (symbol > 285) throw std::runtime_error("length symbol " + std::to_string(symbol));
      const std::size_t length = kLengthBase[symbol - 257] + bits(kLengthExtra[symbol - 257]);
      const int dist_symbol = decode(dist);
      if (dist_symbol >= 30)
        throw std::runtime_error("distance symbol " + std::to_string(dist_symbol));
      // From symbol 4 on, the extra bits grow by one every two symbols: symbol 6 has base 9 and 2
      // bits, so it covers 9 to 12, and symbol 7 starts at 13.
      const std::size_t distance =
          kDistBase[dist_symbol] + bits(dist_symbol < 4 ? 0 : dist_symbol / 2 - 1);
      if (distance > out.size()) throw std::runtime_error("copy from before the start");
      // Copying byte by byte lets a copy read what it has just written: distance 1 with length 5
      // repeats the last byte five times.
      for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;  // in bits
};

// The standard fixes this generator's sequence for a given seed, so the size bounds below meet the
// same data on every platform.
Bytes random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Copies of every length from 3 to 258 from distances all over the window, each
// followed by a random byte so that it seldom runs on.
Bytes many_match_lengths() {
  std::mt19937 random(7);
  Bytes out = random_bytes(32768, 7);
  for (std::size_t length = 3; length <= 258; ++length) {
    // The distance runs from length to 32767, so no copy overlaps itself or leaves the window. The
    // 32768 bytes put in first make sure the source exists.
    const std::size_t distance = length + random() % (32768 - length);
    const std::size_t from = out.size() - distance;
    for (std::size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
    out.push_back(static_cast<std::uint8_t>(random()));
  }
  return out;
}

// Each row gains its filter byte in front, so the 16-pixel icon makes 16 * 65 = 1040 bytes to
// compress.
Bytes icon_rows(int size) {
  const auto side = static_cast<std::size_t>(size);
  return png_filter_rows(render_icon_rgba(size), side * 4, 4);
}

struct DeflateCase {
  std::string name;
  Bytes data;
  std::size_t max_compressed;
};

// GoogleTest calls this to print a case, which keeps the data itself out of its messages.
void PrintTo(const DeflateCase& c, std::ostream* os) {
  *os << c.name << " (" << c.data.size() << " bytes)";
}

// Each name becomes part of a test's name, so it must be unique and made of letters and digits.
std::string case_name(const testing::TestParamInfo<DeflateCase>& info) {
  return info.param.name;
}

class DeflateRoundTrip : public testing::TestWithParam<DeflateCase> {};

TEST_P(DeflateRoundTrip, InflatesToTheInputAndIsSmallEnough) {
  const DeflateCase& c = GetParam();
  const Bytes compressed = deflate(c.data);
  Bytes inflated;
  ASSERT_NO_THROW(inflated = Inflater(compressed).run());
  // Comparing inside EXPECT_TRUE limits a failure's message to the two sizes.
  EXPECT_TRUE(inflated == c.data) << "inflated " << inflated.size() << " of " << c.data.size()
                                  << " bytes";
  EXPECT_LE(compressed.size(), c.max_compressed);
}

// The longest distance deflate can express is 32768. A second copy of kWindowOfRandom is just
// within reach, so its bound is little more than one copy, while the repeat of kJustPastTheWindow
// lies one byte too far and is allowed the size of both.
const Bytes kRandom = random_bytes(100000, 1);
const Bytes kWindowOfRandom = random_bytes(32768, 2);
const Bytes kJustPastTheWindow = random_bytes(32769, 3);

// The bounds are loose: they catch a compressor that stops finding matches or
// picks the wrong codes, not small changes in its choices.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DeflateRoundTrip,
    testing::Values(
        DeflateCase{"Empty", {}, 2},  // one fixed block holding only its end code
        DeflateCase{"OneByte", {'q'}, 3},
        DeflateCase{"ShortText", Bytes{'a', 'b', 'r', 'a', 'c', 'a', 'd', 'a', 'b', 'r', 'a'}, 10},
        DeflateCase{"LongRunOfOneByte", Bytes(100000, 0), 150},
        DeflateCase{"EveryByteValue",
                    [] {
                      // No value repeats, so there is nothing to copy. The fixed codes need 144 *
                      // 8 + 112 * 9 bits and 10 more for the header and end code, 2170 in all or
                      // 272 bytes, which fits the bound.
                      Bytes b(256);
                      for (std::size_t i = 0; i < b.size(); ++i)
                        b[i] = static_cast<std::uint8_t>(i);
                      return b;
                    }(),
                    280},
        DeflateCase{"RandomIsBarelyExpanded", kRandom, kRandom.size() + kRandom.size() / 100},
        DeflateCase{"RepeatAtTheFullWindow", concat({kWindowOfRandom, kWindowOfRandom}), 33500},
        DeflateCase{"RepeatJustOutOfReach", concat({kJustPastTheWindow, kJustPastTheWindow}),
                    2 * kJustPastTheWindow.size() + 700},
        DeflateCase{"ManyMatchLengths", many_match_lengths(), 35000},
        DeflateCase{"SmallIcon", icon_rows(16), 400},
        DeflateCase{"LargeIcon", icon_rows(512), 12000}),
    case_name);

// A code of n bits takes up 1/2^n of the code space: lengths 3, 3, 2, 1 give 1/8 + 1/8 + 1/4 + 1/2
// = 1. Sums of such powers are exact in a double at these lengths, so comparing with == is sound.
bool complete(const std::vector<std::uint8_t>& lengths) {
  double kraft = 0;
  for (std::uint8_t length : lengths)
    if (length != 0) kraft += 1.0 / double(1u << length);
  return kraft == 1.0;
}

std::vector<std::uint32_t> fibonacci(std::size_t count) {
  std::vector<std::uint32_t> f{1, 1};
  while (f.size() < count) f.push_back(f[f.size() - 1] + f[f.size() - 2]);
  return f;
}

// Weights and expected lengths are both indexed by symbol.
struct HuffmanCase {
  std::string name;
  std::vector<std::uint32_t> freq;
  int max_bits;
  std::vector<std::uint8_t> expected;  // empty: only the general properties are checked
};

TEST(HuffmanCodeLengths, AreCompleteWithinTheLimitAndOptimalWhenUnconstrained) {
  // Fibonacci weights make the deepest possible tree, well past either limit.
  const std::vector<HuffmanCase> cases = {
      {"skewed", {1, 1, 2, 4}, 15, {3, 3, 2, 1}},
      {"even", {5, 5, 5, 5}, 15, {2, 2, 2, 2}},
      {"one symbol used", {0, 0, 9, 0}, 15, {1, 0, 1, 0}},
      {"none used", {0, 0, 0}, 15, {1, 1, 0}},
      {"unused symbols between", {3, 0, 1, 0, 1}, 15, {1, 0, 2, 0, 2}},
      {"deep literal tree", fibonacci(30), 15, {}},
      {"deep code-length tree", fibonacci(19), 7, {}},
      {"largest alphabet, deep",
       [] {
         // The other 256 symbols get weight 1, so many light symbols compete with the deep tree
         // for codes within the limit.
         auto f = fibonacci(30);
         f.resize(286, 1);
         return f;
       }(),
       15,
       {}},
  };
  for (const HuffmanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lengths = huffman_code_lengths(c.freq, c.max_bits);
    ASSERT_EQ(lengths.size(), c.freq.size());
    if (!c.expected.empty()) {
      EXPECT_EQ(lengths, c.expected);
    }
    EXPECT_TRUE(complete(lengths));
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], c.max_bits) << "symbol " << s;
      // Only a used symbol must have a code. An unused one may get one to complete the code, as
      // symbol 0 does when symbol 2 is the only one used.
      if (c.freq[s] != 0) {
        EXPECT_NE(lengths[s], 0) << "symbol " << s;
      }
    }
  }
}

// Undoes png_filter_rows as a PNG decoder would.
Bytes unfilter(const Bytes& filtered, std::size_t row_bytes, std::size_t bpp) {
  Bytes out;
  // A row is its filter byte followed by row_bytes bytes, hence the stride of row_bytes + 1.
  for (std::size_t row = 0; row * (row_bytes + 1) < filtered.size(); ++row) {
    const std::uint8_t* line = &filtered[row * (row_bytes + 1)];
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < row_bytes; ++i) {
      // The neighbours to the left, above and above left come from the restored output, because
      // the filter predicted from the original bytes. Outside the image they count as 0.
      const int a = i >= bpp ? out[start + i - bpp] : 0;
      const int b = row > 0 ? out[start + i - row_bytes] : 0;
      const int c = row > 0 && i >= bpp ? out[start + i - row_bytes - bpp] : 0;
      const int p = a + b - c;
      // Paeth takes the neighbour nearest to a + b - c, with ties going to a, then b. In the
      // "edges" case below, the fourth byte of the second row has a = 80, b = 200 and c = 0, so p
      // = 280 is nearest to b, and 200 is predicted exactly.
      const int paeth = std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c) ? a
                        : std::abs(p - b) <= std::abs(p - c)                                     ? b
                                                             : c;
      // The filter byte picks its prediction by index and must be 0 to 4. The average is taken in
      // int, so its sum may pass 255; the cast below wraps the result to a byte.
      const int predictions[] = {0, a, b, (a + b) / 2, paeth};
      out.push_back(static_cast<std::uint8_t>(line[1 + i] + predictions[line[0]]));
    }
  }
  return out;
}

struct FilterCase {
  std::string name;
  std::size_t bpp;
  std::vector<Bytes> rows;
  std::vector<PngFilter> expected;
};

// Residuals wrap to a byte and count by their distance from 0 in either direction. In the falling
// ramp Sub leaves 250, 246, 246, 246, which count as 6 + 10 + 10 + 10 = 36 against 84 for None. In
// the halfway case each byte of the second row is the average of left and above rounded down, such
// as (175 + 200) / 2 = 187, so Average leaves only zeros.
TEST(PngFilterRows, PicksTheFilterWithTheSmallestResidualsAndUndoesExactly) {
  using enum PngFilter;
  // Ties go to the earlier filter in None, Sub, Up, Average, Paeth.
  const std::vector<FilterCase> cases = {
      {"flat", 1, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {kNone, kNone}},
      {"ramp, then the same again", 1, {{0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}}, {kSub, kUp}},
      {"a falling ramp's steps count as small", 1, {{250, 240, 230, 220}}, {kSub}},
      {"Sub looks one pixel back", 2, {{100, 200, 100, 200, 100, 200}}, {kSub}},
      {"halfway between left and above",
       1,
       {{200, 200, 200, 200, 200}, {100, 150, 175, 187, 193}},
       {kSub, kAverage}},
      {"edges", 1, {{0, 0, 0, 200, 200, 200}, {80, 80, 80, 200, 200, 200}}, {kSub, kPaeth}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t row_bytes = c.rows[0].size();
    Bytes pixels;
    for (const Bytes& row : c.rows) pixels.insert(pixels.end(), row.begin(), row.end());
    const Bytes filtered = png_filter_rows(pixels, row_bytes, c.bpp);
    ASSERT_EQ(filtered.size(), c.rows.size() * (row_bytes + 1));
    for (std::size_t row = 0; row < c.rows.size(); ++row)
      EXPECT_EQ(PngFilter{filtered[row * (row_bytes + 1)]}, c.expected[row]) << "row " << row;
    // The filter bytes alone would not show that the residuals after them are right; undoing them
    // does.
    EXPECT_EQ(unfilter(filtered, row_bytes, c.bpp), pixels);
  }
}

TEST(PngFilterRows, IconsAndNoiseComeBackExactly) {
  // At size 1 the row is a single pixel, so no byte has a left neighbour.
  for (int size : {1, 3, 32, 256}) {
    const Bytes rgba = render_icon_rgba(size);
    const auto row_bytes = static_cast<std::size_t>(size) * 4;
    EXPECT_EQ(unfilter(png_filter_rows(rgba, row_bytes, 4), row_bytes, 4), rgba) << size;
  }
  // This makes 40 rows of 60 bytes. With 8 bytes per pixel a row ends in half a pixel, which still
  // works because the filters go byte by byte and use the pixel size only as a distance.
  const Bytes noise = random_bytes(60 * 40, 5);
  for (std::size_t bpp : {1, 3, 4, 8})
    EXPECT_EQ(unfilter(png_filter_rows(noise, 60, bpp), 60, bpp), noise) << bpp;
}

}  // namespace
}  // namespace quillmoor
