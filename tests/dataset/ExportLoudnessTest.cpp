// `vokrec export --loudness`: items measured by an independent meter
// (ffmpeg's ebur128 filter) at the target; an item whose true peak would
// pass -1 dBTP is brought less far and listed.
#include "ExportTestSupport.h"

namespace rectest {
namespace {

using audioref::FfmpegR128;

class ExportLoudness : public ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        // A manifest of two columns only: the others are not needed.
        PutText("session.csv", "file,text\r\nquiet.wav,Quiet one\r\nloud.wav,Loud one\r\n"
                               "clicks.wav,Clicks\r\n");
        ASSERT_TRUE(audioref::WriteWav(session + "/quiet.wav",
                                       audioref::Sweep(48000, 3.0, 100, 8000, 0.02), 48000,
                                       {16, false}));
        ASSERT_TRUE(audioref::WriteWav(session + "/loud.wav",
                                       audioref::Sweep(48000, 3.0, 300, 3000, 0.6), 48000,
                                       {16, false}));
        // A faint tone with near-full-scale clicks: at -23 LUFS it would clip.
        std::vector<double> clicks = audioref::Sweep(48000, 3.0, 400, 500, 0.005);
        for (size_t i = 4800; i < clicks.size(); i += 12000)
            clicks[i] = 0.95;
        ASSERT_TRUE(audioref::WriteWav(session + "/clicks.wav", clicks, 48000, {16, false}));
    }
};

TEST_F(ExportLoudness, ItemsAtTheTargetAndTheClippingOneReducedAndListed) {
    const VokrecRun r =
        Export({session, out, "--format", "ljspeech", "--rate", "22050", "--loudness", "-23"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* id : {"quiet", "loud"}) {
        const audioref::R128 m = FfmpegR128(out + "/wavs/" + id + ".wav");
        ASSERT_TRUE(std::isfinite(m.integrated)) << "ffmpeg did not measure " << id;
        EXPECT_NEAR(m.integrated, -23.0, 0.2) << id;
        EXPECT_EQ(r.out.find("\"item\":\"" + std::string(id) + ".wav\",\"loudness_lufs\""),
                  std::string::npos)
            << r.out;
    }
    const audioref::R128 c = FfmpegR128(out + "/wavs/clicks.wav");
    EXPECT_LE(c.truePeak, -1.0 + 0.2) << "true peak by ffmpeg";
    EXPECT_LT(c.integrated, -23.0 - 1.0) << "brought less far than the target";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex(R"("peak_limited":\[\{"item":"clicks.wav","loudness_lufs":(-?[0-9.]+),"true_peak_dbtp":(-?[0-9.]+)\}\])")))
        << r.out;
    EXPECT_NEAR(std::stod(m[1]), c.integrated, 0.2);
    EXPECT_NEAR(std::stod(m[2]), -1.0, 0.01);
    // No sample at full scale.
    for (double v : audioref::ReadWav(out + "/wavs/clicks.wav"))
        ASSERT_LT(std::fabs(v), 0.95);
}

// Too short to measure: as recorded. Too faint: raised by --max-gain-db only.
// Both with a note.
TEST_F(ExportLoudness, TooShortOrTooFaintIsWrittenWithANote) {
    std::filesystem::remove(session + "/clicks.wav");
    const std::vector<double> blip = audioref::Sweep(48000, 0.3, 500, 600, 0.25);
    ASSERT_TRUE(audioref::WriteWav(session + "/quiet.wav", blip, 48000, {16, false}));
    // Longer than the export holds in memory: measured, then read again.
    std::vector<double> faint = audioref::Sweep(48000, 24.0, 300, 3000, 0.004);
    ASSERT_TRUE(audioref::WriteWav(session + "/loud.wav", faint, 48000, {32, true}));
    const VokrecRun r =
        Export({session, out, "--format", "mfa", "--loudness", "-16", "--max-gain-db", "12.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"item\":\"quiet.wav\",\"note\":\"loudness cannot be measured"),
              std::string::npos)
        << r.out;
    const std::vector<double> written = audioref::ReadWav(out + "/speaker/quiet.wav");
    ASSERT_EQ(written.size(), blip.size());
    EXPECT_GT(audioref::DbBelow(written, blip), 80.0) << "unchanged but for rounding";
    EXPECT_NE(r.out.find("{\"item\":\"loud.wav\",\"note\":\"needs +"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("raised by +12.5 dB only"), std::string::npos) << r.out;
    for (double& v : faint)
        v *= std::pow(10.0, 12.5 / 20.0);
    EXPECT_GT(audioref::DbBelow(audioref::ReadWav(out + "/speaker/loud.wav"), faint), 80.0);
}

} // namespace
} // namespace rectest
