#!/bin/sh
# An install into a fresh prefix: exactly the product's files, accepted by the tools that read
# them, with the icons where the hicolor theme looks, and the files agreeing with each other.
set -eu
. "$(dirname "$0")/harness.sh"

prefix=$work/prefix
install_build "$prefix"
id=com.norvane.quillmoor
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
check "installs the product's files and nothing else (no test builds, no benchmarks)" \
  same "$(expected_files)" "$installed"

check "desktop-file-validate accepts the launcher entry" desktop-file-validate "$desktop"
check "appstreamcli accepts the metainfo" appstreamcli validate --no-net "$metainfo"

program=$(desktop_key "$desktop" Exec)
check "the entry's Exec is the installed program" test -x "$prefix/bin/${program%% *}"
# A link of the program's scheme (quillmoor:<path>) reaches it as its one argument.
check "the entry's Exec takes one URL" same "quillmoor %u" "$program"
check "the entry handles the program's link scheme" \
  same "x-scheme-handler/quillmoor;" "$(desktop_key "$desktop" MimeType)"

launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
check "the metainfo launches the installed entry" same "$(basename "$desktop")" "$launchable"

release=$(sed -n 's:.*<release version="\([^"]*\)" date="\([^"]*\)".*:\1 \2:p' "$metainfo")
release_version=${release% *}
release_date=${release#* }
check "the metainfo's release is the project's version" same "$version" "$release_version"

zcat "$prefix/share/doc/quillmoor/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version || true)
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date || true)" +%F || true)
check "the changelog's last entry is the same release" \
  same "$version $release_date" "$changelog_version $changelog_date"

# The hicolor theme finds an icon only in the folders that its index lists, under the entry's
# Icon name.
icon=$(desktop_key "$desktop" Icon)
hicolor_index=/usr/share/icons/hicolor/index.theme
while read -r folder kind; do
  file=$prefix/share/icons/hicolor/$folder/apps/$icon.$kind
  check "icon $folder: installed under the entry's Icon name" test -f "$file"
  check "icon $folder: a folder of the hicolor theme" grep -qx "\[$folder/apps\]" "$hicolor_index"
  if [ "$kind" = png ]; then
    check "icon $folder: drawn at that size" same "$folder" "$(identify -format '%wx%h' "$file")"
  fi
done <<TABLE
32x32 png
128x128 png
256x256 png
scalable svg
TABLE

# The scalable icon is drawn by hand: it must show what the bundle icons show.
hicolor=$prefix/share/icons/hicolor
gdk-pixbuf-thumbnailer -s 256 "$hicolor/scalable/apps/$icon.svg" "$work/scalable-256.png" || true
difference=$(compare -metric RMSE "$work/scalable-256.png" "$hicolor/256x256/apps/$icon.png" \
  null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
check "the scalable icon at 256 px matches the 256 px bundle icon (RMSE ${difference:-?} < 0.02)" \
  awk -v d="${difference:-1}" 'BEGIN { exit !(d < 0.02) }'

finish
