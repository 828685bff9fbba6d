#!/usr/bin/env bash
# A core part cannot include a gui header: the probe builds with a core
# part's include path, and fails to build, not finding the header, as soon
# as it includes one of src/gui.
#   tests/install/layering.sh BUILD_DIR
set -uo pipefail
b=$1
cmake --build "$b" --target vok_layering_core >/dev/null || { echo "the probe without a gui header does not build"; exit 1; }
out=$(cmake --build "$b" --target vok_layering_gui 2>&1) && { echo "a core source including dialog/DlgRecord.h built"; exit 1; }
grep -q 'dialog/DlgRecord.h: No such file' <<<"$out" || { echo "the probe failed for another reason:"; echo "$out"; exit 1; }
echo "a core source including a gui header does not build"
