/*
 * Compiles a glob pattern once into a list of tokens, then matches text against that list one byte
 * at a time. Compiling settles escapes, sets and ranges, so matching only compares single
 * characters and backtracks over stars. A pattern has to cover the whole text, not just a part of
 * it.
 */
#include "glob.h"

namespace shell {

Expected<Glob> Glob::compile(std::string_view pattern) {
  Glob glob;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    Token token{};
    if (c == '*') {
      // Runs of stars match what one star matches; keeping one keeps matching linear.
      if (!glob.tokens_.empty() && glob.tokens_.back().kind == Token::Kind::any_run) continue;
      token.kind = Token::Kind::any_run;
    } else if (c == '?') {
      token.kind = Token::Kind::any_one;
    } else if (c == '\\') {
      // Stepping onto the escaped character here leaves the loop's own increment to move past it,
      // so `\*` becomes one literal star.
      if (++i == pattern.size())
        return Error{"glob pattern ends in an escape: " + std::string(pattern)};
      token.kind = Token::Kind::literal;
      token.literal = pattern[i];
    } else if (c == '[') {
      token.kind = Token::Kind::set;
      std::size_t j = i + 1;
      if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
        token.negated = true;
        ++j;
      }
      bool closed = false;
      // A `]` right after the opening stands for itself.
      for (bool first = true; j < pattern.size(); first = false) {
        char low = pattern[j];
        if (low == ']' && !first) {
          closed = true;
          break;
        }
        if (low == '\\' && j + 1 < pattern.size()) low = pattern[++j];
        char high = low;
        // A dash makes a range only when something other than `]` follows it: `[a-z]` is one
        // range, while `[a-]` holds `a` and the dash itself.
        if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          high = pattern[j + 2];
          if (high == '\\' && j + 3 < pattern.size()) high = pattern[++j + 2];
          j += 2;
        }
        // A range written backwards still matches: `[z-a]` is stored as a to z.
        if (high < low) std::swap(low, high);
        token.ranges.emplace_back(low, high);
        ++j;
      }
      if (!closed) return Error{"glob pattern has an unterminated set: " + std::string(pattern)};
      i = j;
    } else {
      token.kind = Token::Kind::literal;
      token.literal = c;
    }
    glob.tokens_.push_back(std::move(token));
  }
  return glob;
}

bool Glob::token_matches(const Token& token, char c) const {
  switch (token.kind) {
    case Token::Kind::literal:
      return token.literal == c;
    case Token::Kind::any_one:
      return true;
    case Token::Kind::set: {
      bool in = false;
      for (const auto& [low, high] : token.ranges) in = in || (c >= low && c <= high);
      return in != token.negated;
    }
    // matches() handles a star before it asks about a token, so a star never has to match a single
    // character here.
    case Token::Kind::any_run:
      break;
  }
  return false;
}

bool Glob::matches(std::string_view text) const {
  // The usual star-backtracking walk: on a mismatch, let the last star take one more character.
  std::size_t t = 0, p = 0;
  // An index of tokens_.size() means that no star has been passed yet, and a mismatch is then
  // final.
  std::size_t star = tokens_.size(), star_text = 0;
  while (t < text.size()) {
    if (p < tokens_.size() && tokens_[p].kind == Token::Kind::any_run) {
      star = p++;
      star_text = t;
    } else if (p < tokens_.size() && token_matches(tokens_[p], text[t])) {
      ++p;
      ++t;
    } else if (star != tokens_.size()) {
      // With `a*bc` on `abbc`, the star first takes nothing and `c` fails at index 2; the star
      // then takes the first `b`, and the rest matches from there.
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::Kind::any_run) ++p;
  return p == tokens_.size();
}

}  // namespace shell
