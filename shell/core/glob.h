#pragma once
// Glob patterns for window and web view labels: `*` matches any run of characters, `?` any one,
// `[abc]`, `[a-z]` and `[!a-z]` one of a set, and `\` takes the next character as it stands.

#include <string>
#include <string_view>
#include <vector>

#include "shell/expected.h"

namespace shell {

class Glob {
 public:
  // An unterminated set or a trailing `\` does not compile.
  static Expected<Glob> compile(std::string_view pattern);
  bool matches(std::string_view text) const;

 private:
  struct Token {
    enum class Kind { literal, any_one, any_run, set } kind;
    char literal = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;  // of a set
  };
  bool token_matches(const Token& token, char c) const;

  std::vector<Token> tokens_;
};

}  // namespace shell
