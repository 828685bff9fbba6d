#!/usr/bin/env bash
# `vokrec export` of a session with hard texts (Unicode spaces, Kaldi's
# reserved symbols, ids that collide, leading quotes, '|'), read back as the
# field reads each layout: Python's csv module with each reader's settings
# for the pipe and CSV layouts, and Kaldi's own utils/validate_data_dir.sh
# --no-feats for the Kaldi directory. Kaldi's scripts are looked for in
# $VOK_KALDI_UTILS (a folder holding utils/validate_data_dir.sh,
# utils/validate_text.pl, utils/spk2utt_to_utt2spk.pl).
#   tests/dataset/export-readers.sh path/to/vokrec [kaldi]
# Without "kaldi" the csv readers' checks run; with it, Kaldi's validator runs
# as well, or the run ends with status 77 (skipped) when the scripts are not
# there.
set -euo pipefail
vokrec=$1
if [ "${2:-}" = kaldi ] &&
    { [ -z "${VOK_KALDI_UTILS:-}" ] || [ ! -x "$VOK_KALDI_UTILS/utils/validate_data_dir.sh" ]; }; then
    echo "Kaldi's utils not found (set VOK_KALDI_UTILS): validate_data_dir.sh skipped"
    exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
s=$tmp/session
mkdir -p "$s"
python3 - "$s" <<'PY'
import sys, wave, struct, math
s = sys.argv[1]
rows = [
    ("n1.wav", "a\u00a0b  c", "s1"), ("n2.wav", "x\u202fy\tz", "s1"),
    ("n3.wav", "\u3000ideographic", "s2"), ("r1.wav", "say #0 now", "s1"),
    ("r2.wav", "<s> hello", "s2"), ("b-1.wav", "collides one", "a"),
    ("1.wav", "collides two", "a-b"), ("q1.wav", '"Quoted" first', "s1"),
    ('"q.wav', "plain", "s1"), ("sp.wav", "plain too", '"bob'),
    ("bar.wav", "left|right", "s2"),
]
def field(t):
    return '"' + t.replace('"', '""') + '"' if any(c in t for c in ',"\r\n') else t
with open(s + "/session.csv", "w", newline="") as f:
    f.write("file,text,speaker\r\n")
    for name, text, spk in rows + [("/tmp/abs.wav", "absolute", "s1")]:
        f.write(",".join(field(x) for x in (name, text, spk)) + "\r\n")
for i, (name, _, _) in enumerate(rows):
    with wave.open(s + "/" + name, "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(k * (0.01 + i / 500))))
                               for k in range(24000)))
PY
for f in ljspeech piper coqui audiofolder kaldi; do
    "$vokrec" export "$s" "$tmp/$f/" --format "$f" --rate 16000 >"$tmp/$f.json"
done
python3 - "$s" "$tmp" <<'PY'
import csv, json, re, sys
s, tmp = sys.argv[1], sys.argv[2]
manifest = {r["file"][:-4]: r for r in csv.DictReader(open(s + "/session.csv", newline=""))}
def check(fmt, rows, key):
    summary = json.load(open(f"{tmp}/{fmt}.json"))
    assert len(rows) == summary["written"], (fmt, len(rows), summary)
    for r in rows:
        m = manifest[key(r)]
        for col, want in (("text", m["text"]), ("speaker", m["speaker"])):
            if col in r:
                assert r[col] == want, (fmt, col, r[col], want)
    return summary
read = lambda f, **kw: list(csv.reader(open(f"{tmp}/{f}/metadata.csv", newline="", encoding="utf-8"), **kw))
# LJSpeech as torchaudio reads it: '|' and no quoting.
rows = read("ljspeech", delimiter="|", quoting=csv.QUOTE_NONE)
assert all(len(r) == 3 and r[1] == r[2] for r in rows), rows
check("ljspeech", [{"id": r[0], "text": r[1]} for r in rows], lambda r: r["id"])
# Piper's csv.reader(delimiter="|") with default quoting; two speakers here.
rows = read("piper", delimiter="|")
assert all(len(r) == 3 for r in rows), rows
check("piper", [{"id": r[0], "speaker": r[1], "text": r[2]} for r in rows], lambda r: r["id"])
# Coqui's "coqui" formatter: a header, '|', default quoting.
rows = read("coqui", delimiter="|")
assert rows[0] == ["audio_file", "text", "speaker_name"] and all(len(r) == 3 for r in rows)
check("coqui", [{"f": r[0], "text": r[1], "speaker": r[2]} for r in rows[1:]], lambda r: r["f"][5:-4])
# AudioFolder: RFC 4180 with a header.
rows = list(csv.DictReader(open(f"{tmp}/audiofolder/metadata.csv", newline="", encoding="utf-8")))
check("audiofolder", [{"f": r["file_name"], "text": r["transcription"], "speaker": r["speaker_id"]}
                      for r in rows], lambda r: r["f"][:-4])
# Kaldi: the reserved symbols and the speaker extending another's id left out.
k = json.load(open(f"{tmp}/kaldi.json"))
out = {n["item"]: n["reason"] for n in k["left_out"]}
for item, why in (("r1.wav", "#0"), ("r2.wav", "<s>"), ("1.wav", "extends the speaker id a"),
                  ("/tmp/abs.wav", "not a file directly in the folder")):
    assert why in out.get(item, ""), (item, out)
text = open(f"{tmp}/kaldi/text", encoding="utf-8").read()
assert "s1-n1 a b c\n" in text and "s1-n2 x y z\n" in text and "s2-n3 ideographic\n" in text, text
scp = open(f"{tmp}/kaldi/wav.scp").read()
assert "//" not in scp and re.search(r"^s1-n1 /\S+/kaldi/wav/s1-n1\.wav$", scp, re.M), scp
PY
[ "${2:-}" = kaldi ] || exit 0
(cd "$VOK_KALDI_UTILS" && utils/validate_data_dir.sh --no-feats "$tmp/kaldi")
