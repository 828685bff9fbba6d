#!/usr/bin/env bash
# Fails when a file outside the window layer (src/gui/platform and the
# widgets of src/gui/widgets) includes a Qt header, or one outside the sound layer (src/gui/sound) a PortAudio, ALSA or
# sound-server header: the library's own code, the host program, the
# resources and the examples reach the window system and the sound system
# only through those two parts. (The build refuses such a line in a part too;
# this also covers app/, resources/ and examples/.)
#   tests/install/platform-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
inc='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
check() { # pattern allowed-prefix what
    grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' "$inc($1)[>\"]" \
        src app resources examples 2>/dev/null | grep -vE "^($2)" || true
}
qt=$(check 'Q[A-Za-z]+|Qt[A-Za-z]*/[^>"]*|qt[^>"]*' 'src/gui/platform/|src/gui/widgets/')
sound=$(check 'portaudio\.h|pa_[a-z_]+\.h|alsa/[^>"]*|pulse/[^>"]*' src/gui/sound/)
if [ -n "$qt$sound" ]; then
    echo "Qt included outside src/gui/platform and src/gui/widgets, or a sound header outside src/gui/sound:"
    printf '%s\n' "$qt" "$sound" | sed '/^$/d'
    exit 1
fi
echo "no Qt header outside src/gui/platform and src/gui/widgets, no sound header outside src/gui/sound"
