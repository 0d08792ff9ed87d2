#include "png_deflate.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace quillmoor {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t paeth(int left, int up, int up_left) {
  const int estimate = left + up - up_left;
  const int to_left = std::abs(estimate - left);
  const int to_up = std::abs(estimate - up);
  const int to_up_left = std::abs(estimate - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return static_cast<std::uint8_t>(left);
  if (to_up <= to_up_left) return static_cast<std::uint8_t>(up);
  return static_cast<std::uint8_t>(up_left);
}

std::uint8_t predict(PngFilter filter, std::uint8_t left, std::uint8_t up, std::uint8_t up_left) {
  switch (filter) {
    case PngFilter::kNone:
      return 0;
    case PngFilter::kSub:
      return left;
    case PngFilter::kUp:
      return up;
    case PngFilter::kAverage:
      return static_cast<std::uint8_t>((left + up) / 2);
    case PngFilter::kPaeth:
      return paeth(left, up, up_left);
  }
  return 0;
}

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr int kHashBits = 15;
// Candidates tried per position; longer chains gain little on images this small.
constexpr int kMaxChain = 256;
// Tokens per block, so that each block's codes follow the statistics of its part of the data.
constexpr std::size_t kBlockTokens = 16384;

constexpr std::size_t kEndOfBlock = 256;
constexpr std::size_t kFirstLengthSymbol = 257;
constexpr std::size_t kLitLenSymbols = 286;
constexpr std::size_t kDistSymbols = 30;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                     4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                     9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code-length code's own lengths are sent in: likeliest first, so
// the unused tail can be left off.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// The symbol whose range holds value: the last base not above it. 258 thus gets its
// own symbol, not the one before plus 31 in extra bits, which some decoders refuse.
template <std::size_t N>
std::size_t bucket(const std::array<std::uint16_t, N>& bases, std::size_t value) {
  return static_cast<std::size_t>(std::upper_bound(bases.begin(), bases.end(), value) -
                                  bases.begin()) -
         1;
}

class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}

  // Deflate packs from the least significant bit of each byte up.
  void put(std::uint32_t value, int bits) {
    pending_ |= std::uint64_t{value} << count_;
    count_ += bits;
    for (; count_ >= 8; count_ -= 8) {
      out_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ >>= 8;
    }
  }

  void flush() {
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(pending_));
    pending_ = 0;
    count_ = 0;
  }

 private:
  Bytes& out_;
  std::uint64_t pending_ = 0;
  int count_ = 0;
};

class HuffmanCode {
 public:
  explicit HuffmanCode(std::vector<std::uint8_t> lengths)
      : lengths_(std::move(lengths)), codes_(lengths_.size()) {
    std::array<std::uint32_t, kMaxCodeBits + 1> count{};
    for (std::uint8_t length : lengths_) ++count[length];
    count[0] = 0;
    std::array<std::uint32_t, kMaxCodeBits + 1> next{};
    for (int bits = 1; bits <= kMaxCodeBits; ++bits)
      next[bits] = (next[bits - 1] + count[bits - 1]) << 1;
    for (std::size_t s = 0; s < lengths_.size(); ++s) {
      const int length = lengths_[s];
      if (length == 0) continue;
      // Codes go out most significant bit first, against the writer's order.
      std::uint32_t code = next[length]++;
      std::uint32_t reversed = 0;
      for (int i = 0; i < length; ++i, code >>= 1) reversed = (reversed << 1) | (code & 1);
      codes_[s] = reversed;
    }
  }

  const std::vector<std::uint8_t>& lengths() const { return lengths_; }

  void put(BitWriter& out, std::size_t symbol) const { out.put(codes_[symbol], lengths_[symbol]); }

  std::uint64_t cost(const std::vector<std::uint32_t>& freq) const {
    std::uint64_t bits = 0;
    for (std::size_t s = 0; s < freq.size(); ++s) bits += std::uint64_t{freq[s]} * lengths_[s];
    return bits;
  }

 private:
  std::vector<std::uint8_t> lengths_;
  std::vector<std::uint32_t> codes_;
};

