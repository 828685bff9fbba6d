#!/usr/bin/env bash
# `vokrec analyse` runs without Qt or a sound library: the memory map of a
# running analyse (held waiting on its --from list) holds none, nor does the
# dynamic loader load one at any time of a whole run, nor of a whole
# `vokrec export`. As a check of the check,
# `vokrec devices` (which loads the recording module) does load Qt; a copy of
# the program without its module still analyses, and `devices` then says
# what it misses and exits 2.
#   tests/install/analyse-no-qt.sh path/to/vokrec path/to/sample.wav
set -euo pipefail
vokrec=$1 sample=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
libs='libQt[0-9A-Za-z]*|libportaudio|libasound'
export QT_QPA_PLATFORM=offscreen

mkfifo "$work/list"
"$vokrec" analyse --from "$work/list" >"$work/out.jsonl" &
pid=$!
exec 3>"$work/list" # the open of the list returns: the program runs
for _ in $(seq 100); do
    grep -q '\[stack\]' "/proc/$pid/maps" 2>/dev/null && grep -q libvokdll-core "/proc/$pid/maps" && break
    sleep 0.05
done
maps=$(cat "/proc/$pid/maps")
echo "$sample" >&3
exec 3>&-
wait "$pid"
pid=
grep -q libvokdll-core <<<"$maps" || { echo "the running analyse has no core library mapped"; exit 1; }
if grep -E "$libs" <<<"$maps"; then
    echo "a running vokrec analyse has these mapped"
    exit 1
fi
grep -q '"located":true' "$work/out.jsonl" || { echo "the analyse gave: $(cat "$work/out.jsonl")"; exit 1; }

loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -oE "file=[^ ]*" | sort -u; }
run=$(loaded "$vokrec" analyse "$sample")
if grep -E "$libs" <<<"$run"; then
    echo "vokrec analyse loads these"
    exit 1
fi
mkdir "$work/session"
cp "$sample" "$work/session/hello.wav"
printf 'file,text\r\nhello.wav,Hello.\r\n' >"$work/session/session.csv"
run=$(loaded "$vokrec" export "$work/session" "$work/ljs" --format ljspeech)
if grep -E "$libs" <<<"$run"; then
    echo "vokrec export loads these"
    exit 1
fi
grep -qx 'hello|Hello.|Hello.' "$work/ljs/metadata.csv" || { echo "the export wrote no metadata"; exit 1; }
grep -qE "$libs" <<<"$(loaded "$vokrec" devices)" || { echo "vokrec devices loads no Qt: the check sees nothing"; exit 1; }
cp "$vokrec" "$work/vokrec"
"$work/vokrec" analyse "$sample" | grep -q '"located":true' || { echo "no analyse without the module"; exit 1; }
set +e
err=$("$work/vokrec" devices 2>&1 >/dev/null)
rc=$?
set -e
[ $rc = 2 ] && grep -q "cannot load the recording module vokrec-gui.so" <<<"$err" ||
    { echo "devices without the module: status $rc, $err"; exit 1; }
echo "vokrec analyse: $(wc -l <<<"$run") files loaded, none of Qt or a sound library"
