#!/bin/sh
# Regenerates the committed bundle icons in app/icons/ from tools/icon_drawing.cpp.
# Builds only the icon tool, so it needs a C++20 compiler, pkg-config and libpng, and none of
# the app's libraries. Plain POSIX sh: run it as `sh tools/make-icons.sh` or with bash.
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT INT TERM

png_flags="$(pkg-config --cflags --libs libpng)"
# shellcheck disable=SC2086  # the flags are meant to split into words
"${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra -I"$root/tools" \
  "$root/tools/make_icons.cpp" "$root/tools/icon_drawing.cpp" "$root/tools/icon_png.cpp" \
  $png_flags -o "$work/make_icons"
"$work/make_icons" --bundle "$root/app/icons"
echo "wrote $root/app/icons/"
