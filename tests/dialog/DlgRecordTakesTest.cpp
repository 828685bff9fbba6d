// Keeping every take, through the file capture device and the real dialog:
// each recording is a take file equal to what was recorded, "take k of n" and
// the step buttons choose the take that Save saves, the rows and statuses
// follow, a repeated save writes nothing, the folder is one session's, and
// closing with a session aid asks before an unsaved take goes.
#include "DlgDriver.h"
#include "MessageCapture.h"
#include "audio/WavReader.h"
#include "graph/GraphWnd.h"
#include "graph/LevelMeterWnd.h"
#include "support/FolderLock.h"
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>

using namespace rectest;
namespace fs = std::filesystem;

namespace {
// A burst the locator finds, its place and a ripple set by k, so that each
// byte tells which take and where in the input it came from.
std::vector<uint8_t> TakeInput(int k) {
    std::vector<uint8_t> v = BurstInput(3.0, 0.5 + 0.1 * (k % 4), 1.2 + 0.05 * (k % 5));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(v[i] + int((i * 7919 + size_t(k) * 104729) % 7) - 3);
    return v;
}

std::string text(DlgRecord& d, int id) {
    CControl* c = d.GetDlgItem(id);
    return c ? c->GetWindowText() : "(none)";
}


ino_t Inode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The samples of row's take between its markers, as a save writes them.
std::vector<uint8_t> MarkedPart(const std::string& folder, const TAKE_ROW& r) {
    const std::vector<uint8_t> take = WavData(folder + "/" + r.strTake);
    const long first = std::lround(r.fStart * r.nRate), end = std::lround(r.fEnd * r.nRate);
    if (first < 0 || end > long(take.size()) || first >= end) return {};
    return std::vector<uint8_t>(take.begin() + first, take.begin() + end);
}

// Per item file, its saved rows; each item file equals its saved take's
// marked part; every row's take is on disk.
std::map<std::string, int> CheckRows(const std::string& folder) {
    std::map<std::string, int> saved;
    for (const TAKE_ROW& r : ManifestRows(folder)) {
        EXPECT_FALSE(WavData(folder + "/" + r.strTake).empty()) << r.strTake;
        if (r.strStatus != "saved") continue;
        ++saved[r.strFile];
        EXPECT_EQ(WavData(folder + "/" + r.strFile), MarkedPart(folder, r))
            << r.strFile << " from " << r.strTake;
    }
    return saved;
}

RECORD_OPTIONS KeepTakes() {
    RECORD_OPTIONS o;
    o.bKeepTakes = 1;
    return o;
}

// Records input to the end; its last sample.
long RecordTake(DlgRecord& d, const std::vector<uint8_t>& input) {
    WriteBytes(InFile(), input);
    recordToTheEnd(d);
    return d.GetWaveChan()->GetLastSavedSample();
}

// A key press into the dialog made the active window first (a save's popup
// may have taken that).
void key(DlgRecord& d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* w = d.GetSafeHwnd();
    if (!w->isActiveWindow()) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    QTest::keyClick(w, k, m);
}

// Something is drawn: not every pixel is the background's.
bool HasInk(const QImage& band) {
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            if (band.pixel(x, y) != band.pixel(0, 0)) return true;
    return false;
}

// The middle of the band above the plot, where the title is drawn.
QImage TitleBand(DlgRecord& d) {
    const QImage g = d.m_pGraphWnd->GetImage();
    return g.copy(g.width() / 5, 0, 3 * g.width() / 5, 27);
}

const char* kItems[] = {"a01.wav", "b02.wav", "c03.wav"};
} // namespace