const HuffmanCode& fixed_litlen_code() {
  static const HuffmanCode code = [] {
    std::vector<std::uint8_t> lengths(288, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    return HuffmanCode(std::move(lengths));
  }();
  return code;
}

const HuffmanCode& fixed_dist_code() {
  static const HuffmanCode code(std::vector<std::uint8_t>(32, 5));
  return code;
}

// A literal byte (distance 0), or a copy of length bytes from distance back.
struct Token {
  std::uint16_t length;
  std::uint16_t distance;
};

struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

class MatchFinder {
 public:
  explicit MatchFinder(std::span<const std::uint8_t> data)
      : data_(data), head_(std::size_t{1} << kHashBits, kNone), prev_(kWindow, kNone) {}

  // Call in increasing order of pos, each after looking for pos's own match.
  void insert(std::size_t pos) {
    if (pos + kMinMatch > data_.size()) return;
    std::size_t& head = head_[hash(pos)];
    prev_[pos % kWindow] = head;
    head = pos;
  }

  // The longest earlier match for pos within the window, or length 0 if none
  // reaches kMinMatch. A slot of prev_ is overwritten only a full window later,
  // so the chain stays valid as far as it is followed.
  Match longest(std::size_t pos) const {
    Match best;
    if (pos + kMinMatch > data_.size()) return best;
    const std::size_t limit = std::min(kMaxMatch, data_.size() - pos);
    std::size_t candidate = head_[hash(pos)];
    for (int tries = 0; candidate != kNone && pos - candidate <= kWindow && tries < kMaxChain;
         ++tries, candidate = prev_[candidate % kWindow]) {
      std::size_t length = 0;
      while (length < limit && data_[candidate + length] == data_[pos + length]) ++length;
      if (length > best.length) {
        best = {length, pos - candidate};
        if (length == limit) break;
      }
    }
    return best.length >= kMinMatch ? best : Match{};
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  std::size_t hash(std::size_t pos) const {
    const std::uint32_t key =
        data_[pos] | (std::uint32_t{data_[pos + 1]} << 8) | (std::uint32_t{data_[pos + 2]} << 16);
    return (key * 2654435761u) >> (32 - kHashBits);
  }

  std::span<const std::uint8_t> data_;
  std::vector<std::size_t> head_;
  std::vector<std::size_t> prev_;
};

std::vector<Token> find_matches(std::span<const std::uint8_t> data) {
  std::vector<Token> tokens;
  MatchFinder finder(data);
  std::size_t pos = 0;
  while (pos < data.size()) {
    Match match = finder.longest(pos);
    finder.insert(pos);
    // A longer match one byte on is worth a literal first.
    if (match.length > 0 && match.length < kMaxMatch &&
        finder.longest(pos + 1).length > match.length)
      match = {};
    if (match.length == 0) {
      tokens.push_back({data[pos], 0});
      ++pos;
      continue;
    }
    tokens.push_back(
        {static_cast<std::uint16_t>(match.length), static_cast<std::uint16_t>(match.distance)});
    for (std::size_t i = pos + 1; i < pos + match.length; ++i) finder.insert(i);
    pos += match.length;
  }
  return tokens;
}

// One symbol of the code-length alphabet: a length 0-15, or 16 (repeat the
// previous length 3-6 times), 17 (3-10 zeros), 18 (11-138 zeros) with its count.
struct LengthSymbol {
  std::uint8_t symbol;
  std::uint8_t extra;
};

constexpr int extra_bits(std::uint8_t length_symbol) {
  return length_symbol == 16 ? 2 : length_symbol == 17 ? 3 : length_symbol == 18 ? 7 : 0;
}

std::vector<LengthSymbol> run_length_code(const std::vector<std::uint8_t>& lengths) {
  std::vector<LengthSymbol> out;
  auto emit = [&out](std::size_t symbol, std::size_t extra) {
    out.push_back({static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(extra)});
  };
  for (std::size_t i = 0; i < lengths.size();) {
    const std::uint8_t value = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      for (; run >= 11; run -= std::min<std::size_t>(run, 138))
        emit(18, std::min<std::size_t>(run, 138) - 11);
      if (run >= 3) {
        emit(17, run - 3);
        run = 0;
      }
    } else {
      emit(value, 0);
      for (--run; run >= 3; run -= std::min<std::size_t>(run, 6))
        emit(16, std::min<std::size_t>(run, 6) - 3);
    }
    for (; run > 0; --run) emit(value, 0);
  }
  return out;
}

// What a dynamic block sends before its data: both codes' lengths, run-length
// coded, and the code for that.
class DynamicHeader {
 public:
  DynamicHeader(const HuffmanCode& litlen, const HuffmanCode& dist)
      : litlen_count_(used_prefix(litlen.lengths(), kFirstLengthSymbol)),
        dist_count_(used_prefix(dist.lengths(), 1)),
        symbols_(run_length_code(joined(litlen, dist))),
        length_code_(length_code(symbols_)),
        order_count_(4) {
    for (std::size_t i = 0; i < kCodeLengthOrder.size(); ++i)
      if (length_code_.lengths()[kCodeLengthOrder[i]] != 0)
        order_count_ = std::max(order_count_, i + 1);
  }

  std::uint64_t cost() const {
    std::uint64_t bits = 5 + 5 + 4 + 3 * order_count_;
    for (const LengthSymbol& s : symbols_)
      bits += length_code_.lengths()[s.symbol] + static_cast<std::uint64_t>(extra_bits(s.symbol));
    return bits;
  }

  void put(BitWriter& out) const {
    out.put(static_cast<std::uint32_t>(litlen_count_ - kFirstLengthSymbol), 5);
    out.put(static_cast<std::uint32_t>(dist_count_ - 1), 5);
    out.put(static_cast<std::uint32_t>(order_count_ - 4), 4);
    for (std::size_t i = 0; i < order_count_; ++i)
      out.put(length_code_.lengths()[kCodeLengthOrder[i]], 3);
    for (const LengthSymbol& s : symbols_) {
      length_code_.put(out, s.symbol);
      out.put(s.extra, extra_bits(s.symbol));
    }
  }

 private:
  // How many lengths to send: up to the last nonzero one, and at least minimum.
  static std::size_t used_prefix(const std::vector<std::uint8_t>& lengths, std::size_t minimum) {
    std::size_t count = lengths.size();
    while (count > minimum && lengths[count - 1] == 0) --count;
    return count;
  }

  std::vector<std::uint8_t> joined(const HuffmanCode& litlen, const HuffmanCode& dist) const {
    std::vector<std::uint8_t> all(
        litlen.lengths().begin(),
        litlen.lengths().begin() + static_cast<std::ptrdiff_t>(litlen_count_));
    all.insert(all.end(), dist.lengths().begin(),
               dist.lengths().begin() + static_cast<std::ptrdiff_t>(dist_count_));
    return all;
  }

  static HuffmanCode length_code(const std::vector<LengthSymbol>& symbols) {
    std::vector<std::uint32_t> freq(kCodeLengthOrder.size());
    for (const LengthSymbol& s : symbols) ++freq[s.symbol];
    return HuffmanCode(huffman_code_lengths(std::move(freq), kMaxCodeLengthBits));
  }

  std::size_t litlen_count_;
  std::size_t dist_count_;
  std::vector<LengthSymbol> symbols_;
  HuffmanCode length_code_;
  std::size_t order_count_;
};

void put_tokens(BitWriter& out, std::span<const Token> tokens, const HuffmanCode& litlen,
                const HuffmanCode& dist) {
  for (const Token& t : tokens) {
    if (t.distance == 0) {
      litlen.put(out, t.length);
      continue;
    }
    const std::size_t length = bucket(kLengthBase, t.length);
    litlen.put(out, kFirstLengthSymbol + length);
    out.put(t.length - kLengthBase[length], kLengthExtra[length]);
    const std::size_t distance = bucket(kDistBase, t.distance);
    dist.put(out, distance);
    out.put(t.distance - kDistBase[distance], kDistExtra[distance]);
  }
  litlen.put(out, kEndOfBlock);
}

void put_block(BitWriter& out, std::span<const Token> tokens, bool last) {
  std::vector<std::uint32_t> litlen_freq(kLitLenSymbols);
  std::vector<std::uint32_t> dist_freq(kDistSymbols);
  for (const Token& t : tokens) {
    if (t.distance == 0) {
      ++litlen_freq[t.length];
    } else {
      ++litlen_freq[kFirstLengthSymbol + bucket(kLengthBase, t.length)];
      ++dist_freq[bucket(kDistBase, t.distance)];
    }
  }
  ++litlen_freq[kEndOfBlock];

  const HuffmanCode litlen(huffman_code_lengths(litlen_freq, kMaxCodeBits));
  const HuffmanCode dist(huffman_code_lengths(dist_freq, kMaxCodeBits));
  const DynamicHeader header(litlen, dist);
  // Extra bits are the same either way, so they are left out of the comparison.
  const std::uint64_t dynamic_bits =
      header.cost() + litlen.cost(litlen_freq) + dist.cost(dist_freq);
  const std::uint64_t fixed_bits =
      fixed_litlen_code().cost(litlen_freq) + fixed_dist_code().cost(dist_freq);

  out.put(last ? 1 : 0, 1);
  if (fixed_bits <= dynamic_bits) {
    out.put(1, 2);
    put_tokens(out, tokens, fixed_litlen_code(), fixed_dist_code());
  } else {
    out.put(2, 2);
    header.put(out);
    put_tokens(out, tokens, litlen, dist);
  }
}

}  // namespace

