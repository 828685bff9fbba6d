/*
 * Implements DATASET_FORMAT's per-layout rules from one table, kRules, which says for each kind
 * which fields may not hold '|' or begin with '"', and whether Kaldi's rules apply. Export calls
 * Normalise and Fault on each entry, then SpeakerClash against the speakers of the entries that
 * passed. It uses UtteranceId to find duplicates and AudioPath to place each item's audio.
 * Manifests then renders the layout's text files from the written entries. Every check works on
 * the raw UTF-8 bytes, matching multi-byte spaces and line breaks as byte sequences.
 */
#include "dataset/DatasetFormat.h"
#include "session/ItemList.h"
#include "support/Csv.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

// Fields of an entry, as the rules name them.
enum FIELD : unsigned { ID = 1, TEXT = 2, SPEAKER = 4 };

// noBar and noQuote are bit sets of FIELD values; for example, ID | TEXT is 3.
struct DATASET_FORMAT::RULES {
    const char* name;
    DATASET_FORMAT::KIND kind;
    unsigned noBar;   // fields written into a '|'-separated column: no '|'
    unsigned noQuote; // fields that begin a '|'-separated column: no leading '"'
    bool kaldi;       // Kaldi's ids, text white space and reserved symbols
};

namespace {
using R = DATASET_FORMAT;
// Looked up by kind in Rules and by name in ByName.
constexpr DATASET_FORMAT::RULES kRules[] = {
    {"ljspeech", R::LJSPEECH, ID | TEXT, ID | TEXT, false},
    {"piper", R::PIPER, ID | TEXT | SPEAKER, ID | TEXT | SPEAKER, false},
    {"coqui", R::COQUI, ID | TEXT | SPEAKER, TEXT | SPEAKER, false},
    {"kaldi", R::KALDI, 0, 0, true},
    {"audiofolder", R::AUDIOFOLDER, 0, 0, false},
    {"mfa", R::MFA, 0, 0, false},
};

// A line break as any reader may take one: CR, LF, NEL, LINE and PARAGRAPH SEPARATOR.
bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos ||
           s.find("\xC2\x85") != std::string_view::npos ||
           s.find("\xE2\x80\xA8") != std::string_view::npos ||
           s.find("\xE2\x80\xA9") != std::string_view::npos;
}

// Tab passes here; whether a tab may appear is left to the layout's space rules.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return (unsigned char)c < 0x20 && c != '\t'; }) ||
           s.find('\x7F') != std::string_view::npos;
}

// The bytes of the white space at s[i] other than a line break (space, tab,
// and the Unicode spaces Perl's \s matches), or 0.
size_t SpaceAt(std::string_view s, size_t i) {
    // A byte past the end reads as 0, so a sequence cut off at the end of the string never
    // matches.
    const auto u = [&](size_t k) { return i + k < s.size() ? (unsigned char)s[i + k] : 0u; };
    if (u(0) == ' ' || u(0) == '\t') return 1;
    if (u(0) == 0xC2 && u(1) == 0xA0) return 2;                         // U+00A0
    if (u(0) == 0xE1 && u(1) == 0x9A && u(2) == 0x80) return 3;         // U+1680
    // Third bytes up to 0x8A pass the test, and the ternary keeps only those from 0x80, so an
    // ASCII byte after 0xE2 0x80 is not taken as space.
    if (u(0) == 0xE2 && u(1) == 0x80 && (u(2) <= 0x8A || u(2) == 0xAF)) // U+2000-200A, U+202F
        return u(2) >= 0x80 ? 3 : 0;
    if (u(0) == 0xE2 && u(1) == 0x81 && u(2) == 0x9F) return 3; // U+205F
    if (u(0) == 0xE3 && u(1) == 0x80 && u(2) == 0x80) return 3; // U+3000
    return 0;
}

bool HasSpace(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (SpaceAt(s, i) || s[i] == '\v' || s[i] == '\f') return true;
    return false;
}

bool WordChar(std::string_view s, size_t i) {
    if (i >= s.size()) return false;
    const char c = s[i]; // as grep -w in the C locale: ASCII letters, digits, '_'
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A symbol Kaldi reserves standing as a word in text (not within a longer
// word, as grep -w finds it): <s>, </s>, <eps>, #0, #1, ...
std::string ReservedIn(std::string_view text) {
    // Each start not preceded by a word character is tried. In "go #12 now", the '#' at 3 reads
    // digits up to 6, a space follows, and "#12" is returned; "x#1" and "#1a" are not returned.
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && WordChar(text, i - 1)) continue;
        size_t end = i;
        for (const char* sym : {"<s>", "</s>", "<eps>"})
            if (text.substr(i).starts_with(sym)) end = i + std::strlen(sym);
        // A lone '#' leaves end at i + 1, which the end > i + 1 test rejects.
        if (end == i && text[i] == '#')
            for (end = i + 1; end < text.size() && text[end] >= '0' && text[end] <= '9';)
                ++end;
        if (end > i + 1 && !WordChar(text, end)) return std::string(text.substr(i, end - i));
    }
    return {};
}