// Three takes of one item are three files, each equal to what was recorded
// byte for byte, with a row each; nothing is saved as the item meanwhile.
TEST(DlgRecordTakes, EveryTakeIsAFileEqualToWhatWasRecorded) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-three");
    DlgRecord d(folder.c_str(), kItems, 3);
    RECORD_OPTIONS o = KeepTakes();
    o.strSpeaker = "=spk07";
    d.SetOptions(o);
    std::vector<long> lasts;
    runWith(d, [&] {
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "no takes");
        EXPECT_FALSE(enabled(d, DlgRecord::IDC_BUTTON_TAKE_PREV));
        for (int k = 0; k < 3; ++k) {
            lasts.push_back(RecordTake(d, TakeInput(k)));
            EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES),
                      "take " + std::to_string(k + 1) + " of " + std::to_string(k + 1));
        }
        EXPECT_TRUE(enabled(d, DlgRecord::IDC_BUTTON_TAKE_PREV));
        select(d, 1);
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "no takes");
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
    EXPECT_FALSE(fs::exists(folder + "/a01.wav"));
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string take = "takes/a01/a01.00" + std::to_string(k + 1) + ".wav";
        EXPECT_EQ(WavData(folder + "/" + take), expected(TakeInput(k), 0, lasts[size_t(k)]));
        WAVReader wav;
        ASSERT_EQ(wav.Load(folder + "/" + take), 1) << wav.Error();
        EXPECT_EQ(wav.nSamplesPerSec, 11025u);
        const TAKE_ROW& r = rows[size_t(k)];
        EXPECT_EQ(r.strItem, "a01.wav");
        EXPECT_EQ(r.strFile, "");
        EXPECT_EQ(r.strTake, take);
        EXPECT_EQ(r.nTakeNo, k + 1);
        EXPECT_EQ(r.strStatus, "kept");
        EXPECT_EQ(r.strSpeaker, "=spk07");
        EXPECT_EQ(r.strText, "");
        EXPECT_EQ(r.nLostMs, 0);
        EXPECT_DOUBLE_EQ(r.fEnd, (lasts[size_t(k)] + 1) / 11025.0);
    }
    // The speaker's formula-like id is guarded in the file.
    std::ifstream in(folder + "/session.csv", std::ios::binary);
    const std::string csv(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(csv.find(",'=spk07,"), std::string::npos) << csv;
}

// Choosing take 2 loads it (graph, markers, what Play plays) and Save writes
// its marked part; the rows' statuses follow each save; the graph's title
// names the item the take was recorded for, also with another item selected.
TEST(DlgRecordTakes, ChosenTakeIsSavedAndStatusesFollow) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-choose");
    DlgRecord d(folder.c_str(), kItems, 3);
    d.SetOptions(KeepTakes());
    runWith(d, [&] {
        for (int k = 0; k < 3; ++k)
            RecordTake(d, TakeInput(k));
        const QImage take3 = TitleBand(d);
        EXPECT_TRUE(HasInk(take3)) << "no title drawn";
        click(d, DlgRecord::IDC_BUTTON_TAKE_PREV);
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 2 of 3");
        EXPECT_NE(TitleBand(d), take3); // "a01.wav, take 2" now
        long s = 0, e = 0;
        ASSERT_TRUE(d.GetMarkedSamples(s, e));
        EXPECT_GT(e, s);
        EXPECT_EQ(recorded(d, 0, 5000), expected(TakeInput(1), 0, 5000));
        click(d, DlgRecord::IDC_BUTTON_SAVE);
        EXPECT_EQ(WavData(folder + "/a01.wav"), expected(TakeInput(1), s, e));
        std::vector<TAKE_ROW> rows = ManifestRows(folder);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].strStatus, "kept");
        EXPECT_EQ(rows[1].strStatus, "saved");
        EXPECT_EQ(rows[1].strFile, "a01.wav");
        EXPECT_DOUBLE_EQ(rows[1].fStart, std::round(s / 11025.0 * 1e6) / 1e6);
        EXPECT_EQ(rows[2].strStatus, "kept");

        click(d, DlgRecord::IDC_BUTTON_TAKE_NEXT);
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 3 of 3");
        EXPECT_EQ(TitleBand(d), take3);
        click(d, DlgRecord::IDC_BUTTON_TAKE_NEXT); // the last stays
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 3 of 3");
        ASSERT_TRUE(d.GetMarkedSamples(s, e));
        click(d, DlgRecord::IDC_BUTTON_SAVE);
        EXPECT_EQ(WavData(folder + "/a01.wav"), expected(TakeInput(2), s, e));
        rows = ManifestRows(folder);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1].strStatus, "superseded");
        EXPECT_EQ(rows[2].strStatus, "saved");

        // Another item selected: the take shown is still a01.wav's.
        select(d, 1);
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "no takes");
        EXPECT_EQ(TitleBand(d), take3);
        select(d, 0);
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 3 of 3");
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}