std::vector<std::uint8_t> png_filter_rows(std::span<const std::uint8_t> pixels,
                                          std::size_t row_bytes, std::size_t bytes_per_pixel) {
  if (row_bytes == 0) return {};
  bytes_per_pixel = std::max<std::size_t>(bytes_per_pixel, 1);  // PNG never looks back less
  static constexpr PngFilter kFilters[] = {PngFilter::kNone, PngFilter::kSub, PngFilter::kUp,
                                           PngFilter::kAverage, PngFilter::kPaeth};
  const std::size_t rows = pixels.size() / row_bytes;
  Bytes out;
  out.reserve(rows * (row_bytes + 1));
  Bytes best(row_bytes);
  Bytes candidate(row_bytes);
  const Bytes zeros(row_bytes);
  std::span<const std::uint8_t> above = zeros;  // the row before the first counts as zeros
  for (std::size_t row = 0; row < rows; ++row) {
    const auto current = pixels.subspan(row * row_bytes, row_bytes);
    PngFilter best_filter = PngFilter::kNone;
    std::uint64_t best_sum = std::numeric_limits<std::uint64_t>::max();
    for (PngFilter filter : kFilters) {
      std::uint64_t sum = 0;
      for (std::size_t i = 0; i < row_bytes; ++i) {
        const bool has_left = i >= bytes_per_pixel;
        const std::uint8_t left = has_left ? current[i - bytes_per_pixel] : 0;
        const std::uint8_t up_left = has_left ? above[i - bytes_per_pixel] : 0;
        const auto value =
            static_cast<std::uint8_t>(current[i] - predict(filter, left, above[i], up_left));
        candidate[i] = value;
        sum += value < 128 ? value : 256 - value;
      }
      if (sum < best_sum) {
        best_sum = sum;
        best_filter = filter;
        std::swap(best, candidate);
      }
    }
    out.push_back(static_cast<std::uint8_t>(best_filter));
    out.insert(out.end(), best.begin(), best.end());
    above = current;
  }
  return out;
}

