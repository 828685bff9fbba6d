// The takes and manifest of a session: numbering that never replaces a take,
// rows and statuses, spreadsheet-safe text cells, a manifest that is a link,
// FIFO, device or too large left alone with the rows kept, the folder lock
// between processes, and a kill -9 at any moment leaving every row's take on
// disk.
#include "dialog/RecordTestEnv.h"
#include "audio/CaptureTypes.h"
#include "session/TakeLog.h"
#include "support/FolderRead.h"
#include "support/SafeSave.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace rectest;
namespace fs = std::filesystem;

namespace {
WAVEFORMATEX Format8() {
    return MakeWaveFormat(RATE_11025, SAMPLE_8BIT);
}

std::string Read(const fs::path& p) {
    const std::vector<uint8_t> bytes = ReadBytes(p.string());
    return {bytes.begin(), bytes.end()};
}
void Write(const fs::path& p, const std::string& s) {
    WriteBytes(p.string(), {s.begin(), s.end()});
}

// Adds a take of item holding bytes; its take file, or "" on failure.
std::string Add(TAKE_LOG& log, const std::string& item, const std::vector<uint8_t>& bytes) {
    TAKE_ROW row;
    row.strItem = item;
    row.nRate = 11025;
    row.nBits = 8;
    if (log.AddTake(row, Format8(), bytes.data(), long(bytes.size())) != 0) return "";
    return log.Rows().back().strTake;
}

TAKE_ROW SavedAs(const std::string& file, double start, double end) {
    TAKE_ROW r;
    r.strFile = file;
    r.fStart = start;
    r.fEnd = end;
    r.fDuration = end - start;
    return r;
}


// Every row's take is a whole WAV file on disk.
void ExpectEveryTakeOnDisk(const std::string& folder) {
    for (const TAKE_ROW& r : ManifestRows(folder))
        EXPECT_FALSE(WavData(folder + "/" + r.strTake).empty()) << r.strTake;
}
} // namespace

TEST(TakeLog, TakeNamesKeepTheItemsFolderAndDropWav) {
    const struct {
        const char* item;
        int n;
        const char* take;
    } cases[] = {{"a01.wav", 1, "takes/a01/a01.001.wav"},
                 {"sub/x.WAV", 12, "takes/sub/x/x.012.wav"},
                 {"noext", 1000, "takes/noext/noext.1000.wav"},
                 {"two.wav.wav", 2, "takes/two.wav/two.wav.002.wav"},
                 {".wav", 3, "takes/.wav/.wav.003.wav"}};
    for (const auto& c : cases)
        EXPECT_EQ(TAKE_LOG::TakeName(c.item, c.n), c.take) << c.item;
}

