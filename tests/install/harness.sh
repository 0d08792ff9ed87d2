# Sourced by the install tests, which run as: sh <test>.sh <build dir>, with QUILLMOOR_VERSION
# holding the project's version. Gives a scratch folder and the processes started into
# `started`, both removed at exit; an install of the build tree; and `check`, which reports every
# failing check before the test fails.

build=${1:?usage: $0 BUILD_DIR}
# shellcheck disable=SC2034  # read by the tests that source this file
version=${QUILLMOOR_VERSION:?QUILLMOOR_VERSION must hold the project version}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-install.XXXXXX")
started=""
failures=0

cleanup() {
  for pid in $started; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# check <what> <command...>
check() {
  what=$1
  shift
  if out=$("$@" 2>&1); then
    echo "ok   $what"
  else
    echo "FAIL $what"
    if [ -n "$out" ]; then printf '%s\n' "$out" | sed 's/^/     /'; fi
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
}

# install_build <prefix>: the build tree installed as a user would, into <prefix>.
install_build() {
  if ! cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "cmake --install failed"
    exit 1
  fi
}

expected_files() {
  sed -e '/^#/d' -e '/^$/d' "$here/installed-files" | sort
}

# same <expected> <actual>: the two texts are equal.
same() {
  if [ "$1" != "$2" ]; then
    echo "expected: $1"
    echo "actual:   $2"
    return 1
  fi
}

# The value of <key> in the launcher entry <file> (it has the one group).
desktop_key() {
  sed -n "s/^$2=//p" "$1" | head -n 1
}