// A held Ctrl+S (ten presses) and "Next" with Autosave after a save write
// nothing new: no row, no new file; PageUp and PageDown step the takes.
TEST(DlgRecordTakes, RepeatedSavesWriteNothingNew) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-repeat");
    DlgRecord d(folder.c_str(), kItems, 3);
    RECORD_OPTIONS o = KeepTakes();
    o.bKeyboard = 1;
    d.SetOptions(o);
    runWith(d, [&] {
        RecordTake(d, TakeInput(0));
        key(d, Qt::Key_S, Qt::ControlModifier);
        const ino_t manifest = Inode(folder + "/session.csv"), item = Inode(folder + "/a01.wav");
        ASSERT_NE(item, 0u);
        for (int i = 0; i < 10; ++i)
            key(d, Qt::Key_S, Qt::ControlModifier);
        click(d, DlgRecord::IDC_BUTTON_NEXT);
        EXPECT_EQ(Inode(folder + "/session.csv"), manifest);
        EXPECT_EQ(Inode(folder + "/a01.wav"), item);
        EXPECT_EQ(ManifestRows(folder).size(), 1u);

        // b02.wav: two takes, stepped with the keys.
        RecordTake(d, TakeInput(1));
        RecordTake(d, TakeInput(2));
        key(d, Qt::Key_PageUp);
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 1 of 2");
        EXPECT_EQ(recorded(d, 0, 100), expected(TakeInput(1), 0, 100));
        key(d, Qt::Key_PageDown);
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 2 of 2");
        EXPECT_EQ(recorded(d, 0, 100), expected(TakeInput(2), 0, 100));
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].strStatus, "saved");
}

// 50 random records, saves, "Next"s, item and take choices: every row's take
// is on disk, each item file has at most one saved row, and equals its marked
// part of that take.
TEST(DlgRecordTakes, RandomActionsKeepTheManifestTrue) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-random");
    DlgRecord d(folder.c_str(), kItems, 3);
    d.SetOptions(KeepTakes());
    std::mt19937 rng(50);
    int records = 0;
    runWith(d, [&] {
        for (int step = 0; step < 50; ++step) {
            switch (rng() % 6) {
            case 0:
            case 1: RecordTake(d, TakeInput(records++)); break;
            case 2: click(d, DlgRecord::IDC_BUTTON_SAVE); break;
            case 3: click(d, DlgRecord::IDC_BUTTON_NEXT); break;
            case 4: select(d, int(rng() % 3)); break;
            case 5:
                click(d, rng() % 2 ? DlgRecord::IDC_BUTTON_TAKE_NEXT
                                   : DlgRecord::IDC_BUTTON_TAKE_PREV);
                break;
            }
        }
        d.EndDialog(IDCANCEL);
    });
    // Only the end of the list may be told (Next on the last item), and a
    // save of one item's take under another's name asked about (No).
    for (const auto& text : boxes.texts)
        EXPECT_TRUE(text == "All items recorded" || text.starts_with("End of the list: ") ||
                    text.starts_with("The take shown was recorded for "))
            << text;
    std::set<std::string> takes;
    for (const TAKE_ROW& r : ManifestRows(folder))
        takes.insert(r.strTake);
    EXPECT_EQ(int(takes.size()), records);
    EXPECT_GT(records, 10);
    for (const auto& [file, n] : CheckRows(folder))
        EXPECT_EQ(n, 1) << file;
}