// Why a one-line field (id, text, speaker) cannot be written at all.
std::string LineFault(const std::string& what, std::string_view s) {
    // Invalid UTF-8 is reported before a line break, and a line break before a control character.
    if (!ItemList::IsUtf8(s)) return what + " is not valid UTF-8";
    if (HasLineBreak(s)) return what + " holds a line break";
    if (HasControl(s)) return what + " holds a control character";
    return {};
}

std::string Joined(const std::vector<DATASET_ENTRY>& entries,
                   std::string (*line)(const DATASET_ENTRY&)) {
    std::string text;
    for (const DATASET_ENTRY& e : entries)
        text += line(e) + "\n";
    return text;
}

std::string Utt(const DATASET_ENTRY& e) {
    // Kaldi's utterance id: speaker "ann" with id "001" gives "ann-001".
    return e.strSpeaker + "-" + e.strId;
}
} // namespace

const DATASET_FORMAT::RULES& DATASET_FORMAT::Rules() const {
    for (const RULES& r : kRules)
        if (r.kind == m_kind) return r;
    // A kind without a row in kRules falls back to the first row.
    return kRules[0];
}

bool DATASET_FORMAT::ByName(std::string_view name, DATASET_FORMAT& format) {
    for (const RULES& r : kRules)
        if (name == r.name) {
            format = DATASET_FORMAT(r.kind);
            return true;
        }
    return false;
}

const char* DATASET_FORMAT::Name() const {
    return Rules().name;
}

std::string DATASET_FORMAT::SpeakerFault(const std::string& speaker) {
    if (speaker.empty()) return "the speaker id is empty";
    if (std::string f = LineFault("the speaker id", speaker); !f.empty()) return f;
    // In MFA's paths the speaker becomes a folder, so '/' and a leading '.' are refused here for
    // every layout.
    if (speaker.find('/') != std::string::npos || speaker.front() == '.')
        return "the speaker id holds '/' or begins with '.'";
    return {};
}

bool DATASET_FORMAT::Normalise(DATASET_ENTRY& e) const {
    // Only Kaldi text is rewritten: each run of spaces, tabs and Unicode spaces becomes one space,
    // and the ends are trimmed.
    if (!Rules().kaldi) return false;
    std::string t;
    bool changed = false;
    for (size_t i = 0; i < e.strText.size();) {
        size_t n = 0, run = 0;
        while ((n = SpaceAt(e.strText, i + run)) != 0) {
            // The text counts as changed only when the output differs from a single plain space:
            // "a \tb" becomes "a b" and is changed, while "a b" is not.
            changed = changed || n > 1 || e.strText[i + run] == '\t' || run > 0;
            run += n;
        }
        if (run) {
            t += ' ';
            i += run;
        } else {
            t += e.strText[i++];
        }
    }
    const size_t a = t.find_first_not_of(' ');
    e.strText =
        a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
    return changed;
}

std::string DATASET_FORMAT::Fault(const DATASET_ENTRY& e) const {
    const RULES& r = Rules();
    // Checked first, so the front() calls below see non-empty text; SpeakerFault does the same for
    // the speaker.
    if (e.strText.empty()) return "no text";
    for (const auto& [what, s] : {std::pair{"the id", &e.strId}, {"the text", &e.strText}})
        if (std::string f = LineFault(what, *s); !f.empty()) return f;
    if (std::string f = SpeakerFault(e.strSpeaker); !f.empty()) return f;
    const std::pair<FIELD, const std::string*> fields[] = {
        {ID, &e.strId}, {TEXT, &e.strText}, {SPEAKER, &e.strSpeaker}};
    for (const auto& [field, s] : fields)
        if ((r.noBar & field) && s->find('|') != std::string::npos)
            return "the id, text or speaker holds '|', the format's column separator";
    for (const auto& [field, s] : fields)
        if ((r.noQuote & field) && s->front() == '"')
            return std::string(field == ID     ? "the id"
                               : field == TEXT ? "the text"
                                               : "the speaker id") +
                   " begins with '\"', which the format's readers take as a quoted field";
    // Kaldi files separate ids with white space, so the id and speaker must hold none, while
    // spaces in the text were only normalised.
    if (r.kaldi && (HasSpace(e.strId) || HasSpace(e.strSpeaker)))
        return "the id or speaker holds white space, which Kaldi ids cannot";
    if (const std::string sym = r.kaldi ? ReservedIn(e.strText) : ""; !sym.empty())
        return "the text holds " + sym + ", a symbol Kaldi reserves";
    return {};
}

