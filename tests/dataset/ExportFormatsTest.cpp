// `vokrec export` of a five-item session (one item without text, one with '|'
// in its text, one non-ASCII, one spreadsheet-guarded, one of a second
// speaker) into each layout, compared file by file with the expected text.
#include "ExportTestSupport.h"

namespace rectest {
namespace {

// The manifest as the takes-keeping dialog writes it: one row per take with a
// status, columns in an order of their own (they are read by name).
const char* kManifest =
    "item,file,take_no,status,take,rate,bits,start_s,end_s,duration_s,peak_dbfs,clipped,"
    "lost_ms,text,speaker,time\r\n"
    "a01.wav,a01.wav,1,superseded,takes/a01/a01.001.wav,11025,8,0.1,0.5,0.4,-3,0,0,"
    "An old reading,spk1,2026-12-13T10:00:00+00:00\r\n"
    "a01.wav,a01.wav,2,saved,takes/a01/a01.002.wav,11025,8,0.200000,0.699955,0.5,-3,0,0,"
    "Hello world.,spk1,2026-12-13T10:01:00+00:00\r\n"
    "a02.wav,a02.wav,1,saved,takes/a02/a02.001.wav,11025,8,0.1,0.4,0.3,-3,0,0,,spk1,"
    "2026-12-13T10:02:00+00:00\r\n"
    "a03.wav,a03.wav,1,saved,takes/a03/a03.001.wav,11025,8,0.1,0.4,0.3,-3,0,0,left|right,spk1,"
    "2026-12-13T10:03:00+00:00\r\n"
    "a04.wav,a04.wav,1,saved,takes/a04/a04.001.wav,11025,8,0.1,0.4,0.3,-3,0,120,"
    "\"Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C\",spk1,2026-12-13T10:04:00+00:00\r\n"
    "a05.wav,a05.wav,1,saved,takes/a05/a05.001.wav,11025,8,0.1,0.4,0.3,-3,0,0,"
    "\"'- Yes, \"\"no\"\"\",spk2,2026-12-13T10:05:00+00:00\r\n"
    "a05.wav,a05.wav,2,kept,takes/a05/a05.002.wav,11025,8,0.1,0.4,0.3,-3,0,0,Wrong,spk2,"
    "2026-12-13T10:06:00+00:00\r\n";

// The a04 text as each layout should write it, without the CSV quotes the manifest puts around it.
// The literal is split after "\x9F" because a hex escape takes every hex digit that follows it, so
// "\x9Fe" would not be the byte 0x9F followed by 'e'.
const std::string kA04 = "Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C";

// One expected export per layout. EXPECT_EQ compares whole vectors, so `files` must list paths in
// the same order that FilesBelow returns them.
struct FORMAT_CASE {
    const char* name;
    std::vector<std::string> files;                            // all files of OUT
    std::vector<std::pair<std::string, std::string>> texts;    // text files and their content
    // Each item the summary must report with a "reason". The count of reasons in the summary must
    // equal this list's size.
    std::vector<std::string> leftOut;                          // items, in order
};

// l1 comes from a01's saved take 2, not from the superseded take 1. l5 comes from a05's saved take
// 1, not from its "kept" take 2. l5 is also the manifest text with the CSV quotes undone and the
// leading apostrophe dropped. The three layouts that use '|' as a column separator leave out a02
// (no text) and a03 ('|' in its text). audiofolder, mfa and kaldi leave out only a02. audiofolder
// quotes any field that holds a comma or a quote and ends each row with CRLF.
std::vector<FORMAT_CASE> Cases() {
    const std::string l1 = "Hello world.", l5 = "- Yes, \"no\"";
    return {
        {"ljspeech",
         {"metadata.csv", "wavs/a01.wav", "wavs/a04.wav", "wavs/a05.wav"},
         {{"metadata.csv", "a01|" + l1 + "|" + l1 + "\na04|" + kA04 + "|" + kA04 + "\na05|" + l5 +
                               "|" + l5 + "\n"}},
         {"a02.wav", "a03.wav"}},
        {"piper",
         {"metadata.csv", "wav/a01.wav", "wav/a04.wav", "wav/a05.wav"},
         {{"metadata.csv", "a01|spk1|" + l1 + "\na04|spk1|" + kA04 + "\na05|spk2|" + l5 + "\n"}},
         {"a02.wav", "a03.wav"}},
        {"coqui",
         {"metadata.csv", "wavs/a01.wav", "wavs/a04.wav", "wavs/a05.wav"},
         {{"metadata.csv", "audio_file|text|speaker_name\nwavs/a01.wav|" + l1 +
                               "|spk1\nwavs/a04.wav|" + kA04 + "|spk1\nwavs/a05.wav|" + l5 +
                               "|spk2\n"}},
         {"a02.wav", "a03.wav"}},
        {"audiofolder",
         {"a01.wav", "a03.wav", "a04.wav", "a05.wav", "metadata.csv"},
         {{"metadata.csv", "file_name,transcription,speaker_id\r\na01.wav," + l1 +
                               ",spk1\r\na03.wav,left|right,spk1\r\na04.wav,\"" + kA04 +
                               "\",spk1\r\na05.wav,\"- Yes, \"\"no\"\"\",spk2\r\n"}},
         {"a02.wav"}},
        {"mfa",
         {"spk1/a01.lab", "spk1/a01.wav", "spk1/a03.lab", "spk1/a03.wav", "spk1/a04.lab",
          "spk1/a04.wav", "spk2/a05.lab", "spk2/a05.wav"},
         {{"spk1/a01.lab", l1 + "\n"},
          {"spk1/a03.lab", "left|right\n"},
          {"spk1/a04.lab", kA04 + "\n"},
          {"spk2/a05.lab", l5 + "\n"}},
         {"a02.wav"}},
        {"kaldi",
         {"spk2utt", "text", "utt2spk", "wav.scp", "wav/spk1-a01.wav", "wav/spk1-a03.wav",
          "wav/spk1-a04.wav", "wav/spk2-a05.wav"},
         {{"text", "spk1-a01 " + l1 + "\nspk1-a03 left|right\nspk1-a04 " + kA04 +
                       "\nspk2-a05 " + l5 + "\n"},
          {"utt2spk", "spk1-a01 spk1\nspk1-a03 spk1\nspk1-a04 spk1\nspk2-a05 spk2\n"},
          {"spk2utt", "spk1 spk1-a01 spk1-a03 spk1-a04\nspk2 spk2-a05\n"}},
         {"a02.wav"}},
    };
}

// Only the five item files are written here, not the takes the manifest names. Every export in
// these tests therefore reads the item files, unless a test puts a take in place itself.
class ExportFormats : public ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        PutText("session.csv", kManifest);
        for (int i = 1; i <= 5; ++i)
            Put("a0" + std::to_string(i) + ".wav", Wav(Item(i)));
    }
    // Item i's samples: 0.25 s, each item different.
    static std::vector<uint8_t> Item(int i) {
        // 2756 samples at 11025 Hz is about 0.25 s. Adding 40·i wraps modulo 256 in uint8_t, so
        // each item's bytes differ. For i = 5 every value is shifted by 200.
        std::vector<uint8_t> d = Ramp(2756);
        for (uint8_t& v : d)
            v = uint8_t(v + 40 * i);
        return d;
    }
};

