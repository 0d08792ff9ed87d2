#!/bin/sh
# The Debian package that CPack makes from this build tree: named for the project's version,
# depending on the packages of what the binary links and starts, holding what an install holds
# (with the program stripped), and free of lintian errors. Lintian's other findings are printed.
set -eu
. "$(dirname "$0")/harness.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "cpack failed"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/package/quillmoor_${version}_$arch.deb
check "cpack makes quillmoor_${version}_$arch.deb" test -f "$deb"
[ -f "$deb" ] || finish

dpkg-deb --info "$deb"
check "the package's version is the project's" same "$version" "$(dpkg-deb --field "$deb" Version)"

# depends_on <package>: the Depends line names <package>, with or without a version.
depends=$(dpkg-deb --field "$deb" Depends)
depends_on() {
  printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$1" ||
    { echo "Depends: $depends"; return 1; }
}

# owner_of <path>: the installed package that holds the file. dpkg knows a file by the path
# its package gave, which on a merged /usr may be the one without /usr, or a link's.
owner_of() {
  real=$(readlink -f "$1")
  for candidate in "$1" "$real" "${real#/usr}"; do
    owner=$(dpkg -S "$candidate" 2>/dev/null | sed 's/[:,].*//' | head -n 1 || true)
    if [ -n "$owner" ]; then
      echo "$owner"
      return
    fi
  done
}

# Each library the binary links, found as the loader finds it, and the package that holds it.
dpkg-deb -x "$deb" "$work/root"
binary=$work/root/usr/bin/quillmoor
for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  path=$(ldconfig -p | awk -v lib="$library" '$1 == lib { print $NF; exit }')
  owner=$(owner_of "$path")
  check "Depends holds ${owner:-?}, for $library" depends_on "${owner:-?}"
done
# The URL opener is started, not linked: only the build settings know it.
opener=$(sed -n 's/^QUILLMOOR_URL_OPENER:[A-Z]*=//p' "$build/CMakeCache.txt")
opener_owner=$(owner_of "$opener")
if [ -n "$opener_owner" ]; then
  check "Depends holds $opener_owner, for the URL opener $opener" depends_on "$opener_owner"
fi

dpkg-deb --contents "$deb"
contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | sort)
check "the package holds what an install holds" same "$(expected_files)" "$contents"
stripped() {
  file "$1" | grep -q ', stripped'
}
check "the packaged program is stripped" stripped "$binary"

# Lintian's warnings are reported, not failed on: they are judged one by one.
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1 && lintian_status=0 ||
  lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /' || true
check "lintian finds no errors" test "$lintian_status" -eq 0

finish
