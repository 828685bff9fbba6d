// The studio through the sound server: a script recorded by keys alone (Space,
// the take's own end, Enter) while the word is spoken into the microphone feed
// in real time; each prompt's file is the word, whole, with little silence.
#include "MessageCapture.h"
#include "ServerDriver.h"
#include "studio/StudioWindow.h"
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace servertest;
using SoundServerStudio = ServerTest;

TEST_F(SoundServerStudio, ScriptRecordedByKeysWithTheWordSpokenInRealTime) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(TempDir()));
    MessageCapture boxes;
    const std::string folder = TempDir() + "/studio";
    std::filesystem::create_directories(folder);
    std::vector<PROMPT_ITEM> prompts;
    for (int k = 1; k <= 3; ++k)
        prompts.push_back({"w0" + std::to_string(k), "w0" + std::to_string(k) + ".wav", "the word", k});
    STUDIO_OPTIONS o; // 48000 Hz 16-bit, a second of silence ends a take
    o.strFolder = folder;
    o.strScript = folder + ".tsv";
    o.fMaxSeconds = 10;
    StudioWindow w(o, prompts);
    std::string why;
    ASSERT_TRUE(w.Open(&why)) << why;
    w.Show(640, 400);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(w.Prompt(), k);
        QTest::keyClick(w.Frame().Widget(), Qt::Key_Space);
        ASSERT_TRUE(w.Recording());
        Process player(PlayIntoMic(Word().feed), TempDir() + "/player.out");
        ASSERT_TRUE(player.Started());
        ASSERT_TRUE(PumpUntil([&] { return !w.Recording(); }, 15000));
        ASSERT_TRUE(player.Wait(5000));
        QTest::keyClick(w.Frame().Widget(), Qt::Key_Return);
    }
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
    const double word = double(Word().word.size()) / kCompareRate;
    for (const PROMPT_ITEM& p : prompts) {
        const std::vector<double> saved = WavSamples(folder + "/" + p.strFile);
        EXPECT_GE(BestCorrelation(saved, Word().word), 0.9) << p.strFile;
        // The word whole, with at most 0.4 s of silence each side.
        EXPECT_LE(double(saved.size()) / kCompareRate, word + 0.8) << p.strFile;
        const TAKE_ROW* chosen = w.Session().ChosenOf(p.nLine - 1);
        ASSERT_NE(chosen, nullptr) << p.strFile;
        EXPECT_FALSE(chosen->bCut);
        EXPECT_LT(double(WavSamples(folder + "/" + chosen->strTake).size()) / kCompareRate, 6.0)
            << "ended by its silence";
    }
    w.Close();
}