// 3 items x 3 takes: 9 take files, 9 rows, one saved row per item, and each
// item file equal to its chosen take's marked part byte for byte.
TEST(DlgRecordTakes, ThreeItemsThreeTakesEach) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-nine");
    DlgRecord d(folder.c_str(), kItems, 3);
    d.SetOptions(KeepTakes());
    runWith(d, [&] {
        for (int item = 0; item < 3; ++item) {
            for (int k = 0; k < 3; ++k)
                RecordTake(d, TakeInput(3 * item + k));
            for (int back = 0; back < 2 - item; ++back) // take 1, 2, 3 of items 1, 2, 3
                click(d, DlgRecord::IDC_BUTTON_TAKE_PREV);
            click(d, DlgRecord::IDC_BUTTON_SAVE);
            click(d, DlgRecord::IDC_BUTTON_NEXT); // Autosave: nothing new
        }
        d.EndDialog(IDCANCEL);
    });
    // Next on the last item tells the list is done; nothing else is shown.
    for (const auto& text : boxes.texts) EXPECT_EQ(text, "All items recorded");
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder + "/takes"))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 9);
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 9u);
    const std::map<std::string, int> saved = CheckRows(folder);
    EXPECT_EQ(saved, (std::map<std::string, int>{{"a01.wav", 1}, {"b02.wav", 1}, {"c03.wav", 1}}));
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(rows[size_t(3 * item + item)].strStatus, "saved") << item;
}

// A second session keeping takes in the folder is refused at its start with
// the reason, here and in vokrec; without kept takes no lock is taken.
TEST(DlgRecordTakes, SecondSessionOnTheFolderIsRefused) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-lock");
    DlgRecord first(folder.c_str(), kItems, 1);
    first.SetOptions(KeepTakes());
    runWith(first, [&] {
        DlgRecord second(folder.c_str(), kItems, 1);
        second.SetOptions(KeepTakes());
        EXPECT_EQ(second.DoModal(), IDCANCEL);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.last(), "The takes cannot be kept in " + folder +
                                    ": another recording session is using it (.vok-lock is "
                                    "locked).");
        DlgRecord plain(folder.c_str(), kItems, 1);
        EXPECT_EQ(runWith(plain, [&] { plain.EndDialog(IDOK); }), IDOK);
        first.EndDialog(IDCANCEL);
    });
    FolderLock held;
    ASSERT_TRUE(held.Acquire(folder));
    const VokrecRun r = RunVokrec("record --folder " + Quote(folder) + " --items a --keep-takes");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "vokrec record: cannot keep takes in " + folder +
                         ": another recording session is using it (.vok-lock is locked)\n");
    const VokrecRun bad = RunVokrec("record --folder " + Quote(folder) + " --items a --speaker ''");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "vokrec record: --speaker ID is empty\n");
}

// A manifest that links to a secret is reported at open and at each take,
// never read or replaced; once it is put right the rows kept are written.
TEST(DlgRecordTakes, LinkedManifestIsLeftAloneAndItsRowsKept) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-link");
    const std::string secret = NewFolder("takes-secret") + "/id_rsa";
    WriteBytes(secret, {'K', 'E', 'Y'});
    fs::create_symlink(secret, folder + "/session.csv");
    DlgRecord d(folder.c_str(), kItems, 1);
    d.SetOptions(KeepTakes());
    const std::string why = "session.csv is a symbolic link: it is left as it is";
    runWith(d, [&] {
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.last().rfind(why, 0), 0u) << boxes.last();
        RecordTake(d, TakeInput(0));
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.last().rfind(why, 0), 0u) << boxes.last();
        EXPECT_TRUE(fs::is_symlink(folder + "/session.csv"));
        EXPECT_EQ(ReadBytes(secret), (std::vector<uint8_t>{'K', 'E', 'Y'}));
        // Closing now would lose the rows: asked, and No stays.
        boxes.answer = IDNO;
        QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape);
        ASSERT_EQ(boxes.texts.size(), 3u);
        EXPECT_EQ(boxes.last(), "session.csv is a symbolic link: the rows of this session are "
                                "not in it.\nClose all the same? What was not written is lost.");
        EXPECT_TRUE(d.GetSafeHwnd()->isVisible());
        fs::remove(folder + "/session.csv");
        RecordTake(d, TakeInput(1));
        EXPECT_EQ(boxes.texts.size(), 3u) << boxes.last();
        QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape); // all written: nothing to ask
    });
    EXPECT_EQ(boxes.texts.size(), 3u) << boxes.last();
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].strTake, "takes/a01/a01.001.wav");
    EXPECT_EQ(rows[1].strTake, "takes/a01/a01.002.wav");
}