std::string DATASET_FORMAT::SpeakerClash(const std::string& speaker,
                                         const std::vector<std::string>& speakers) const {
    if (!Rules().kaldi) return {};
    // The byte after the shorter id is compared with the '-' that Utt inserts. With "a" and "a-b",
    // "a-b-1" sorts between "a-0" and "a-c" though speaker "a-b" sorts after "a". With "a.b",
    // every "a.b-" id sorts after every "a-" id.
    for (const std::string& other : speakers)
        if (other.size() < speaker.size() && speaker.starts_with(other) &&
            (unsigned char)speaker[other.size()] <= '-')
            return "the speaker id " + speaker + " extends the speaker id " + other +
                   ", so Kaldi's utterance ids would not sort by speaker";
    return {};
}

std::string DATASET_FORMAT::UtteranceId(const DATASET_ENTRY& e) const {
    // Entries clash when they would share an audio file, or, for Kaldi, an utterance id.
    return m_kind == KALDI ? Utt(e) : AudioPath(e); // an audio file of its own
}

std::string DATASET_FORMAT::AudioPath(const DATASET_ENTRY& e) const {
    switch (m_kind) {
    case LJSPEECH:
    case COQUI: return "wavs/" + e.strId + ".wav";
    case PIPER: return "wav/" + e.strId + ".wav";
    case KALDI: return "wav/" + Utt(e) + ".wav";
    case AUDIOFOLDER: return e.strId + ".wav";
    // MFA puts each speaker's audio in a folder named after the speaker.
    case MFA: return e.strSpeaker + "/" + e.strId + ".wav";
    }
    return {};
}

std::vector<std::pair<std::string, std::string>>
DATASET_FORMAT::Manifests(std::vector<DATASET_ENTRY> entries, const std::string& root) const {
    auto byId = [](const DATASET_ENTRY& a, const DATASET_ENTRY& b) { return a.strId < b.strId; };
    // Line-per-item manifests are in id order, whatever order the items were written in.
    std::sort(entries.begin(), entries.end(), byId);
    std::set<std::string> speakers;
    for (const DATASET_ENTRY& e : entries)
        speakers.insert(e.strSpeaker);
    switch (m_kind) {
    case LJSPEECH:
        return {{"metadata.csv", Joined(entries, [](const DATASET_ENTRY& e) {
                     return e.strId + "|" + e.strText + "|" + e.strText;
                 })}};
    case PIPER:
        return {{"metadata.csv",
                 Joined(entries, speakers.size() > 1
                                     ? +[](const DATASET_ENTRY& e) {
                                           return e.strId + "|" + e.strSpeaker + "|" + e.strText;
                                       }
                                     : +[](const DATASET_ENTRY& e) {
                                           return e.strId + "|" + e.strText;
                                       })}};
    case COQUI:
        return {{"metadata.csv", "audio_file|text|speaker_name\n" +
                                     Joined(entries, [](const DATASET_ENTRY& e) {
                                         return "wavs/" + e.strId + ".wav|" + e.strText + "|" +
                                                e.strSpeaker;
                                     })}};
    case AUDIOFOLDER: {
        std::string text = "file_name,transcription,speaker_id\r\n";
        for (const DATASET_ENTRY& e : entries)
            text += CsvField(e.strId + ".wav") + "," + CsvField(e.strText) + "," +
                    CsvField(e.strSpeaker) + "\r\n";
        return {{"metadata.csv", text}};
    }
    case MFA: {
        std::vector<std::pair<std::string, std::string>> labs;
        for (const DATASET_ENTRY& e : entries)
            labs.emplace_back(e.strSpeaker + "/" + e.strId + ".lab", e.strText + "\n");
        return labs;
    }
    case KALDI: break;
    }
    // Kaldi's files are sorted by utterance id, which can differ from id order across speakers, so
    // the entries are sorted again by Utt.
    std::sort(entries.begin(), entries.end(),
              [](const DATASET_ENTRY& a, const DATASET_ENTRY& b) { return Utt(a) < Utt(b); });
    std::string scp, text, utt2spk;
    std::map<std::string, std::string> spk2utt; // sorted by speaker, utterances in order
    for (const DATASET_ENTRY& e : entries) {
        // The path is absolute, and Export refuses a root holding a space, tab or newline.
        scp += Utt(e) + " " + root + "/" + AudioPath(e) + "\n";
        text += Utt(e) + " " + e.strText + "\n";
        utt2spk += Utt(e) + " " + e.strSpeaker + "\n";
        // std::map orders spk2utt by speaker, and each speaker's utterances keep the loop's order,
        // giving lines such as "ann ann-001 ann-002".
        spk2utt[e.strSpeaker] += " " + Utt(e);
    }
    std::string s2u;
    for (const auto& [spk, utts] : spk2utt)
        s2u += spk + utts + "\n";
    return {{"wav.scp", scp}, {"text", text}, {"utt2spk", utt2spk}, {"spk2utt", s2u}};
}