// Numbers go on after the highest on disk or listed; a take is never replaced.
TEST(TakeLog, NumbersContinueAfterTheHighestAndNothingIsReplaced) {
    const std::string folder = NewFolder("takelog-numbers");
    fs::create_directories(folder + "/takes/a01");
    Write(folder + "/takes/a01/a01.001.wav", "old one");
    Write(folder + "/takes/a01/a01.007.wav", "old seven");
    Write(folder + "/takes/a01/a01.x.wav", "not a number");
    TAKE_LOG log;
    ASSERT_TRUE(log.Open(folder));
    EXPECT_EQ(Add(log, "a01.wav", {1, 2, 3}), "takes/a01/a01.008.wav");
    EXPECT_EQ(Add(log, "a01.wav", {4, 5}), "takes/a01/a01.009.wav");
    EXPECT_EQ(Add(log, "b.wav", {6}), "takes/b/b.001.wav");
    EXPECT_EQ(Read(folder + "/takes/a01/a01.001.wav"), "old one");
    EXPECT_EQ(Read(folder + "/takes/a01/a01.007.wav"), "old seven");
    EXPECT_EQ(WavData(folder + "/takes/a01/a01.009.wav"), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(log.Rows()[1].nTakeNo, 9);
    EXPECT_EQ(log.TakesOf("a01.wav").size(), 2u);
    EXPECT_EQ(log.Flush(), 0);
    // A take file the next number would name, made meanwhile, is kept.
    Write(folder + "/takes/a01/a01.010.wav", "appeared");
    EXPECT_EQ(Add(log, "a01.wav", {7}), "takes/a01/a01.011.wav");
    EXPECT_EQ(Read(folder + "/takes/a01/a01.010.wav"), "appeared");
}

// A save marks the take's row saved and the file's earlier saved row
// superseded; the same take saved as another file gets a row of its own.
TEST(TakeLog, StatusesFollowTheSaves) {
    const std::string folder = NewFolder("takelog-status");
    TAKE_LOG log;
    ASSERT_TRUE(log.Open(folder));
    const std::string t1 = Add(log, "a.wav", {1}), t2 = Add(log, "a.wav", {2});
    ASSERT_FALSE(t2.empty());
    auto statuses = [&] {
        std::vector<std::string> s;
        for (const TAKE_ROW& r : log.Rows())
            s.push_back(r.strFile + ":" + r.strStatus);
        return s;
    };
    EXPECT_EQ(statuses(), (std::vector<std::string>{":kept", ":kept"}));
    ASSERT_TRUE(log.MarkSaved(t1, SavedAs("a.wav", 0.5, 1.0)));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"a.wav:saved", ":kept"}));
    ASSERT_TRUE(log.MarkSaved(t2, SavedAs("a.wav", 0.25, 1.0)));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"a.wav:superseded", "a.wav:saved"}));
    ASSERT_TRUE(log.MarkSaved(t2, SavedAs("b.wav", 0.25, 1.0)));
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"a.wav:superseded", "a.wav:saved", "b.wav:saved"}));
    ASSERT_TRUE(log.MarkSaved(t1, SavedAs("a.wav", 0.5, 1.0)));
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"a.wav:saved", "a.wav:superseded", "b.wav:saved"}));
    EXPECT_FALSE(log.MarkSaved("takes/none.001.wav", SavedAs("a.wav", 0, 1)));
    EXPECT_EQ(log.TakesOf("a.wav").size(), 2u);
    ASSERT_EQ(log.Flush(), 0);
    const std::vector<TAKE_ROW> back = ManifestRows(folder);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].strStatus, "saved");
    EXPECT_EQ(back[0].fStart, 0.5);
    EXPECT_EQ(back[2].strFile, "b.wav");
    EXPECT_EQ(back[2].strTake, t2);
}

// Text cells a spreadsheet would take for a formula get a leading "'", and
// read back as they were; numbers, negative ones too, are written bare.
TEST(TakeLog, FormulaLikeTextIsGuardedAndRoundTrips) {
    TAKE_ROW r;
    r.strItem = "=HYPERLINK(\"x\")";
    r.strFile = "+1.wav";
    r.strTake = "takes/-a/-a.001.wav";
    r.strText = "@SUM(A1)";
    r.strSpeaker = "\tspk";
    r.fPeakDb = -1.97;
    r.nLostMs = 0;
    r.nTakeNo = 1;
    r.tWhen = 1765584000;
    const std::string line = TAKE_LOG::FormatRow(r);
    EXPECT_EQ(line.rfind("\"'=HYPERLINK(\"\"x\"\")\",'+1.wav,takes/-a/-a.001.wav,0,0,", 0), 0u)
        << line;
    EXPECT_NE(line.find(",-1.97,0,"), std::string::npos) << line;
    EXPECT_NE(line.find(",1,kept,'@SUM(A1),'\tspk,0"), std::string::npos) << line;
    std::vector<TAKE_ROW> back;
    std::string why;
    ASSERT_TRUE(TAKE_LOG::ParseManifest(std::string(TAKE_LOG::kHeader) + "\r\n" + line + "\r\n",
                                        back, why))
        << why;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].strItem, r.strItem);
    EXPECT_EQ(back[0].strFile, r.strFile);
    EXPECT_EQ(back[0].strTake, r.strTake);
    EXPECT_EQ(back[0].strText, r.strText);
    EXPECT_EQ(back[0].strSpeaker, r.strSpeaker);
    EXPECT_EQ(back[0].fPeakDb, -1.97);
    EXPECT_EQ(back[0].tWhen, r.tWhen);

    // Every text cell reads back as written, through the log and through
    // Python's csv module with the documented rule (one leading apostrophe
    // dropped when the rest starts, after any apostrophes, with = + - @ TAB CR).
    const std::string folder = NewFolder("takelog-cells");
    const std::vector<std::string> values = {
        "'=) is a smiley", "'-1.wav", "''+x", "'@", "=SUM(A1)", "-", "\tspk", "\rx", "'plain",
        "a,b", "say \"hi\"", "two\r\nlines", "lone\rCR", "", "\xC3\xA9t\xC3\xA9"};
    {
        TAKE_LOG log;
        ASSERT_TRUE(log.Open(folder));
        for (const std::string& v : values) {
            const std::string take = Add(log, "a.wav", {128, 128});
            TAKE_ROW saved = SavedAs(v, 0, 0);
            ASSERT_TRUE(log.MarkSaved(take, saved));
        }
        ASSERT_EQ(log.Flush(), 0);
    }
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), values.size());
    std::string hex; // the values as Python should read them, one line each
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(rows[i].strFile, values[i]);
        for (unsigned char c : values[i]) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        hex += '\n';
    }
    const std::string script = folder + "/read.py";
    Write(script, "import csv, re, sys\n"
                  "rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                  "for r in rows:\n"
                  "    print(re.sub(r\"^'(?='*[=+\\-@\\t\\r])\", '', r['file']).encode().hex())\n");
    const std::string out = folder + "/python.txt";
    ASSERT_EQ(std::system(("python3 " + Quote(script) + " " + Quote(folder + "/session.csv") + " > " +
                           Quote(out)).c_str()),
              0);
    EXPECT_EQ(Read(out), hex);
}

