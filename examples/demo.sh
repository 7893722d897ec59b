#!/usr/bin/env bash
# Packs the sample package into a self-extractor with the extractor of a
# build folder as its program, then runs it into a fresh folder.
#
#   examples/demo.sh BUILD                 answers "Continue?" with Y for you
#   examples/demo.sh BUILD --interactive   you answer the question yourself
set -euo pipefail

build=$(cd "${1:?usage: examples/demo.sh BUILD [--interactive]}" && pwd)
mode=${2:-}
examples=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/meldor-demo.XXXXXX")
echo "== packing $examples/package into $work/SETUP.EXE"
"$build/meldor-pack" create --stub "$build/meldor" \
  --comment-file "$examples/comment.txt" \
  --entry-comment 'DOCS\ORDER.TXT'="$examples/order-note.txt" \
  "$work/SETUP.EXE" "$examples/package"

mkdir "$work/install"
echo
echo "== running SETUP.EXE /P in $work/install"
cd "$work/install"
if [ "$mode" = "--interactive" ]; then
  "$work/SETUP.EXE" /P
else
  printf 'Y' | "$work/SETUP.EXE" /P
fi
echo
echo
echo "== unpacked into $work/install:"
find . -type f | sort
