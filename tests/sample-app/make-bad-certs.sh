#!/bin/sh
# make-bad-certs.sh DIR
#
# Writes certificates that a client must refuse, each with its key, for the tests of a server
# that fails its TLS check: DIR/other-name.{cert,key}.pem (for another name), DIR/expired.*
# (valid for one day in 2020) and DIR/untrusted.* (for 127.0.0.1, but not the certificate that
# test builds trust). All are self-signed.
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
dir=$1
mkdir -p "$dir"
tmp=$(mktemp -d "$dir/.make-bad-certs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
umask 077

make() { # name days subject-alt-name
  if ! openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -sha256 -days "$2" \
    -subj "/CN=$1" -addext "subjectAltName=$3" \
    -addext "basicConstraints=critical,CA:FALSE" \
    -keyout "$tmp/$1.key.pem" -out "$tmp/$1.cert.pem" >"$tmp/log" 2>&1; then
    cat "$tmp/log" >&2
    exit 1
  fi
}
make other-name 30 "DNS:other.example"
make untrusted 30 "IP:127.0.0.1,DNS:localhost"

# openssl req takes no dates of its own; openssl ca does, from a request.
touch "$tmp/index.txt"
echo 01 >"$tmp/serial"
cat >"$tmp/ca.cnf" <<CONF
[ca]
default_ca = self
[self]
database = $tmp/index.txt
new_certs_dir = $tmp
serial = $tmp/serial
default_md = sha256
policy = any
copy_extensions = copy
[any]
commonName = supplied
CONF
if ! { openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -sha256 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -keyout "$tmp/expired.key.pem" -out "$tmp/expired.csr" &&
  openssl ca -batch -notext -config "$tmp/ca.cnf" -selfsign -keyfile "$tmp/expired.key.pem" \
    -in "$tmp/expired.csr" -out "$tmp/expired.cert.pem" \
    -startdate 20200101000000Z -enddate 20200102000000Z; } >"$tmp/log" 2>&1; then
  cat "$tmp/log" >&2
  exit 1
fi
rm -f "$tmp"/[0-9]*.pem
mv "$tmp"/*.pem "$dir/"
