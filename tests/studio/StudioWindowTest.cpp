// The studio window driven by keys alone through the file capture device:
// each prompt's file holds its own take, a take ends on the silence after
// speech, a take cut at the limit is not accepted without a question, another
// prompt's selection never receives a take, what is drawn (the recording
// colour, the chosen take's star, the whole prompt at the smallest size), a
// take killed mid-recording is there after a restart, and export leaves a
// rejected take out.
#include "MessageCapture.h"
#include "dialog/RecordTestEnv.h"
#include "graph/GraphWnd.h"
#include "widgets/ScrollingPrompt.h"
#include "studio/StudioWindow.h"
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rectest;
namespace fs = std::filesystem;

namespace {
constexpr double kMaxSeconds = 4.0;

// Speech-like input for prompt k, 6 s long: a burst from 0.3 + 0.4 k s (more
// silence before it than ends a take after it) to BurstEnd(k), with a ripple
// set by k, so that every byte tells whose input it is. longBurst goes on to
// the end (past the longest take).
double BurstEnd(int k) {
    return 0.9 + 0.5 * k;
}
std::vector<uint8_t> Input(int k, bool longBurst = false, double seconds = 6.0) {
    std::vector<uint8_t> v = BurstInput(seconds, 0.3 + 0.4 * k, longBurst ? seconds : BurstEnd(k));
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(v[i] + int((i * 7919 + size_t(k) * 104729) % 7) - 3);
    return v;
}


std::vector<PROMPT_ITEM> Prompts(const std::vector<std::string>& texts) {
    std::vector<PROMPT_ITEM> items;
    for (size_t k = 0; k < texts.size(); ++k) {
        const std::string id = std::string(1, char('a' + k)) + "0" + std::to_string(k + 1);
        items.push_back({id, id + ".wav", texts[k], int(k) + 1});
    }
    return items;
}

STUDIO_OPTIONS Options(const std::string& folder) {
    STUDIO_OPTIONS o;
    o.strFolder = folder;
    o.strScript = folder + ".tsv";
    o.nRate = 11025, o.nBits = 8;
    o.fMaxSeconds = kMaxSeconds;
    return o;
}

// Settings go to this process's folder, not the user's.
void PrivateSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(TempDir()));
}

void Key(StudioWindow& w, Qt::Key k) {
    QTest::keyClick(w.Frame().Widget(), k);
}

// Space, then the take's own end.
void RecordByKey(StudioWindow& w, const std::vector<uint8_t>& input, Qt::Key key = Qt::Key_Space) {
    WriteBytes(InFile(), input);
    Key(w, key);
    ASSERT_TRUE(w.Recording());
    ASSERT_TRUE(PumpUntil([&] { return !w.Recording(); }));
}

bool Red(QRgb p) {
    return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
}
bool Gold(QRgb p) {
    return qRed(p) > 150 && qGreen(p) > 80 && qGreen(p) < 170 && qBlue(p) < 70;
}
// Pixels of the takes strip's entry k that pass test.
int Pixels(StudioWindow& w, int k, bool (*test)(QRgb)) {
    QListWidget* strip = w.Frame().TakeStrip();
    const QImage shot = strip->viewport()->grab().toImage();
    const QRect r = strip->visualItemRect(strip->item(k)).intersected(shot.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += test(shot.pixel(x, y));
    return n;
}
} // namespace

