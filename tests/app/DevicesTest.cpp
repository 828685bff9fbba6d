// `vokrec devices`, the `--device` choice and the dialog's device option, with
// the test devices (vok_file_in, vok_file_out, vok_file, default).
#include "dialog/DlgDriver.h"
#include "sound/AudioSystem.h"
#include "sound/WaveIn.h"
#include <gtest/gtest.h>

using namespace rectest;

namespace {
// Asks the wave-in API for the capabilities of WAVE_MAPPER and returns its name, or an empty
// string when the query fails, so a failed lookup fails the comparisons below instead of aborting
// the test.
std::string CaptureDeviceName() {
    WAVEINCAPS caps{};
    if (waveInGetDevCaps(WAVE_MAPPER, &caps, sizeof caps) != MMSYSERR_NOERROR) return "";
    return caps.szPname;
}
} // namespace

// Each direction lists only the devices that work in it.
TEST(DevicesCommand, ListsEachDirectionsDevicesAndMarksTheDefault) {
    const VokrecRun r = RunVokrec("devices");
    ASSERT_EQ(r.status, 0) << r.err;
    // vok_file works in both directions and so appears under both headings, while default is
    // marked with '*'.
    EXPECT_EQ(r.out, "capture:\n  vok_file_in\n  vok_file\n* default\n"
                     "playback:\n  vok_file_out\n  vok_file\n* default\n");
    // --all is not an option of the devices command, so it ends as a usage error with status 2.
    EXPECT_EQ(RunVokrec("devices --all").status, 2);
}

TEST(DevicesCommand, UnknownOrAmbiguousDeviceIsOneLineAndExitsThree) {
    struct Case {
        const char* name;
        const char* line;
    };
    // 'vok' is part of three device names, so it is refused as ambiguous with those three listed;
    // 'usb' matches none, and the line lists all four devices.
    for (const Case& c :
         {Case{"vok", "vokrec record: more than one device 'vok'; it matches: vok_file_in, "
                      "vok_file_out, vok_file\n"},
          Case{"usb", "vokrec record: no device 'usb'; devices: vok_file_in, vok_file_out, "
                      "vok_file, default\n"}}) {
        const VokrecRun r =
            RunVokrec(std::string("record --folder /tmp --items a --device ") + c.name);
        EXPECT_EQ(r.status, 3) << c.name;
        EXPECT_EQ(r.err, c.line);
    }
}

TEST(DevicesCommand, ExactNameOrUniquePartFindsOneDevice) {
    struct Case {
        const char* wanted;
        int matches;
        const char* first;
    };
    // An exact name wins over being part of longer names ('vok_file' gives one match), matching
    // ignores case, and any unique part finds its device. Even with no match ('zzz') the test
    // requires names to be non-empty and to start with vok_file_in.
    for (const Case& c : {Case{"vok_file", 1, "vok_file"}, Case{"VOK_FILE_IN", 1, "vok_file_in"},
                          Case{"le_ou", 1, "vok_file_out"}, Case{"file", 3, "vok_file_in"},
                          Case{"zzz", 0, "vok_file_in"}}) {
        std::vector<std::string> names;
        EXPECT_EQ(AudioSystem::FindDevice(c.wanted, names), c.matches) << c.wanted;
        ASSERT_FALSE(names.empty()) << c.wanted;
        EXPECT_EQ(names.front(), c.first) << c.wanted;
    }
}

// The dialog's device option takes the place of VOK_AUDIO_DEVICE while it runs
// and gives the earlier choice back when it goes.
TEST(DevicesCommand, DialogOptionSelectsTheDeviceWhileItRuns) {
    EnvGuard env("VOK_AUDIO_DEVICE", "default");
    // Checks the starting choice first, so the comparison after the dialog shows a restored choice
    // rather than one that never changed.
    ASSERT_EQ(CaptureDeviceName(), "default");
    const char* names[] = {"a01"};
    {
        DlgRecord d(TempDir().c_str(), names, 1);
        RECORD_OPTIONS o;
        o.strDevice = "vok_file_in";
        d.SetOptions(o);
        std::string during;
        // The lambda runs while the dialog is up; EndDialog(IDCANCEL) closes it so runWith can
        // return.
        runWith(d, [&] {
            during = CaptureDeviceName();
            d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(during, "vok_file_in");
    }
    EXPECT_EQ(CaptureDeviceName(), "default");
}

// The dialog records through the device its option names.
TEST(DevicesCommand, DialogRecordsFromTheDeviceItsOptionNames) {
    EnvGuard env("VOK_AUDIO_DEVICE", "default");
    const std::vector<uint8_t> input = BurstInput(3.0, 0.5, 1.0);
    WriteBytes(InFile(), input);
    const char* names[] = {"a01"};
    DlgRecord d(TempDir().c_str(), names, 1);
    RECORD_OPTIONS o;
    o.strDevice = "vok_file_in";
    d.SetOptions(o);
    runWith(d, [&] {
        EXPECT_EQ(CaptureDeviceName(), "vok_file_in");
        recordToTheEnd(d);
        // 2 * 11025 - 1 is the last sample index of the first two seconds at 11025 Hz, so samples
        // 0 to 22049 are compared; the burst from 0.5 s to 1.0 s lies inside that span.
        EXPECT_EQ(recorded(d, 0, 2 * 11025 - 1), expected(input, 0, 2 * 11025 - 1));
        d.EndDialog(IDCANCEL);
    });
}
