#!/bin/sh
# Every DOSBox test of the DOS programs. usage: run_dosbox_tests.sh BUILD_DIR
set -u
build=$1
here=$(dirname "$0")
vectors=$here/../vectors/data
status=0
python3 "$here/run_dosbox_probe.py" "$build" || status=1
python3 "$here/run_dosbox_vectors.py" "$build" "$vectors"/*.json || status=1
python3 "$here/run_dosbox_vectors.py" --leave-paragraphs 5000 "$build" "$vectors"/*.json || status=1
python3 "$here/run_dosbox_bad_input.py" "$build" "$vectors" || status=1
python3 "$here/run_dosbox_self_test.py" "$build" || status=1
python3 "$here/run_dosbox_askyn.py" "$build" || status=1
exit $status
