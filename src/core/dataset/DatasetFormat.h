// The layouts `vokrec export` writes a session in, each as the training and
// alignment tools that read it expect: where each item's audio goes, which
// texts a layout cannot hold, and its manifest files.
//   ljspeech     metadata.csv "id|text|normalized text" (no header), wavs/ID.wav
//   piper        metadata.csv "id|text" ("id|speaker|text" for more than one
//                speaker), wav/ID.wav
//   coqui        metadata.csv "audio_file|text|speaker_name" with that header,
//                wavs/ID.wav
//   kaldi        wav.scp, text, utt2spk, spk2utt; utterance ids SPEAKER-ID,
//                each file sorted in byte (C locale) order, wav/UTT.wav
//   audiofolder  metadata.csv (RFC 4180) "file_name,transcription,speaker_id",
//                ID.wav beside it
//   mfa          SPEAKER/ID.wav with SPEAKER/ID.lab (the text) beside it
// Pipe-separated files end lines with LF; the RFC 4180 file with CR LF.
//
// What each layout's readers refuse or misread, and so what is left out (the
// rules table kRules in DatasetFormat.cpp holds them, one row per layout):
//   every layout  no text; an id, text or speaker that is not UTF-8 or holds
//                 a line break (CR, LF, NEL, U+2028, U+2029) or a control
//                 character; a speaker id with '/' or a leading '.'; two
//                 items that would write the same file
//   ljspeech      '|' in the id or text; a leading '"' in the id or the text
//                 (Python's csv reader takes it for a quoted field)
//   piper         '|' in the id, text or speaker; a leading '"' in any of them
//   coqui         '|' in the text or speaker; a leading '"' in either
//   kaldi         white space of any kind in the id or speaker; in the text,
//                 the white space validate_text.pl refuses (tab, U+00A0,
//                 U+1680, U+2000-U+200A, U+202F, U+205F, U+3000) is written
//                 as single ASCII spaces: Kaldi splits the text into words
//                 at white space, so the words stay the same (a word joined
//                 by U+00A0 could never be in a Kaldi lexicon anyway); a text
//                 holding one of Kaldi's reserved symbols <s>, </s>, <eps>
//                 or #N as a word, which validate_data_dir.sh and the
//                 language tools refuse; a speaker id that extends another
//                 speaker's id by a character sorting at or before '-' (a
//                 and a-b): its utterance ids would not sort by speaker, and
//                 could equal another item's
//   audiofolder, mfa  only the rules of every layout
#pragma once
#include "base/Export.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DATASET_ENTRY {
    std::string strId;      // the item's file name without ".wav"
    std::string strText;    // what is said, one line
    std::string strSpeaker;
};

class VOK_API DATASET_FORMAT {
  public:
    enum KIND { LJSPEECH, PIPER, COQUI, KALDI, AUDIOFOLDER, MFA };
    // The names, as --help lists them.
    static constexpr const char* kNames = "ljspeech, piper, coqui, kaldi, audiofolder, mfa";

    explicit DATASET_FORMAT(KIND kind = LJSPEECH) : m_kind(kind) {}
    // The format called name; false for none.
    static bool ByName(std::string_view name, DATASET_FORMAT& format);
    const char* Name() const;

    // The entry as this format writes it: for Kaldi, runs of white space in
    // the text made one ASCII space. True when the text was changed
    // otherwise than by trimming.
    bool Normalise(DATASET_ENTRY& entry) const;
    // Why entry cannot be written in this format without breaking a reader
    // (a line break, a column separator, white space in a Kaldi id, ...);
    // empty when it can.
    std::string Fault(const DATASET_ENTRY& entry) const;
    // Why the speaker cannot be used beside the other speakers of the export
    // (Kaldi: one extending another's id); empty when it can.
    std::string SpeakerClash(const std::string& speaker,
                             const std::vector<std::string>& speakers) const;
    // The entry's utterance id: the key that must be unique in the output.
    std::string UtteranceId(const DATASET_ENTRY& entry) const;
    // Why a speaker id cannot be used (it becomes a folder or an id prefix);
    // empty when it can.
    static std::string SpeakerFault(const std::string& speaker);
    // The entry's audio file, relative to the output folder.
    std::string AudioPath(const DATASET_ENTRY& entry) const;
    // The manifest files (name relative to the output folder, and content)
    // for the entries written; root is the output folder's absolute path,
    // for the layouts that name audio by absolute path (Kaldi's wav.scp).
    std::vector<std::pair<std::string, std::string>>
    Manifests(std::vector<DATASET_ENTRY> entries, const std::string& root) const;

    struct RULES; // what one layout's readers refuse (DatasetFormat.cpp)

  private:
    const RULES& Rules() const;
    KIND m_kind;
};
