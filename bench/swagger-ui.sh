#!/usr/bin/env bash
# compare.sh on a real third-party web application instead of the sample pages: swagger-ui's
# static distribution (the npm package swagger-ui-dist, installed once into a cache folder),
# served on loopback by the sample server, drawing an API description of ours. Its "load" is the
# moment the UI has been drawn: the initializer posts "load /" two animation frames after
# swagger-ui reports that it has rendered the description.
#
# Usage: swagger-ui.sh --build DIR [any other compare.sh option]...
#   QUILLMOOR_BENCH_NPM  the cache folder (default: <XDG cache>/quillmoor-bench/npm)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${QUILLMOOR_BENCH_NPM:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmoor-bench/npm}
dist=$cache/node_modules/swagger-ui-dist
if [[ ! -f $dist/swagger-ui-bundle.js ]]; then
  mkdir -p "$cache"
  npm install --prefix "$cache" --no-audit --no-fund --ignore-scripts swagger-ui-dist@5 >&2
fi
echo "swagger-ui-dist $(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$dist/package.json")" >&2

site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
cp -r "$dist/." "$site/"
cat >"$site/swagger-initializer.js" <<'EOF'
window.onload = () => {
  const drawn = () => requestAnimationFrame(() => requestAnimationFrame(() =>
    fetch("/__control/log", {method: "POST", body: "load / swagger-ui", keepalive: true})));
  window.ui = SwaggerUIBundle({
    url: "/openapi.json",
    dom_id: "#swagger-ui",
    presets: [SwaggerUIBundle.presets.apis, SwaggerUIStandalonePreset],
    layout: "StandaloneLayout",
    onComplete: drawn,
  });
};
EOF
python3 - "$site/openapi.json" <<'EOF'
import json, sys
# A lending library's API: enough operations and schemas for a page of some size.
def op(summary, tag, params=(), body=None, answer="Book"):
    o = {"summary": summary, "tags": [tag], "parameters": [
        {"name": p, "in": "path" if p.endswith("Id") else "query", "required": p.endswith("Id"),
         "schema": {"type": "string"}} for p in params],
         "responses": {"200": {"description": "done", "content": {"application/json": {
             "schema": {"$ref": f"#/components/schemas/{answer}"}}}},
             "404": {"description": "not found"}}}
    if body:
        o["requestBody"] = {"content": {"application/json": {"schema": {"$ref": f"#/components/schemas/{body}"}}}}
    return o
paths = {}
for thing, tag in (("book", "books"), ("member", "members"), ("loan", "loans"), ("branch", "branches")):
    name = thing.capitalize()
    paths[f"/{tag}"] = {"get": op(f"List {tag}", tag, ("page", "size", "sort"), answer=name),
                        "post": op(f"Add a {thing}", tag, body=name, answer=name)}
    paths[f"/{tag}/{{{thing}Id}}"] = {"get": op(f"One {thing}", tag, (f"{thing}Id",), answer=name),
                                      "put": op(f"Change a {thing}", tag, (f"{thing}Id",), name, name),
                                      "delete": op(f"Remove a {thing}", tag, (f"{thing}Id",), answer=name)}
def schema(*fields):
    return {"type": "object", "properties": {f: {"type": "string"} for f in fields}}
spec = {"openapi": "3.0.3", "info": {"title": "Lending library", "version": "1.0.0",
        "description": "The books, members, loans and branches of a lending library."},
        "paths": paths, "components": {"schemas": {
            "Book": schema("id", "title", "author", "isbn", "published", "branch"),
            "Member": schema("id", "name", "email", "joined", "card"),
            "Loan": schema("id", "book", "member", "out", "due", "returned"),
            "Branch": schema("id", "name", "address", "opens", "closes")}}}
with open(sys.argv[1], "w") as f:
    json.dump(spec, f, indent=1)
EOF

"$here/compare.sh" --static "$site" "$@"
