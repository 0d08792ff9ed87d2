#!/usr/bin/env bash
# Regenerates the committed bundle icons in app/icons/ from tools/icon_drawing.cpp.
# Builds only the icon tool, so it needs a C++20 compiler and none of the app's libraries.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra -Werror -I"$root/tools" \
  "$root/tools/make_icons.cpp" "$root/tools/icon_drawing.cpp" -o "$work/make_icons"
"$work/make_icons" --bundle "$root/app/icons"
echo "wrote $root/app/icons/"
