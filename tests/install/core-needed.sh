#!/usr/bin/env bash
# Checks the dynamic section of the core library and of vokrec: the core has
# its SONAME and needs neither Qt, PortAudio, ALSA nor libvokdll; vokrec needs
# the core and none of those either (the recording commands are in a module it
# loads on demand).
#   tests/install/core-needed.sh path/to/libvokdll-core.so path/to/vokrec
set -euo pipefail
core=$1 vokrec=$2
forbidden='^(libQt|libportaudio|libasound|libvokdll\.so|libX|libxcb|libGL)'
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
fail=0
soname=$(readelf -d "$core" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libvokdll-core.so.1 ] || { echo "core SONAME is '$soname'"; fail=1; }
for f in "$core" "$vokrec"; do
    list=$(needed "$f")
    [ -n "$list" ] || { echo "$f: no NEEDED entries read"; fail=1; }
    bad=$(grep -E "$forbidden" <<<"$list" || true)
    [ -z "$bad" ] || { echo "$f needs: $bad"; fail=1; }
    echo "$(basename "$f") needs: $(tr '\n' ' ' <<<"$list")"
done
grep -qx libvokdll-core.so.1 <<<"$(needed "$vokrec")" || { echo "vokrec does not need the core"; fail=1; }
exit $fail