// The earlier one-row-per-save manifest is read (the last save of a file
// stands); one with a column or a cell it cannot read is refused whole.
TEST(TakeLog, EarlierManifestsAreReadAndStrangeOnesRefused) {
    const std::string old =
        "item,file,take,rate,bits,start_s,end_s,duration_s,peak_dbfs,clipped,time\r\n"
        "a.wav,a.wav,takes/a.wav,11025,8,0.1,0.2,0.1,-3.00,0,2026-12-07T18:55:01+01:00\r\n"
        "a.wav,a.wav,takes/a.wav,11025,8,0.3,0.4,0.1,-3.00,0,2026-12-07T18:56:01+01:00\r\n";
    std::vector<TAKE_ROW> rows;
    std::string why;
    ASSERT_TRUE(TAKE_LOG::ParseManifest(old, rows, why)) << why;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].strStatus, "superseded");
    EXPECT_EQ(rows[1].strStatus, "saved");
    EXPECT_EQ(rows[1].fStart, 0.3);
    for (const std::string& bad :
         {std::string("item,file,mood\r\na,b,c\r\n"), old + "a.wav,a.wav\r\n",
          old.substr(0, old.find("\r\n") + 2) + "a,b,c,x,8,0,0,0,0,0,t\r\n",
          std::string(TAKE_LOG::kHeader) + "\r\na,b,c,1,8,0,0,0,0,0,t,1,lost,,,0\r\n",
          std::string("item,\"file\r\n")}) {
        rows.clear();
        why.clear();
        EXPECT_FALSE(TAKE_LOG::ParseManifest(bad, rows, why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    // An empty manifest, or one with its header alone, holds no takes.
    for (const std::string& none : {std::string(), std::string(TAKE_LOG::kHeader) + "\r\n"}) {
        rows.clear();
        EXPECT_TRUE(TAKE_LOG::ParseManifest(none, rows, why)) << why;
        EXPECT_TRUE(rows.empty());
    }
}

// A manifest that is a link (to a secret, to /dev/zero), a FIFO or too large
// is neither read nor replaced: the reason names it, the rows wait in memory
// and are written once it has been put right. An alarm turns a hang into a
// failure.
TEST(TakeLog, ManifestThatIsNotAPlainFileIsLeftAloneAndTheRowsKept) {
    const std::string base = NewFolder("takelog-unsafe");
    Write(base + "/secret", "PRIVATE KEY");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"link", [&](const std::string& m) { fs::create_symlink(base + "/secret", m); },
         "session.csv is a symbolic link"},
        {"zero", [](const std::string& m) { fs::create_symlink("/dev/zero", m); },
         "session.csv is a symbolic link"},
        {"fifo", [](const std::string& m) { ASSERT_EQ(mkfifo(m.c_str(), 0600), 0); },
         "session.csv is not a regular file"},
        {"large",
         [](const std::string& m) {
             Write(m, "");
             fs::resize_file(m, kFolderReadCap + 1); // sparse: no disk used
         },
         "session.csv is too large to read"},
    };
    alarm(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = base + "/" + c.name, manifest = folder + "/session.csv";
        fs::create_directories(folder);
        c.make(manifest);
        const auto before = fs::symlink_status(manifest);
        TAKE_LOG log;
        ASSERT_TRUE(log.Open(folder));
        EXPECT_EQ(log.ManifestFault(), c.why);
        const std::string take = Add(log, "a.wav", {1, 2, 3});
        ASSERT_FALSE(take.empty());
        std::string why;
        EXPECT_NE(log.Flush(&why), 0);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(fs::symlink_status(manifest).type(), before.type());
        if (fs::is_symlink(manifest)) {
            EXPECT_EQ(Read(base + "/secret"), "PRIVATE KEY");
        }
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            if (fs::is_regular_file(e.symlink_status()) && e.file_size() < 1000) {
                EXPECT_EQ(Read(e.path()).find("PRIVATE"), std::string::npos) << e.path();
            }
        }
        // Put right: a save now writes the rows kept, the take's among them.
        fs::remove(manifest);
        ASSERT_TRUE(log.MarkSaved(take, SavedAs("a.wav", 0, 1)));
        EXPECT_EQ(log.Flush(&why), 0) << why;
        const std::vector<TAKE_ROW> rows = ManifestRows(folder);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].strTake, take);
        EXPECT_EQ(rows[0].strStatus, "saved");
    }
    alarm(0);
}