std::vector<std::uint8_t> huffman_code_lengths(std::vector<std::uint32_t> freq, int max_bits) {
  if (freq.empty()) return {};
  auto used = static_cast<std::size_t>(
      std::count_if(freq.begin(), freq.end(), [](auto f) { return f > 0; }));
  for (std::size_t s = 0; used < 2 && s < freq.size(); ++s) {
    if (freq[s] == 0) {
      freq[s] = 1;
      ++used;
    }
  }
  std::vector<std::uint8_t> lengths(freq.size());
  for (;;) {
    // Nodes are numbered leaves first, then each merge of the two lightest in turn.
    using Entry = std::pair<std::uint64_t, std::size_t>;  // weight, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> lightest;
    std::vector<std::size_t> parent;
    std::vector<std::size_t> leaf_symbol;
    for (std::size_t s = 0; s < freq.size(); ++s) {
      if (freq[s] == 0) continue;
      lightest.push({freq[s], parent.size()});
      parent.push_back(0);
      leaf_symbol.push_back(s);
    }
    while (lightest.size() > 1) {
      const auto [weight_a, a] = lightest.top();
      lightest.pop();
      const auto [weight_b, b] = lightest.top();
      lightest.pop();
      parent[a] = parent[b] = parent.size();
      lightest.push({weight_a + weight_b, parent.size()});
      parent.push_back(0);
    }
    // A parent is numbered after its children, so depths fill in from the root down.
    std::vector<int> depth(parent.size());
    for (std::size_t n = parent.size() - 1; n-- > 0;) depth[n] = depth[parent[n]] + 1;
    int deepest = 0;
    for (std::size_t leaf = 0; leaf < leaf_symbol.size(); ++leaf) {
      lengths[leaf_symbol[leaf]] = static_cast<std::uint8_t>(depth[leaf]);
      deepest = std::max(deepest, depth[leaf]);
    }
    if (deepest <= max_bits) return lengths;
    // Too deep: even out the weights and build again. It ends, at worst with all
    // weights 1 and a balanced tree, which fits every alphabet here.
    for (auto& f : freq) f -= f / 2;  // halves, rounding up, so no symbol drops out
  }
}

std::vector<std::uint8_t> deflate(std::span<const std::uint8_t> data) {
  const std::vector<Token> tokens = find_matches(data);
  Bytes out;
  BitWriter bits(out);
  std::size_t start = 0;
  do {  // empty data still needs one (empty) final block
    const std::size_t count = std::min(kBlockTokens, tokens.size() - start);
    put_block(bits, std::span(tokens).subspan(start, count), start + count == tokens.size());
    start += count;
  } while (start < tokens.size());
  bits.flush();
  return out;
}

}  // namespace quillmoor
