#!/bin/sh
# make-cert.sh [--force] DIR
#
# Writes DIR/cert.pem and DIR/key.pem: a self-signed EC P-256 certificate for 127.0.0.1 and
# localhost, valid for 30 days, for the sample remote application. Existing files are kept
# (so that whatever embedded the certificate keeps matching the server) unless --force is given
# or the certificate expires within a day.
set -eu

force=0
if [ "${1-}" = "--force" ]; then
  force=1
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--force] DIR" >&2
  exit 2
fi
dir=$1
cert=$dir/cert.pem
key=$dir/key.pem

if [ "$force" = 0 ] && [ -s "$cert" ] && [ -s "$key" ] &&
  openssl x509 -in "$cert" -noout -checkend 86400 >/dev/null 2>&1; then
  exit 0
fi

mkdir -p "$dir"
tmp=$(mktemp -d "$dir/.make-cert.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
umask 077

if ! openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -sha256 -days 30 \
  -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -addext "basicConstraints=critical,CA:FALSE" \
  -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=serverAuth" \
  -keyout "$tmp/key.pem" -out "$tmp/cert.pem" >"$tmp/log" 2>&1; then
  cat "$tmp/log" >&2
  exit 1
fi
chmod 644 "$tmp/cert.pem"

# Key first: a reader that finds the new certificate also finds its key.
mv -f "$tmp/key.pem" "$key"
mv -f "$tmp/cert.pem" "$cert"
