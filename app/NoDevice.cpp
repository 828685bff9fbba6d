/*
 * Builds the advice printed when no capture device is found: shell lines that point ALSA at the
 * test-device configuration and feed it a raw file, and a sox line that makes that file from the
 * sample. The data folder is the installed one when its alsa-test.conf exists, else the source
 * tree's.
 */
#include "NoDevice.h"
#include <filesystem>

namespace {
// The folder holding alsa-test.conf and sample.wav: the installed one when it
// is there, else the source tree's (a build run where it was built).
std::string DataDir() {
    // With an error_code, exists reports false instead of throwing when a path cannot be checked.
    std::error_code ec;
    if (std::filesystem::exists(VOK_DATA_DIR "/alsa-test.conf", ec)) return VOK_DATA_DIR;
    if (std::filesystem::exists(VOK_SOURCE_DATA_DIR "/alsa-test.conf", ec))
        return VOK_SOURCE_DATA_DIR;
    // When neither copy exists the installed path is still named, and the last line then points at
    // the package.
    return VOK_DATA_DIR;
}
} // namespace

std::string NoDeviceHelp() {
    const std::string dir = DataDir();
    std::string text = "To record from a raw file instead (8-bit unsigned mono, 11025 samples per\n"
                       "second), load the test devices and name the file:\n"
                       "\n"
                       "  export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" +
                       dir +
                       "/alsa-test.conf\n"
                       "  export VOK_AUDIO_DEVICE=vok_file\n"
                       "  export VOK_TEST_INFILE=$PWD/speech.raw    # what \"Record\" records\n"
                       "  export VOK_TEST_OUTFILE=$PWD/played.raw   # what \"Play\" plays\n"
                       "  vokrec record --folder DIR --items NAME...\n"
                       "\n"
                       "Make speech.raw from any sound file, such as the short sample here:\n"
                       "  sox " +
                       dir +
                       "/sample.wav -t raw -r 11025 -e unsigned-integer -b 8 -c 1 speech.raw\n";
    // The last line tells where the named folder comes from: the package for the installed path,
    // the docs for the source tree.
    text += dir == VOK_DATA_DIR ? "(The libvokdll-dev package installs " + dir + ".)\n"
                                : std::string("(docs/test-devices.md has the details.)\n");
    return text;
}