// A take that cannot be written is reported and kept; saved meanwhile, it is
// written with the next take and its row is the saved one.
TEST(DlgRecordTakes, TakeThatCannotBeWrittenIsKeptUntilItCanBe) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-fail");
    WriteBytes(folder + "/takes", {1}); // a file where the folder of takes goes
    DlgRecord d(folder.c_str(), kItems, 1);
    d.SetOptions(KeepTakes());
    long s = 0, e = 0;
    runWith(d, [&] {
        RecordTake(d, TakeInput(0));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.last(), "The take of a01.wav could not be written: Not a directory. It "
                                "is kept and written with the next take.");
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "no takes");
        ASSERT_TRUE(d.GetMarkedSamples(s, e));
        click(d, DlgRecord::IDC_BUTTON_SAVE);
        EXPECT_EQ(WavData(folder + "/a01.wav"), expected(TakeInput(0), s, e));
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.last().rfind("The item was saved, but its take is not on disk yet.", 0),
                  0u);
        fs::remove(folder + "/takes");
        RecordTake(d, TakeInput(1));
        EXPECT_EQ(boxes.texts.size(), 2u) << boxes.last();
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 2 of 2");
        d.EndDialog(IDCANCEL);
    });
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].strStatus, "saved");
    EXPECT_EQ(rows[1].strStatus, "kept");
    EXPECT_EQ(CheckRows(folder), (std::map<std::string, int>{{"a01.wav", 1}}));
}

// With a session aid on (no kept takes), Escape, the close box and OK ask
// before an unsaved take goes: Cancel stays, No drops it, Yes saves it. The
// standard dialog asks nothing.
TEST(DlgRecordTakes, ClosingWithAnUnsavedTakeAsks) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-close");
    WriteBytes(InFile(), TakeInput(0));
    RECORD_OPTIONS aid;
    aid.bProgress = 1;
    {
        DlgRecord d(folder.c_str(), kItems, 2);
        d.SetOptions(aid);
        const int r = runWith(d, [&] {
            recordToTheEnd(d);
            boxes.answer = IDCANCEL;
            QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape);
            EXPECT_EQ(boxes.last(), "Save the take of a01.wav?");
            EXPECT_TRUE(d.GetSafeHwnd()->isVisible());
            d.GetSafeHwnd()->close(); // the close box
            EXPECT_EQ(boxes.texts.size(), 2u);
            EXPECT_TRUE(d.GetSafeHwnd()->isVisible());
            boxes.answer = IDNO;
            click(d, IDOK);
        });
        EXPECT_EQ(r, IDOK);
        EXPECT_EQ(boxes.texts.size(), 3u);
        EXPECT_FALSE(fs::exists(folder + "/a01.wav"));
    }
    {
        DlgRecord d(folder.c_str(), kItems, 2);
        d.SetOptions(aid);
        const int r = runWith(d, [&] {
            recordToTheEnd(d);
            select(d, 1);
            boxes.answer = IDYES;
            QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape);
        });
        EXPECT_EQ(r, IDCANCEL);
        EXPECT_EQ(boxes.last(), "Save the take of a01.wav?\nIt is saved as b02.wav.");
        EXPECT_TRUE(fs::exists(folder + "/b02.wav"));
    }
    {
        const size_t asked = boxes.texts.size();
        DlgRecord d(folder.c_str(), kItems, 2);
        d.SetOptions(aid);
        runWith(d, [&] {
            recordToTheEnd(d);
            click(d, DlgRecord::IDC_BUTTON_SAVE);
            QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape); // saved: nothing to ask
        });
        DlgRecord plain(folder.c_str(), kItems, 2);
        runWith(plain, [&] {
            recordToTheEnd(plain);
            EXPECT_FALSE(HasInk(TitleBand(plain))); // no title without kept takes
            select(plain, 1);
            QTest::keyClick(plain.GetSafeHwnd(), Qt::Key_Escape);
        });
        EXPECT_EQ(boxes.texts.size(), asked) << boxes.last();
    }
}