// A script recorded by keys alone: Space, the automatic stop, Enter.
TEST(StudioWindow, KeysAloneRecordEachPromptIntoItsOwnFile) {
    PrivateSettings();
    MessageCapture boxes;
    const std::string folder = NewFolder("studio-keys");
    const std::vector<PROMPT_ITEM> prompts = Prompts({"one", "two two", "three three three", "four"});
    auto w = std::make_unique<StudioWindow>(Options(folder), prompts);
    std::string why;
    ASSERT_TRUE(w->Open(&why)) << why;
    w->Show(640, 400);
    ASSERT_TRUE(w->Frame().Widget()->windowTitle().startsWith("vokrec studio"));

    // a01: the state is drawn red while the take runs; it ends on the silence.
    WriteBytes(InFile(), Input(0));
    Key(*w, Qt::Key_Space);
    ASSERT_TRUE(w->Recording()) << boxes.last();
    QLabel* state = w->Frame().StateLabel();
    EXPECT_TRUE(Red(state->grab().toImage().pixel(3, state->height() / 2)));
    ASSERT_TRUE(PumpUntil([&] { return !w->Recording(); }));
    EXPECT_FALSE(Red(state->grab().toImage().pixel(3, state->height() / 2)));
    Key(*w, Qt::Key_Return);
    EXPECT_EQ(w->Prompt(), 1);

    // b02 records a take; moving on to c03 and pressing Enter writes nothing
    // there; back at b02 Enter saves b02's own take.
    RecordByKey(*w, Input(1));
    Key(*w, Qt::Key_Right);
    EXPECT_EQ(w->Prompt(), 2);
    EXPECT_EQ(w->ShownTake(), "");
    Key(*w, Qt::Key_Return);
    EXPECT_FALSE(fs::exists(folder + "/c03.wav"));
    EXPECT_EQ(w->Prompt(), 2);
    Key(*w, Qt::Key_Left);
    Key(*w, Qt::Key_Return);
    EXPECT_EQ(w->Prompt(), 2);

    // c03 speaks on past the longest take: cut, and Enter asks (No keeps it out).
    RecordByKey(*w, Input(2, true));
    EXPECT_NE(w->Frame().TakeStrip()->item(0)->text().indexOf("cut at the limit"), -1);
    boxes.answer = IDNO;
    Key(*w, Qt::Key_Return);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.last().find("cut at the limit"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/c03.wav"));
    EXPECT_EQ(w->Prompt(), 2);
    RecordByKey(*w, Input(2), Qt::Key_R);
    Key(*w, Qt::Key_Return);
    RecordByKey(*w, Input(3));
    Key(*w, Qt::Key_Return);
    EXPECT_EQ(boxes.texts.size(), 1u);
    // F1 lists the very table the keys are read from.
    Key(*w, Qt::Key_F1);
    int nKeys = 0;
    for (const STUDIO_KEY* k = StudioKeys(nKeys); nKeys-- > 0; ++k)
        EXPECT_NE(boxes.last().find(std::string(k->keys) + "\t" + k->what), std::string::npos) << k->keys;

    // Every prompt's file is its own take's marked part, from its own input;
    // every take but the cut one ended on its silence, before the limit.
    std::map<std::string, int> saved;
    for (const TAKE_ROW& r : ManifestRows(folder)) {
        const int k = r.strItem[0] - 'a';
        const std::vector<uint8_t> take = WavData(folder + "/" + r.strTake);
        ASSERT_FALSE(take.empty()) << r.strTake;
        const std::vector<uint8_t> input = Input(k, r.bCut);
        EXPECT_TRUE(std::equal(take.begin(), take.end(), input.begin())) << r.strTake;
        const double seconds = double(take.size()) / 11025;
        if (r.bCut) EXPECT_GE(seconds, kMaxSeconds - 0.3) << r.strTake;
        else EXPECT_TRUE(seconds > BurstEnd(k) + 0.9 && seconds < BurstEnd(k) + 1.6) << r.strTake << " " << seconds;
        if (r.strStatus != "saved") continue;
        ++saved[r.strFile];
        EXPECT_EQ(r.strFile, r.strItem);
        EXPECT_FALSE(r.bCut);
        const long first = std::lround(r.fStart * 11025);
        const std::vector<uint8_t> file = WavData(folder + "/" + r.strFile);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), take.begin() + first)) << r.strFile;
    }
    EXPECT_EQ(saved, (std::map<std::string, int>{{"a01.wav", 1}, {"b02.wav", 1}, {"c03.wav", 1}, {"d04.wav", 1}}));
    EXPECT_EQ(w->Frame().ProgressLabel()->text().left(18), "4 of 4 prompts, 0.");

    // A second take of a01: the star is drawn on the chosen (first) take only.
    w->SelectPrompt(0);
    RecordByKey(*w, Input(0), Qt::Key_R);
    ASSERT_EQ(w->Frame().TakeStrip()->count(), 2);
    EXPECT_GT(Pixels(*w, 0, Gold), 0);
    EXPECT_EQ(Pixels(*w, 1, Gold), 0);
    // Up shows the chosen take; Delete rejects it: a01.wav goes, the take stays.
    Key(*w, Qt::Key_Up);
    const std::string rejected = w->ShownTake();
    Key(*w, Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(folder + "/a01.wav"));
    EXPECT_TRUE(fs::exists(folder + "/" + rejected));
    EXPECT_EQ(Pixels(*w, 0, Gold), 0);

    // Closed and opened again: the same prompt and take are shown.
    w->Close();
    w.reset();
    StudioWindow again(Options(folder), prompts);
    ASSERT_TRUE(again.Open(&why)) << why;
    EXPECT_EQ(again.Prompt(), 0);
    EXPECT_EQ(again.ShownTake(), rejected);
    // Ctrl+F shows the prompts to do: a01 (its take rejected) alone.
    QTest::keyClick(again.Frame().Widget(), Qt::Key_F, Qt::ControlModifier);
    QListWidget* list = again.Frame().PromptList();
    for (int p = 0; p < 4; ++p) EXPECT_EQ(list->item(p)->isHidden(), p != 0) << p;
    // Closed in the middle of a take: the take stays, whole, with its row.
    WriteBytes(InFile(), Input(0, true));
    QTest::keyClick(again.Frame().Widget(), Qt::Key_Space);
    ASSERT_TRUE(again.Recording());
    ASSERT_TRUE(PumpUntil([&] { return fs::file_size(folder + "/takes/a01/a01.003.wav") > 5000; }));
    const std::string open = again.ShownTake();
    again.Close();
    EXPECT_FALSE(again.Recording());
    again.Session().Close();
    EXPECT_EQ(ManifestRows(folder).back().strTake, open);
    EXPECT_EQ(ManifestRows(folder).back().strStatus, "kept");
    const size_t bytes = WavData(folder + "/" + open).size();
    EXPECT_EQ(bytes + (bytes & 1), fs::file_size(folder + "/" + open) - 46); // a pad byte ends an odd chunk

    // Export uses the chosen takes and leaves the rejected one out.
    const std::string out = TempDir() + "/studio-export";
    const VokrecRun run = RunVokrec("export " + Quote(folder) + " " + Quote(out) + " --format ljspeech");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(out + "/wavs/a01.wav"));
    for (const char* id : {"b02", "c03", "d04"})
        EXPECT_EQ(WavData(out + "/wavs/" + std::string(id) + ".wav").size() > 0, true) << id;
}