TEST_F(ExportFormats, EachLayoutFileByFile) {
    for (const FORMAT_CASE& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each layout gets its own OUT, because an OUT that is not empty is refused.
        const std::string o = out + "-" + c.name;
        const VokrecRun r = Export({session, o, "--format", c.name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(FilesBelow(o), c.files);
        for (const auto& [name, text] : c.texts)
            EXPECT_EQ(ReadText(o + "/" + name), text) << name;
        // Every audio file: 16-bit PCM of its 8-bit item at 11025 Hz, sample for sample.
        for (const std::string& f : c.files) {
            // The size guard keeps substr from being called with a start past the end on names
            // shorter than four characters.
            if (f.size() < 4 || f.substr(f.size() - 4) != ".wav") continue;
            // The item number is the digit just before ".wav", so this works for every naming
            // scheme here. For example, "spk1/a04.wav" gives '4' and "wav/spk2-a05.wav" gives '5'.
            const int item = f[f.size() - 5] - '0';
            const std::vector<uint8_t> bytes = ReadBytes(o + "/" + f);
            // 46 bytes precede the samples, as the Kaldi test's file size of 46 + 2·samples also
            // shows. Checking this first keeps the reads of bytes 24, 25 and 34 in range.
            ASSERT_GE(bytes.size(), 46u);
            EXPECT_EQ(bytes[34], 16) << f;                        // bits
            // Only the low two bytes of the little-endian rate field are read. That is enough
            // because 11025 is 0x2B11.
            EXPECT_EQ(bytes[24] | bytes[25] << 8, 11025) << f;    // rate
            // Sample-for-sample equality with the widened 8-bit item means the default export
            // neither resamples nor trims.
            EXPECT_EQ(WavData(o + "/" + f), Widened(Item(item))) << f;
        }
        // Counts the occurrences of "reason": in the JSON summary. The ++at moves each search past
        // the previous match so that no match is counted twice.
        size_t reasons = 0, wavs = 0;
        for (size_t at = 0; (at = r.out.find("\"reason\":", at)) != std::string::npos; ++at)
            ++reasons;
        EXPECT_EQ(reasons, c.leftOut.size()) << r.out;
        for (const std::string& item : c.leftOut)
            EXPECT_NE(r.out.find("{\"item\":\"" + item + "\",\"reason\":"), std::string::npos)
                << item << " left out: " << r.out;
        // Adding a bool counts 1 for each ".wav" path, so wavs ends up as the number of audio
        // files written.
        for (const std::string& f : c.files)
            wavs += f.size() > 4 && f.substr(f.size() - 4) == ".wav";
        // The trailing comma keeps, for example, "written":4 from also matching "written":40.
        EXPECT_NE(r.out.find("\"written\":" + std::to_string(wavs) + ","), std::string::npos)
            << r.out;
        // One item at a time writes the same files and the same summary.
        const VokrecRun one = Export({session, o + "1", "--format", c.name, "-j1"});
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(FilesBelow(o + "1"), c.files);
        for (const std::string& f : c.files)
            if (f != "wav.scp") {
                EXPECT_EQ(ReadBytes(o + "1/" + f), ReadBytes(o + "/" + f)) << f;
            }
        // The summary begins with the OUT path, which differs between the two runs, so only the
        // part from "format" onward is compared.
        EXPECT_EQ(one.out.substr(one.out.find(",\"format\"")),
                  r.out.substr(r.out.find(",\"format\"")));
    }
}

TEST_F(ExportFormats, ReasonsForItemsLeftOut) {
    const VokrecRun r = Export({session, out, "--format", "ljspeech"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"item\":\"a02.wav\",\"reason\":\"no text\"}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"item\":\"a03.wav\",\"reason\":\"the id, text or speaker holds '|', "
                         "the format's column separator\"}"),
              std::string::npos)
        << r.out;
    // The three written items each have 2756 samples at 11025 Hz, so 8268 / 11025 ≈ 0.7499 s. The
    // summary reports this rounded to 0.75.
    EXPECT_NE(r.out.find("\"duration_s\":0.75"), std::string::npos) << r.out;
    // a04's manifest row has lost_ms 120. It is still exported, and it is listed as a "note"
    // rather than a "reason".
    EXPECT_NE(r.out.find("{\"item\":\"a04.wav\",\"note\":\"120 ms of sound were lost in its take\"}"),
              std::string::npos)
        << r.out;
}

TEST_F(ExportFormats, KaldiFilesAreSortedAndConsistent) {
    // --rate 16000 forces a resample, so the wav.scp paths below can be checked against a computed
    // file size.
    const VokrecRun r = Export({session, out, "--format", "kaldi", "--rate", "16000"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> files;
    // Each of the four Kaldi files must be non-empty and end in '\n'. Its lines must be sorted in
    // byte order, with no blank lines, no trailing spaces and no CR.
    for (const char* f : {"text", "wav.scp", "utt2spk", "spk2utt"}) {
        const std::string t = ReadText(out + "/" + f);
        ASSERT_FALSE(t.empty()) << f;
        EXPECT_EQ(t.back(), '\n') << f;
        files[f] = Lines(t);
        EXPECT_TRUE(std::is_sorted(files[f].begin(), files[f].end())) << f;
        for (const std::string& l : files[f]) {
            EXPECT_FALSE(l.empty()) << f << ": a blank line";
            EXPECT_NE(l.back(), ' ') << f << ": " << l;
            EXPECT_EQ(l.find('\r'), std::string::npos) << f;
        }
    }
    // Maps each line's first word to the rest of the line. On a line without a space, find returns
    // npos, so both the key and the value become the whole line.
    auto firstWords = [&](const char* f) {
        std::map<std::string, std::string> m;
        for (const std::string& l : files[f])
            m[l.substr(0, l.find(' '))] = l.substr(l.find(' ') + 1);
        return m;
    };
    // Four utterances are expected: a01, a03, a04 and a05. a03 is kept because the '|' in its text
    // does not matter to Kaldi.
    const auto text = firstWords("text"), scp = firstWords("wav.scp"), u2s = firstWords("utt2spk");
    ASSERT_EQ(text.size(), 4u);
    std::map<std::string, std::string> fromSpk2utt;
    // Inverts spk2utt, a speaker followed by its utterances, into utterance → speaker so it can be
    // compared with utt2spk.
    for (const std::string& l : files["spk2utt"]) {
        std::istringstream in(l);
        std::string spk, utt;
        in >> spk;
        while (in >> utt)
            fromSpk2utt[utt] = spk;
    }
    for (const auto& [utt, t] : text) {
        SCOPED_TRACE(utt);
        ASSERT_TRUE(scp.count(utt));
        ASSERT_TRUE(u2s.count(utt));
        EXPECT_EQ(fromSpk2utt[utt], u2s.at(utt));
        // rfind(prefix, 0) == 0 is a starts-with test. For example, "spk1-a01" must begin with
        // "spk1-".
        EXPECT_EQ(utt.rfind(u2s.at(utt) + "-", 0), 0u) << "utterance id prefixed by the speaker";
        EXPECT_EQ(scp.at(utt)[0], '/') << "absolute path";
        // round(2756 · 16000 / 11025) = round(3999.64) = 4000 samples. 46 + 2 · 4000 gives 8046
        // bytes per file.
        EXPECT_EQ(ReadBytes(scp.at(utt)).size(), 46u + 2 * size_t(std::llround(2756 * 16000.0 / 11025)));
    }
    // Every text key was found in the other maps, so equal sizes mean all four files hold the same
    // set of utterances.
    EXPECT_EQ(scp.size(), text.size());
    EXPECT_EQ(u2s.size(), text.size());
    EXPECT_EQ(fromSpk2utt.size(), text.size());
}

TEST_F(ExportFormats, LjspeechAt22050HasAWavForEachLine) {
    const VokrecRun r = Export({session, out, "--format", "ljspeech", "--rate", "22050"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(ReadText(out + "/metadata.csv"));
    // Three lines: a01, a04 and a05. a02 and a03 are left out as in the ljspeech case above.
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& l : lines) {
        EXPECT_EQ(std::count(l.begin(), l.end(), '|'), 2) << l;
        const std::string path = out + "/wavs/" + l.substr(0, l.find('|')) + ".wav";
        WAVReader w;
        ASSERT_TRUE(w.Load(path)) << path;
        EXPECT_EQ(w.nSamplesPerSec, 22050u);
        EXPECT_EQ(w.wBitsPerSample, 16);
        EXPECT_EQ(w.nChannels, 1);
        // 22050 is exactly twice 11025, so 2756 samples become 5512. At 2 bytes each that is 11024
        // data bytes.
        EXPECT_EQ(w.nDataBytes, 2u * 2 * 2756) << "the length doubled exactly";
    }
    EXPECT_EQ(FilesBelow(out + "/wavs").size(), lines.size());
}

TEST_F(ExportFormats, TrimToTheSavedMarkersOfTheTakeWithPadding) {
    // A one-second take of 11025 samples. It replaces the item file as the source when trimming to
    // markers.
    const std::vector<uint8_t> take = Ramp(11025);
    Put("takes/a01/a01.002.wav", Wav(take));
    // The superseded take 1 is filled with the constant 7. If the export used it, the comparison
    // below would fail.
    Put("takes/a01/a01.001.wav", Wav(std::vector<uint8_t>(11025, 7)));
    struct {
        const char* pad;
        size_t from, to;
    } rows[] = {{"0", 2205, 7717}, {"50", 1654, 8268}, {"400", 0, 11025}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pad);
        const std::string o = out + row.pad;
        const VokrecRun r = Export({session, o, "--format", "mfa", "--trim", "markers",
                                    "--pad-ms", row.pad});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<uint8_t> want(take.begin() + long(row.from), take.begin() + long(row.to));
        EXPECT_EQ(WavData(o + "/spk1/a01.wav"), Widened(want));
        // No take on disk for the others: the item file as saved, and a note.
        EXPECT_EQ(WavData(o + "/spk1/a04.wav"), Widened(Item(4)));
        EXPECT_NE(r.out.find("{\"item\":\"a04.wav\",\"note\":\"the take takes/a04/a04.001.wav: "),
                  std::string::npos)
            << r.out;
    }
}

// The table checks DATASET_FORMAT::Fault directly, without running an export.
TEST(DatasetFormat, FaultsOfEachLayout) {
    struct {
        const char* format;
        DATASET_ENTRY e;
        const char* fault; // the start of the reason; "" when it can be written
    } rows[] = {
        {"ljspeech", {"a", "fine text", "s"}, ""},
        {"ljspeech", {"a", "", "s"}, "no text"},
        {"ljspeech", {"a", "one\ntwo", "s"}, "the text holds a line break"},
        {"kaldi", {"a", "one\rtwo", "s"}, "the text holds a line break"},
        {"mfa", {"a", "one\xE2\x80\xA8two", "s"}, "the text holds a line break"},
        {"audiofolder", {"a", "bad \xC3", "s"}, "the text is not valid UTF-8"},
        {"audiofolder", {"a", "bell\x07", "s"}, "the text holds a control character"},
        {"audiofolder", {"a", "a|b, \"c\"", "s"}, ""},
        {"piper", {"a", "a|b", "s"}, "the id, text or speaker holds '|'"},
        {"coqui", {"a", "ok", "s|t"}, "the id, text or speaker holds '|'"},
        {"coqui", {"a", "\"Quoted\" first", "s"}, "the text begins with '\"'"},
        {"kaldi", {"a b", "ok", "s"}, "the id or speaker holds white space"},
        {"kaldi", {"a", "ok", "s t"}, "the id or speaker holds white space"},
        {"mfa", {"a", "ok", "../s"}, "the speaker id holds '/'"},
        {"mfa", {"a", "ok", ".s"}, "the speaker id holds '/'"},
        {"ljspeech", {"\"q", "ok", "s"}, "the id begins with '\"'"},
        {"ljspeech", {"a", "ok", "\"s|t"}, ""}, // no speaker column
        {"piper", {"a", "ok", "\"bob"}, "the speaker id begins with '\"'"},
        {"coqui", {"\"q", "ok", "s"}, ""}, // the column begins with wavs/
        {"kaldi", {"a", "say #0 now", "s"}, "the text holds #0, a symbol Kaldi reserves"},
        {"kaldi", {"a", "(<s>)", "s"}, "the text holds <s>,"},
        {"kaldi", {"a", "<eps>", "s"}, "the text holds <eps>,"},
        {"kaldi", {"a", "a</s> #12b x#1", "s"}, ""}, // within words
        {"kaldi",
         {"a\xC2\xA0"
          "b",
          "ok", "s"},
         "the id or speaker holds white space"},
        {"kaldi", {"a", "ok", "s\xE3\x80\x80"}, "the id or speaker holds white space"},
    };
    for (const auto& row : rows) {
        DATASET_FORMAT f;
        ASSERT_TRUE(DATASET_FORMAT::ByName(row.format, f));
        const std::string fault = f.Fault(row.e);
        // Only the start of the reason is compared, so a row can leave out the rest of a longer
        // message.
        EXPECT_EQ(fault.substr(0, std::strlen(row.fault)), row.fault)
            << row.format << " '" << row.e.strText << "' -> " << fault;
        // An empty row.fault means Fault must return an empty string. Any other value means it
        // must return some reason.
        EXPECT_EQ(fault.empty(), !*row.fault) << fault;
    }
    // Kaldi's text: the white space validate_text.pl refuses made single spaces.
    const std::pair<std::string, std::string> texts[] = {
        {"a\xC2\xA0"
         "b\xE2\x80\xAF"
         "c\xE3\x80\x80"
         "d",
         "a b c d"},
        {" \t10\xE2\x80\x89"
         "000 \xE2\x80\x8B!\t",
         "10 000 \xE2\x80\x8B!"},
        {"\xC2\xA0", ""},
    };
    DATASET_FORMAT kaldi(DATASET_FORMAT::KALDI), mfa(DATASET_FORMAT::MFA);
    for (const auto& [in, want] : texts) {
        // kept is a copy taken before Kaldi's Normalise changes e, so MFA's Normalise sees the
        // original text.
        DATASET_ENTRY e{"a", in, "s"}, kept = e;
        // Kaldi's Normalise returns true for each of these inputs. MFA's returns false and leaves
        // the entry exactly as it was.
        EXPECT_TRUE(kaldi.Normalise(e));
        EXPECT_EQ(e.strText, want);
        EXPECT_FALSE(mfa.Normalise(kept));
        EXPECT_EQ(kept.strText, in);
    }
}

} // namespace
} // namespace rectest

namespace rectest {
namespace {

TEST_F(ExportFormats, AScriptGivesTextWhereTheManifestHasNone) {
    const std::string script = dir + "/script.tsv";
    // The script fills in text only where the manifest has none. a01 keeps "Hello world." from the
    // manifest, a02 takes the script's text, and a09 has no item file, so it is reported as not
    // recorded.
    const std::string text = "a01\tNot used: the manifest has a text\na02\tFrom the script\n"
                             "a09\tNever recorded\n";
    WriteBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
    const VokrecRun r = Export({session, out, "--format", "ljspeech", "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(ReadText(out + "/metadata.csv"));
    // Four lines: a01, a02, a04 and a05. a03 is still left out for its '|'.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a01|Hello world.|Hello world.");
    EXPECT_EQ(lines[1], "a02|From the script|From the script");
    EXPECT_NE(r.out.find("{\"item\":\"a09.wav\",\"reason\":\"not recorded\"}"), std::string::npos)
        << r.out;

    // The same id on two script lines is refused. The export exits with status 2, names the second
    // line and creates no OUT.
    const std::string bad = "a01\tone\na01\ttwo\n";
    WriteBytes(script, std::vector<uint8_t>(bad.begin(), bad.end()));
    const VokrecRun refused = Export({session, out + "2", "--format", "ljspeech", "--script", script});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("line 2"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(out + "2"));
}

} // namespace
} // namespace rectest

namespace rectest {
namespace {

// A session as the dialog with --keep-takes writes it before takes are
// numbered (the take as takes/ITEM, one row per save, no text), the texts
// from a script, cut from the takes.
TEST_F(ExportTest, ASessionOfOneTakePerItemWithAScriptAndItsTakes) {
    // The ramp is mapped to 96 + v/4, which spans 96–159.
    std::vector<uint8_t> take = Ramp(5000);
    for (uint8_t& v : take)
        v = uint8_t(96 + v / 4); // a quarter of full scale: no overshoot to hold
    // These rows have no take_no, status or text. start_s 0.090703 · 11025 ≈ 1000 and end_s
    // 0.272109 · 11025 ≈ 3000, which is the slice the item file holds.
    std::string manifest =
        "item,file,take,rate,bits,start_s,end_s,duration_s,peak_dbfs,clipped,time\r\n";
    for (const std::string item : {"w1.wav", "w2.wav"}) {
        Put("takes/" + item, Wav(take));
        Put(item, Wav(std::vector<uint8_t>(take.begin() + 1000, take.begin() + 3000)));
        manifest += item + "," + item + ",takes/" + item +
                    ",11025,8,0.090703,0.272109,0.181406,-12.04,0,2026-12-13T10:00:00+00:00\r\n";
    }
    PutText("session.csv", manifest);
    const std::string script = dir + "/script.txt";
    // This script uses '|' between id and text, where the .tsv script above used a tab.
    const std::string text = "w1|First words\nw2|Second words\n";
    WriteBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
    const VokrecRun r = Export({session, out, "--format", "piper", "--script", script, "--trim",
                                "markers", "--pad-ms", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(out + "/metadata.csv"), "w1|First words\nw2|Second words\n");
    // The first "notes" key must be an empty list. If the summary had no "notes" key at all, both
    // finds would return npos and this check would still pass.
    EXPECT_EQ(r.out.find("\"notes\":[]"), r.out.find("\"notes\"")) << r.out;
    // 10 ms is 110.25 samples each side: from 890 to 3110.
    EXPECT_EQ(WavData(out + "/wav/w1.wav"),
              Widened(std::vector<uint8_t>(take.begin() + 890, take.begin() + 3110)));
}

} // namespace
} // namespace rectest

namespace rectest {
namespace {

TEST_F(ExportFormats, EachSampleFormatHoldsTheRecordedSamples) {
    struct {
        const char* bits;
        uint16_t tag, width;
    } rows[] = {{"16", 1, 16}, {"24", 1, 24}, {"32f", 3, 32}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bits);
        const std::string o = out + row.bits;
        const VokrecRun r = Export({session, o, "--format", "mfa", "--bits", row.bits});
        ASSERT_EQ(r.status, 0) << r.err;
        WAVReader w;
        ASSERT_TRUE(w.Load(o + "/spk1/a01.wav"));
        EXPECT_EQ(w.wFormatTag, row.tag);
        EXPECT_EQ(w.wBitsPerSample, row.width);
        // Each file here is mono, so a block is one sample of width/8 bytes, and the byte rate is
        // 11025 · width/8.
        EXPECT_EQ(w.nBlockAlign, row.width / 8);
        EXPECT_EQ(w.nAvgBytesPerSec, 11025u * row.width / 8);
        std::vector<double> got, want;
        ASSERT_TRUE(DecodePcm(w.data.data(), w.data.size(), {row.width, row.tag == 3}, got));
        const std::vector<uint8_t> item = Item(1);
        ASSERT_TRUE(DecodePcm(item.data(), item.size(), {8, false}, want));
        // The samples are compared after decoding both to doubles. This tests the values, not the
        // bytes, which differ between formats.
        EXPECT_EQ(got, want) << "8-bit steps are exact in every format";
    }
}

} // namespace
} // namespace rectest