// A "takes" that is a symbolic link to a folder elsewhere is not followed:
// the take is reported as not written and nothing is made there.
TEST(DlgRecordTakes, TakesLinkedOutsideTheFolderAreNotFollowed) {
    MessageCapture boxes;
    const std::string outer = NewFolder("takes-outside");
    const std::string folder = outer + "/in", outside = outer + "/out";
    fs::create_directories(folder);
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, folder + "/takes");
    DlgRecord d(folder.c_str(), kItems, 1);
    d.SetOptions(KeepTakes());
    runWith(d, [&] {
        RecordTake(d, TakeInput(0));
        d.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.last().rfind("The take of a01.wav could not be written: ", 0), 0u)
        << boxes.last();
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(folder + "/session.csv"));
}

TEST(DlgRecordTakes, RowsCarryTheScriptsTextAndTheSpeaker) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-text");
    DlgRecord d(folder.c_str(), kItems, 3);
    RECORD_OPTIONS o = KeepTakes();
    o.strSpeaker = "spk07";
    d.SetOptions(o);
    const std::vector<PROMPT_ITEM> script = {{"a01", "a01.wav", "=first, \"quoted\"", 1},
                                             {"b02", "b02.wav", "second", 2}};
    ASSERT_TRUE(d.SetScript(script).empty());
    runWith(d, [&] {
        RecordTake(d, TakeInput(0));
        click(d, DlgRecord::IDC_BUTTON_NEXT);
        RecordTake(d, TakeInput(1));
        d.EndDialog(IDCANCEL);
    });
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].strText, "=first, \"quoted\""); // guarded on disk, read back whole
    EXPECT_EQ(rows[1].strText, "second");
    for (const TAKE_ROW& r : rows) {
        EXPECT_EQ(r.strSpeaker, "spk07");
        EXPECT_EQ(r.nLostMs, 0);
    }
}

// A take recorded for a01.wav with b02.wav selected: with kept takes, Save,
// "Next" (Autosave) and OK ask before saving it as b02.wav, and No (the
// default answer) writes nothing there and keeps the take as a01.wav's;
// without kept takes it is saved as the standard dialog does.
TEST(DlgRecordTakes, TakeOfAnotherItemIsSavedUnderItsNameOnlyWhenAsked) {
    struct Case {
        int keep, button, answer;
        bool saved; // b02.wav written
        int sel;    // the item selected afterwards
    };
    const std::string asked = "The take shown was recorded for a01.wav, not for b02.wav.\n"
                              "Save it as b02.wav all the same?";
    for (const Case& c : {Case{1, DlgRecord::IDC_BUTTON_SAVE, IDOK, false, 1},
                          Case{1, DlgRecord::IDC_BUTTON_NEXT, IDNO, false, 1},
                          Case{1, IDOK, IDOK, false, 1},
                          Case{1, DlgRecord::IDC_BUTTON_NEXT, IDYES, true, 2},
                          Case{0, DlgRecord::IDC_BUTTON_NEXT, IDOK, true, 2}}) {
        SCOPED_TRACE(std::to_string(c.keep) + " " + std::to_string(c.button) + " " +
                     std::to_string(c.answer));
        MessageCapture boxes;
        boxes.answer = c.answer;
        const std::string folder = NewFolder("takes-other");
        DlgRecord d(folder.c_str(), kItems, 3);
        d.SetOptions(c.keep ? KeepTakes() : RECORD_OPTIONS{});
        long s = 0, e = 0;
        runWith(d, [&] {
            RecordTake(d, TakeInput(0));
            ASSERT_TRUE(d.GetMarkedSamples(s, e));
            select(d, 1);
            click(d, c.button);
            if (c.button == IDOK) return;
            EXPECT_EQ(d.m_listFile.GetCurSel(), c.sel);
            d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(boxes.texts, c.keep ? std::vector<std::string>{asked} : std::vector<std::string>{});
        EXPECT_EQ(WavData(folder + "/b02.wav"),
                  c.saved ? expected(TakeInput(0), s, e) : std::vector<uint8_t>{});
        if (!c.keep) continue;
        const std::vector<TAKE_ROW> rows = ManifestRows(folder);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].strItem, "a01.wav");
        EXPECT_EQ(rows[0].strStatus, c.saved ? "saved" : "kept");
    }
}

