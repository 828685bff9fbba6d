#include "dataset/DatasetFormat.h"
#include "session/ItemList.h"
#include "support/Csv.h"

#include <algorithm>
#include <map>
#include <set>

namespace {
constexpr std::pair<const char*, DATASET_FORMAT::KIND> kKinds[] = {
    {"ljspeech", DATASET_FORMAT::LJSPEECH}, {"piper", DATASET_FORMAT::PIPER},
    {"coqui", DATASET_FORMAT::COQUI},       {"kaldi", DATASET_FORMAT::KALDI},
    {"audiofolder", DATASET_FORMAT::AUDIOFOLDER}, {"mfa", DATASET_FORMAT::MFA}};

// A line break as any reader may take one: CR, LF, NEL, LINE and PARAGRAPH SEPARATOR.
bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos ||
           s.find("\xC2\x85") != std::string_view::npos ||
           s.find("\xE2\x80\xA8") != std::string_view::npos ||
           s.find("\xE2\x80\xA9") != std::string_view::npos;
}

bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return (unsigned char)c < 0x20 && c != '\t'; }) ||
           s.find('\x7F') != std::string_view::npos;
}

bool HasSpace(std::string_view s) {
    return s.find_first_of(" \t\v\f") != std::string_view::npos;
}

// Why a one-line field (id, text, speaker) cannot be written at all.
std::string LineFault(const std::string& what, std::string_view s) {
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
    return e.strSpeaker + "-" + e.strId;
}
} // namespace

bool DATASET_FORMAT::ByName(std::string_view name, DATASET_FORMAT& format) {
    for (const auto& [n, kind] : kKinds)
        if (name == n) {
            format = DATASET_FORMAT(kind);
            return true;
        }
    return false;
}

const char* DATASET_FORMAT::Name() const {
    for (const auto& [n, kind] : kKinds)
        if (kind == m_kind) return n;
    return "";
}

std::string DATASET_FORMAT::SpeakerFault(const std::string& speaker) {
    if (speaker.empty()) return "the speaker id is empty";
    if (std::string f = LineFault("the speaker id", speaker); !f.empty()) return f;
    if (speaker.find('/') != std::string::npos || speaker.front() == '.')
        return "the speaker id holds '/' or begins with '.'";
    return {};
}

std::string DATASET_FORMAT::Fault(const DATASET_ENTRY& e) const {
    if (e.strText.empty()) return "no text";
    for (const auto& [what, s] : {std::pair{"the id", &e.strId}, {"the text", &e.strText}})
        if (std::string f = LineFault(what, *s); !f.empty()) return f;
    if (std::string f = SpeakerFault(e.strSpeaker); !f.empty()) return f;
    if (Piped()) {
        if ((e.strId + e.strText + e.strSpeaker).find('|') != std::string::npos)
            return "the id, text or speaker holds '|', the format's column separator";
        if (e.strText.front() == '"')
            return "the text begins with '\"', which the format's readers take as a quoted field";
    }
    if (m_kind == KALDI && (HasSpace(e.strId) || HasSpace(e.strSpeaker)))
        return "the id or speaker holds white space, which Kaldi ids cannot";
    return {};
}

std::string DATASET_FORMAT::AudioPath(const DATASET_ENTRY& e) const {
    switch (m_kind) {
    case LJSPEECH:
    case COQUI: return "wavs/" + e.strId + ".wav";
    case PIPER: return "wav/" + e.strId + ".wav";
    case KALDI: return "wav/" + Utt(e) + ".wav";
    case AUDIOFOLDER: return e.strId + ".wav";
    case MFA: return e.strSpeaker + "/" + e.strId + ".wav";
    }
    return {};
}

std::vector<std::pair<std::string, std::string>>
DATASET_FORMAT::Manifests(std::vector<DATASET_ENTRY> entries, const std::string& root) const {
    auto byId = [](const DATASET_ENTRY& a, const DATASET_ENTRY& b) { return a.strId < b.strId; };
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
    std::sort(entries.begin(), entries.end(),
              [](const DATASET_ENTRY& a, const DATASET_ENTRY& b) { return Utt(a) < Utt(b); });
    std::string scp, text, utt2spk;
    std::map<std::string, std::string> spk2utt; // sorted by speaker, utterances in order
    for (const DATASET_ENTRY& e : entries) {
        scp += Utt(e) + " " + root + "/" + AudioPath(e) + "\n";
        text += Utt(e) + " " + e.strText + "\n";
        utt2spk += Utt(e) + " " + e.strSpeaker + "\n";
        spk2utt[e.strSpeaker] += " " + Utt(e);
    }
    std::string s2u;
    for (const auto& [spk, utts] : spk2utt)
        s2u += spk + utts + "\n";
    return {{"wav.scp", scp}, {"text", text}, {"utt2spk", utt2spk}, {"spk2utt", s2u}};
}