// The whole prompt is drawn at the smallest size: in large type when it
// fits, smaller when it must, and scrolled when even the smallest does not.
TEST(StudioWindow, WholePromptShownAtTheSmallestSize) {
    PrivateSettings();
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "a long sentence goes on and on ";
    const struct {
        std::string text;
        bool scrolls;
    } rows[] = {
        {"Yes.", false},
        {"The birch canoe slid on the smooth planks, and the glue held the sheet to the dark blue "
         "background while the boy was there.", false},
        {"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645 \u0648\u0631\u062d\u0645\u0629 \u0627\u0644\u0644\u0647", false},
        {"\u4eca\u65e5\u306f\u3068\u3066\u3082\u3044\u3044\u5929\u6c17\u3067\u3059\u306d\u3002", false},
        {longText, true},
    };
    std::vector<std::string> texts;
    for (const auto& r : rows) texts.push_back(r.text);
    const std::string folder = NewFolder("studio-prompt");
    STUDIO_OPTIONS o = Options(folder);
    o.bSpeakerView = true;
    StudioWindow w(o, Prompts(texts));
    std::string why;
    ASSERT_TRUE(w.Open(&why)) << why;
    w.Show(640, 400);
    // Every part is named for assistive technology.
    for (QWidget* part : w.Frame().Widget()->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(part) || qobject_cast<QAbstractScrollArea*>(part);
        if (control && part->parentWidget() == w.Frame().Widget()) {
            EXPECT_FALSE(part->accessibleName().isEmpty()) << part->metaObject()->className();
        }
    }
    for (size_t k = 0; k < std::size(rows); ++k) {
        w.SelectPrompt(int(k));
        PumpPending();
        ScrollingPrompt* view = w.Frame().PromptView();
        QWidget* port = view->viewport();
        const QImage shot = port->grab().toImage();
        int top = shot.height(), bottom = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_GE(bottom, 0) << k; // something is drawn
        const bool scrolls = view->verticalScrollBar()->isVisible();
        EXPECT_EQ(scrolls, rows[k].scrolls) << k;
        // Not cut: the ink ends inside the view, or the rest is a scroll away.
        if (!scrolls) {
            EXPECT_LT(bottom, shot.height() - 2) << k;
            EXPECT_GT(top, 1) << k;
        }
        EXPECT_EQ(view->Label()->heightForWidth(port->width()) <= port->height(), !scrolls) << k;
        // The speaker's window shows the same prompt, in type at least as large.
        auto* speaker = w.Frame().SpeakerView()->findChild<ScrollingPrompt*>();
        ASSERT_TRUE(speaker && speaker->isVisible());
        EXPECT_EQ(speaker->Text(), view->Text());
        EXPECT_GE(speaker->PointSize(), view->PointSize()) << k;
    }
    w.Close();
}

