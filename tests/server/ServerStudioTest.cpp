// The studio through the sound server: a script recorded by keys alone (Space,
// the take's own end, Enter) while people's words are spoken into the
// microphone feed in real time; each prompt's file is its own word, whole,
// with little silence.
#include "MessageCapture.h"
#include "ServerDriver.h"
#include "session/TakeLog.h"
#include "studio/StudioWindow.h"
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace servertest;
using SoundServerStudio = ServerTest;

// The prompts: recorded English words, each cut to its speech (-40 dB).
const char* const kWords[] = {"car", "dog", "fix", "gas", "hot", "jet", "key", "pet", "sky", "saw"};

TEST_F(SoundServerStudio, ScriptRecordedByKeysWithWordsSpokenInRealTime) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(TempDir()));
    MessageCapture boxes;
    const std::string folder = TempDir() + "/studio";
    std::filesystem::create_directories(folder);
    std::vector<PROMPT_ITEM> prompts;
    std::vector<Speech> spoken;
    for (const char* word : kWords) {
        const std::string cut = TempDir() + "/" + word + "-cut.wav";
        ASSERT_EQ(servertest::Run("sox /usr/share/klettres/en/syllab/" + std::string(word) +
                                  ".ogg " + cut +
                                  " silence 1 0.01 1% reverse silence 1 0.01 1% reverse"),
                  0)
            << "sox or klettres-data missing (scripts/deps installs them)";
        spoken.push_back(SpeechOf(cut, word));
        prompts.push_back({word, word + std::string(".wav"), word, int(prompts.size()) + 1});
    }
    STUDIO_OPTIONS o; // 48000 Hz 16-bit, a second of silence ends a take
    o.strFolder = folder;
    o.strScript = folder + ".tsv";
    o.fMaxSeconds = 10;
    StudioWindow w(o, prompts);
    std::string why;
    ASSERT_TRUE(w.Open(&why)) << why;
    w.Show(640, 400);
    for (size_t k = 0; k < prompts.size(); ++k) {
        ASSERT_EQ(w.Prompt(), int(k));
        QTest::keyClick(w.Frame().Widget(), Qt::Key_Space);
        ASSERT_TRUE(w.Recording());
        Process player(PlayIntoMic(spoken[k].feed), TempDir() + "/player.out");
        ASSERT_TRUE(player.Started());
        ASSERT_TRUE(PumpUntil([&] { return !w.Recording(); }, 15000));
        ASSERT_TRUE(player.Wait(5000));
        QTest::keyClick(w.Frame().Widget(), Qt::Key_Return);
    }
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
    for (size_t k = 0; k < prompts.size(); ++k) {
        const std::vector<double> saved = WavSamples(folder + "/" + prompts[k].strFile);
        const std::vector<double>& word = spoken[k].word;
        long lag = 0;
        const double own = BestCorrelation(saved, word, &lag);
        EXPECT_GE(own, 0.9) << prompts[k].strFile;
        for (size_t j = 0; j < prompts.size(); ++j)
            EXPECT_TRUE(j == k || BestCorrelation(saved, spoken[j].word) < own)
                << kWords[j] << " in " << prompts[k].strFile;
        // The speech's first and last samples inside the file, at most 0.4 s
        // of silence each side.
        const long before = -lag, after = long(saved.size()) - (before + long(word.size()));
        EXPECT_GE(before, 0) << prompts[k].strFile;
        EXPECT_GE(after, 0) << prompts[k].strFile;
        EXPECT_LE(before, 0.4 * kCompareRate) << prompts[k].strFile;
        EXPECT_LE(after, 0.4 * kCompareRate) << prompts[k].strFile;
        const TAKE_ROW* chosen = w.Session().ChosenOf(int(k));
        ASSERT_NE(chosen, nullptr) << prompts[k].strFile;
        EXPECT_FALSE(chosen->bCut);
        EXPECT_LT(double(WavSamples(folder + "/" + chosen->strTake).size()) / kCompareRate, 6.0)
            << "ended by its silence";
    }
    w.Close();
    // Every prompt has one saved row: its take, saved as its file.
    std::ostringstream text;
    text << std::ifstream(folder + "/" + TAKE_LOG::kManifest).rdbuf();
    std::vector<TAKE_ROW> rows;
    ASSERT_TRUE(TAKE_LOG::ParseManifest(text.str(), rows, why)) << why;
    std::vector<std::string> saved, files;
    for (const TAKE_ROW& r : rows)
        if (r.strStatus == TAKE_LOG::kSaved) saved.push_back(r.strItem + " " + r.strFile);
    for (const PROMPT_ITEM& p : prompts)
        files.push_back(p.strFile + " " + p.strFile);
    EXPECT_EQ(saved, files);
}