// Rows of a manifest that could be read only later come first, and a file
// saved since supersedes its saved row there.
TEST(TakeLog, RowsReadLateAreMergedInFront) {
    const std::string folder = NewFolder("takelog-merge");
    {
        TAKE_LOG first;
        ASSERT_TRUE(first.Open(folder));
        const std::string take = Add(first, "a.wav", {1});
        ASSERT_TRUE(first.MarkSaved(take, SavedAs("a.wav", 0, 1)));
        ASSERT_EQ(first.Flush(), 0);
    }
    fs::rename(folder + "/session.csv", folder + "/kept.csv");
    fs::create_symlink(folder + "/kept.csv", folder + "/session.csv");
    TAKE_LOG log;
    ASSERT_TRUE(log.Open(folder));
    const std::string take = Add(log, "a.wav", {2});
    EXPECT_EQ(take, "takes/a/a.002.wav"); // the file on disk counts
    ASSERT_TRUE(log.MarkSaved(take, SavedAs("a.wav", 0, 1)));
    EXPECT_NE(log.Flush(), 0);
    fs::remove(folder + "/session.csv");
    fs::rename(folder + "/kept.csv", folder + "/session.csv");
    ASSERT_EQ(log.Flush(), 0);
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].strTake, "takes/a/a.001.wav");
    EXPECT_EQ(rows[0].strStatus, "superseded");
    EXPECT_EQ(rows[1].strStatus, "saved");
}

// Two processes start saving 20 takes each in one folder at the same moment:
// one holds the folder, the other is refused at its start, and every row of
// the one that ran is there.
TEST(TakeLog, SecondProcessIsRefusedAndNoRowIsLost) {
    const std::string folder = NewFolder("takelog-two");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t pids[2];
    for (pid_t& pid : pids) {
        pid = fork();
        if (pid == 0) {
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1); // both start when the pipe closes
            TAKE_LOG log;
            if (!log.Open(folder)) _exit(3);
            for (int i = 0; i < 20; ++i) {
                const std::string take = Add(log, "a.wav", std::vector<uint8_t>(2000, uint8_t(i)));
                if (take.empty() || !log.MarkSaved(take, SavedAs("a.wav", 0, 0.1)) ||
                    log.Flush() != 0)
                    _exit(1);
            }
            _exit(0);
        }
    }
    close(go[0]);
    close(go[1]);
    std::multiset<int> codes;
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        codes.insert(WEXITSTATUS(status));
    }
    EXPECT_EQ(codes, (std::multiset<int>{0, 3}));
    const std::vector<TAKE_ROW> rows = ManifestRows(folder);
    ASSERT_EQ(rows.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(rows[size_t(i)].nTakeNo, i + 1);
        EXPECT_EQ(rows[size_t(i)].strStatus, i == 19 ? "saved" : "superseded");
    }
    ExpectEveryTakeOnDisk(folder);
    // The lock went with the processes.
    TAKE_LOG after;
    EXPECT_TRUE(after.Open(folder));
}