// Run as a child by the test below: records until it is killed.
TEST(StudioChild, RecordsUntilKilled) {
    const char* folder = std::getenv("VOK_STUDIO_CHILD");
    if (!folder) GTEST_SKIP() << "run by KilledMidTake";
    WriteBytes(InFile(), Input(0, true, 60));
    STUDIO_OPTIONS o = Options(folder);
    o.fStopAfter = 0, o.fMaxSeconds = 600;
    StudioWindow w(o, Prompts({"one"}));
    std::string why;
    ASSERT_TRUE(w.Open(&why)) << why;
    Key(w, Qt::Key_Space);
    const std::string take = std::string(folder) + "/takes/a01/a01.001.wav";
    std::error_code ec;
    ASSERT_TRUE(PumpUntil([&] { return fs::file_size(take, ec) > 20000 && !ec; }));
    std::ofstream(std::string(folder) + "/ready").put('1');
    // No more events: the take stays as it is until the kill.
    sleep(60);
}

// kill -9 in the middle of a take: reopened, the take is there, whole as far
// as it was written, with its row, and shown.
TEST(StudioWindow, KilledMidTakeTheTakeIsThereAfterARestart) {
    PrivateSettings();
    const std::string folder = NewFolder("studio-killed");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("VOK_STUDIO_CHILD", folder.c_str(), 1);
        freopen("/dev/null", "w", stdout);
        execl("/proc/self/exe", "test_studio", "--gtest_filter=StudioChild.RecordsUntilKilled", nullptr);
        _exit(127);
    }
    const bool ready = PumpUntil([&] { return fs::exists(folder + "/ready"); });
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(ready);
    ASSERT_EQ(ManifestRows(folder).at(0).strStatus, "recording");

    StudioWindow w(Options(folder), Prompts({"one"}));
    std::string why;
    ASSERT_TRUE(w.Open(&why)) << why;
    const std::string take = "takes/a01/a01.001.wav";
    EXPECT_EQ(w.ShownTake(), take);
    EXPECT_EQ(w.Frame().TakeStrip()->count(), 1);
    const TAKE_ROW row = ManifestRows(folder).at(0);
    EXPECT_EQ(row.strStatus, "kept");
    const std::vector<uint8_t> data = WavData(folder + "/" + take);
    EXPECT_EQ(data.size(), fs::file_size(folder + "/" + take) - 46);
    EXPECT_GT(data.size(), 20000u);
    const std::vector<uint8_t> input = Input(0, true, 60);
    ASSERT_LT(data.size(), input.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), input.begin()));
    EXPECT_NEAR(row.fDuration, double(data.size()) / 11025, 0.001);
    w.Close();
}
