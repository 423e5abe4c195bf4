#!/usr/bin/env bash
# The Debian package as `make package` makes it: the MIT (Expat) licence of the sources' LICENSE
# in its copyright file, under the developers' name; cups-client recommended, since labels go
# through lp by default; and lintian clean (errors and warnings) when lintian is installed.
set -euo pipefail
build=$1
source=$2
for tool in cpack dpkg-deb; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
  { echo "FAIL: cpack failed:"; cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/sermora_*.deb)

recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw cups-client <<< "$recommends" || { echo "FAIL: Recommends is '$recommends'"; exit 1; }

copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/sermora/copyright)
grep -qx 'Copyright: 2026 The Sermora and Deckrun developers' <<< "$copyright" ||
  { echo "FAIL: the copyright file names no holder:"; echo "$copyright"; exit 1; }
grep -qx 'License: Expat' <<< "$copyright" || { echo "FAIL: no Expat licence"; exit 1; }
grep -qx 'Copyright (c) 2026 The Sermora and Deckrun developers' "$source/LICENSE" ||
  { echo "FAIL: LICENSE names no holder"; exit 1; }
# The licence text of the copyright file (after "License: Expat", one space in, "." for an
# empty line) is the one in LICENSE, from its permission notice on.
in_package=$(sed -n '/^License: Expat$/,/^$/{/^License:/d;s/^ \.$//;s/^ //;p}' <<< "$copyright")
in_sources=$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")
[ "$in_package" = "$in_sources" ] ||
  { echo "FAIL: the package's licence text differs from LICENSE:"; diff <(echo "$in_package") <(echo "$in_sources"); exit 1; }

if command -v lintian > /dev/null; then
  lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 ||
    { echo "FAIL: lintian:"; cat "$work/lintian.log"; exit 1; }
else
  echo "lintian is not installed: not checked"
fi
echo "package: licence, recommends and lintian as they should be"
