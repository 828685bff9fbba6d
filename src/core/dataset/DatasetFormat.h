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

    // Why entry cannot be written in this format without breaking a reader
    // (a line break, a column separator, white space in a Kaldi id, ...);
    // empty when it can.
    std::string Fault(const DATASET_ENTRY& entry) const;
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

  private:
    bool Piped() const { return m_kind == LJSPEECH || m_kind == PIPER || m_kind == COQUI; }
    KIND m_kind;
};