// A session whose lock file is removed, or whose folder is replaced by a
// link to another folder, writes nothing more there: a second session that
// took the folder meanwhile loses no row, and the first keeps its rows and
// says why.
TEST(TakeLog, LockTakenAwayStopsWritingAndLosesNoRow) {
    struct Case {
        const char* name;
        bool second; // a second session opens the folder afterwards
    };
    for (const Case& c : {Case{"lock removed", true}, Case{"lock replaced", true},
                          Case{"folder linked", false}, Case{"untouched", false}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = NewFolder("takelog-lock"), other = NewFolder("takelog-other");
        TAKE_LOG a;
        ASSERT_TRUE(a.Open(folder));
        ASSERT_NE(Add(a, "a.wav", {1, 2, 3}), "");
        ASSERT_EQ(a.Flush(), 0);
        const std::string lock = folder + "/.vok-lock";
        if (std::string(c.name) == "lock removed") fs::remove(lock);
        if (std::string(c.name) == "lock replaced") {
            fs::remove(lock);
            Write(lock, "");
        }
        if (std::string(c.name) == "folder linked") {
            fs::remove_all(folder + ".moved");
            fs::rename(folder, folder + ".moved");
            fs::create_directory_symlink(other, folder);
        }
        TAKE_LOG b;
        if (c.second) {
            ASSERT_TRUE(b.Open(folder));
            ASSERT_NE(Add(b, "b.wav", {4, 5}), "");
            ASSERT_EQ(b.Flush(), 0);
        }
        const bool lost = std::string(c.name) != "untouched";
        EXPECT_EQ(Add(a, "a.wav", {6}) == "", lost);
        std::string why;
        EXPECT_EQ(a.Flush(&why), lost ? ENOLCK : 0);
        EXPECT_EQ(a.LockFault().empty(), !lost) << a.LockFault();
        if (lost) {
            EXPECT_NE(why.find("another session may be using the folder"), std::string::npos) << why;
        }
        if (c.second) {
            ASSERT_NE(Add(b, "b.wav", {7}), "");
            ASSERT_EQ(b.Flush(), 0);
        }
        // On disk: a's first take, then b's two or a's second; nothing where
        // the link leads; a still holds the row it could not write.
        const std::string at = std::string(c.name) == "folder linked" ? folder + ".moved" : folder;
        std::vector<std::string> takes;
        for (const TAKE_ROW& r : ManifestRows(at)) takes.push_back(r.strTake);
        std::vector<std::string> want = {"takes/a/a.001.wav"};
        if (c.second) want.insert(want.end(), {"takes/b/b.001.wav", "takes/b/b.002.wav"});
        if (!lost) want.push_back("takes/a/a.002.wav");
        EXPECT_EQ(takes, want);
        EXPECT_TRUE(fs::is_empty(other));
        EXPECT_EQ(a.Rows().size(), lost ? 1u : 2u);
    }
}

// A child saving takes in a loop, killed with SIGKILL at a random moment, 200
// times over: the manifest always reads, every row's take is whole on disk,
// and no temporary file is left visible once the next session has started.
TEST(TakeLog, KillAtAnyMomentLeavesEveryRowsTakeOnDisk) {
    const std::string folder = NewFolder("takelog-kill");
    std::mt19937 rng(28);
    std::uniform_int_distribution<int> delay(0, 12000);
    size_t rows = 0;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    for (int run = 0; run < 200; ++run) {
        const pid_t pid = fork();
        if (pid == 0) {
            TAKE_LOG log;
            if (!log.Open(folder)) _exit(3);
            (void)!write(ready[1], "r", 1); // the moments count from here
            for (uint8_t i = 0;; ++i) {
                const std::string take = Add(log, "a.wav", std::vector<uint8_t>(3000, i));
                if (take.empty()) _exit(1);
                if (i % 2 == 0) log.MarkSaved(take, SavedAs("a.wav", 0, 0.1));
                if (log.Flush() != 0) _exit(1);
            }
        }
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " status " << status;
        TAKE_LOG next; // takes the lock the child held, and cleans up
        ASSERT_TRUE(next.Open(folder)) << "run " << run;
        ASSERT_EQ(next.ManifestFault(), "") << "run " << run;
        EXPECT_GE(next.Rows().size(), rows);
        rows = next.Rows().size();
        for (const TAKE_ROW& r : next.Rows())
            ASSERT_FALSE(WavData(folder + "/" + r.strTake).empty())
                << "run " << run << ": " << r.strTake;
        // A take written before its row is listed as a kept take.
        std::set<std::string> named;
        for (const TAKE_ROW& r : next.Rows()) named.insert(r.strTake);
        std::error_code none; // no takes folder before the first take
        for (const auto& e : fs::directory_iterator(folder + "/takes/a", none)) {
            if (e.path().extension() != ".wav") continue;
            ASSERT_EQ(named.count("takes/a/" + e.path().filename().string()), 1u)
                << "run " << run << ": " << e.path();
        }
    }
    EXPECT_GT(rows, 5u); // some runs got past a whole save before the kill
    close(ready[0]);
    close(ready[1]);
    SafeSave::RemoveStale(folder);
    SafeSave::RemoveStale(folder + "/takes/a");
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == ".vok-lock" || name[0] != '.') << e.path();
    }
}