// Escape while recording keeps the take on disk with its row; opened again
// (resume) the dialog shows it as "take 1 of 1", ready to play and save.
TEST(DlgRecordTakes, TakeLeftByEscapeIsShownAgainAtOpen) {
    MessageCapture boxes;
    const std::string folder = NewFolder("takes-escape");
    WriteBytes(folder + "/a01.wav", {1});
    RECORD_OPTIONS o = KeepTakes();
    o.bResume = 1;
    {
        DlgRecord d(folder.c_str(), kItems, 3);
        d.SetOptions(o);
        runWith(d, [&] {
            WriteBytes(InFile(), TakeInput(0));
            click(d, DlgRecord::IDC_BUTTON_START);
            ASSERT_TRUE(PumpUntil([&] { return d.GetWaveChan()->GetLastSavedSample() > 8000; }));
            QTest::keyClick(d.GetSafeHwnd(), Qt::Key_Escape);
        });
    }
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].strItem, "b02.wav");
    const std::vector<uint8_t> take = WavData(folder + "/" + rows[0].strTake);
    ASSERT_GT(take.size(), 8000u);
    DlgRecord d(folder.c_str(), kItems, 3);
    d.SetOptions(o);
    runWith(d, [&] {
        EXPECT_EQ(d.m_strFile, "b02.wav");
        EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKES), "take 1 of 1");
        EXPECT_EQ(states(d), kIdleWithRecording);
        if (d.GetWaveChan()) {
            EXPECT_EQ(recorded(d, 0, long(take.size()) - 1), take);
        }
        d.EndDialog(IDCANCEL);
    });
    EXPECT_NE(d.m_iWaveChan, -1);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}

// Paging through takes, the level meter and the take line show the take
// shown: drawn as the meter draws that take's level.
TEST(DlgRecordTakes, MeterShowsTheTakeShown) {
    MessageCapture boxes;
    DlgRecord d(NewFolder("takes-meter").c_str(), kItems, 1);
    RECORD_OPTIONS o = KeepTakes();
    o.bLevelMeter = 1;
    d.SetOptions(o);
    struct Case {
        int button, amplitude; // of the take the button shows
        const char *meter, *line;
    };
    runWith(d, [&] {
        RecordTake(d, Tone(3.0, 64));
        RecordTake(d, Tone(3.0, 1));
        for (const Case& c :
             {Case{DlgRecord::IDC_BUTTON_TAKE_PREV, 64, "Peak -6.0 dB, RMS -6.0 dB", ""},
              Case{DlgRecord::IDC_BUTTON_TAKE_NEXT, 1, "Peak -42.1 dB, RMS -42.1 dB", "Very quiet"}}) {
            click(d, c.button);
            EXPECT_EQ(d.m_pLevelWnd->GetDisplayText(), c.meter);
            EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKE), c.line);
            d.m_pLevelWnd->UpdateWindow();
            const QImage shown = d.m_pLevelWnd->GetImage();
            const double peak = 20 * std::log10(c.amplitude / 128.0); // RMS too
            d.m_pLevelWnd->SetLevel(peak, peak, peak);
            d.m_pLevelWnd->UpdateWindow();
            EXPECT_TRUE(shown == d.m_pLevelWnd->GetImage()) << c.meter;
        }
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}
