/*
 * Keeps the studio's session over a folder: the prompt list, the take log with its rows, the
 * stream being recorded and the figures of analysed takes. Open opens the log and then repairs
 * takes that a killed run left. BeginTake and EndTake bracket a recording, and each writes the log
 * out. Accept cuts a take between two samples into the prompt's file and marks it saved, while
 * Reject marks it rejected. The queries (ChosenOf, StateOf, NextToDo) scan the log's rows on every
 * call.
 */
#include "studio/StudioSession.h"
#include "audio/WavReader.h"
#include "audio/WavWriter.h"
#include "support/FolderRead.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {
// The folder part of a take name (before its last '/') and the rest.
std::string FolderOf(const std::string& name) {
    // Example: "takes/a/a.001.wav" gives "takes/a"; a name without '/' gives the empty string.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}
std::string LeafOf(const std::string& name) {
    // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
    return name.substr(name.rfind('/') + 1);
}

double Median(std::vector<double> v) {
    // v is taken by value, so sorting leaves the caller's vector alone. For an even count the
    // upper of the two middle values is taken, e.g. {1, 2, 3, 4} gives 3; an empty vector gives 0.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Peak of samples (8-bit around 128, 16-bit around 0) in dBFS; clipped when
// one is at full scale.
double PeakDb(const uint8_t* data, long n, int bits, bool& clipped) {
    double peak = 0;
    clipped = false;
    for (long i = 0; i < n; ++i) {
        double v;
        if (bits == 16) {
            // Sample i is bytes 2i and 2i+1, low byte first; only the two extreme codes count as
            // clipped.
            const int16_t s = int16_t(data[2 * i] | data[2 * i + 1] << 8);
            clipped = clipped || s == -32768 || s == 32767;
            v = std::fabs(s / 32768.0);
        } else {
            clipped = clipped || data[i] == 0 || data[i] == 255;
            v = std::fabs((data[i] - 128) / 128.0);
        }
        peak = std::max(peak, v);
    }
    // Full scale is 0 dB, and a peak at half scale is about -6 dB. Pure silence has no logarithm,
    // so it reports -120.
    return peak > 0 ? 20 * std::log10(peak) : -120.0;
}

// The take file's samples; false with why.
bool ReadTake(const std::string& folder, const std::string& take, WAVReader& wav, std::string& why) {
    std::string bytes;
    // The read is capped at four times kFolderReadCap. When the reader gives no reason, the errno
    // text is used.
    if (const int err = ReadFolderFile(folder, take, kFolderReadCap * 4, bytes, &why)) {
        if (why.empty()) why = std::strerror(err);
        return false;
    }
    if (!wav.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        why = wav.Error();
        return false;
    }
    // Only mono PCM of 8 or 16 bits is accepted, which are the two sample layouts PeakDb reads.
    if (!wav.IsPcm() || wav.nChannels != 1 || (wav.wBitsPerSample != 8 && wav.wBitsPerSample != 16)) {
        why = "not a take in a format the studio records";
        return false;
    }
    return true;
}

// The whole take's figures in row.
void MeasureWhole(const std::string& folder, TAKE_ROW& row) {
    WAVReader wav;
    std::string why;
    // A take that cannot be read leaves the row's figures as they were.
    if (!ReadTake(folder, row.strTake, wav, why)) return;
    // The sample count is bytes over bytes per sample: 96000 bytes of 16-bit sound are 48000
    // samples, or 1.0 s at 48000 Hz. The max guards against a header rate of 0.
    const long n = long(wav.data.size()) / (wav.wBitsPerSample / 8);
    row.nRate = int(wav.nSamplesPerSec), row.nBits = wav.wBitsPerSample;
    row.fStart = 0, row.fEnd = row.fDuration = double(n) / std::max(1u, wav.nSamplesPerSec);
    row.fPeakDb = PeakDb(wav.data.data(), n, wav.wBitsPerSample, row.bClipped);
}
} // namespace

bool STUDIO_SESSION::Open(const std::string& folder, const std::vector<PROMPT_ITEM>& prompts,
                          const std::string& speaker, std::string* why) {
    m_prompts = prompts;
    m_strSpeaker = speaker;
    // Prompts and speaker are set before the log opens, since Recover uses both. If the open
    // fails, nothing is repaired.
    if (!m_log.Open(folder, why)) return false;
    Recover();
    return true;
}

void STUDIO_SESSION::Recover() {
    // Names are gathered first so that no row is changed while the rows are being walked.
    std::vector<std::string> repair;
    for (const TAKE_ROW& r : m_log.Rows())
        if (r.strStatus == TAKE_LOG::kRecording) repair.push_back(r.strTake);
    for (const std::string& take : repair) {
        TAKE_STREAM::Repair(Folder(), take);
        m_log.ChangeTake(take, [&](TAKE_ROW& r) {
            r.strStatus = TAKE_LOG::kKept;
            // The repaired file is measured whole, from 0 to its full duration.
            MeasureWhole(Folder(), r);
        });
    }
    // A take file begun but not yet in the manifest when the program died.
    for (const PROMPT_ITEM& p : m_prompts) {
        // The prompt's takes folder, found from the name its first take would have.
        const std::string dir = FolderOf(TAKE_LOG::TakeName(p.strFile, 1));
        std::error_code ec;
        // This is the error_code form, so a prompt with no takes folder yet gives an empty walk
        // instead of an exception.
        for (const auto& e : std::filesystem::directory_iterator(Folder() + "/" + dir, ec)) {
            const std::string take = dir + "/" + e.path().filename().string();
            if (RowOf(take) || !e.is_regular_file() || e.path().extension() != ".wav") continue;
            const std::string name = e.path().filename().string();
            const std::string head = LeafOf(TAKE_LOG::TakeName(p.strFile, 1));
            // A file counts as one of this prompt's takes only if its name has the same length as
            // the first take's name and equals it except for the last seven characters.
            if (name.size() != head.size() || name.compare(0, name.size() - 7, head, 0, head.size() - 7))
                continue;
            TAKE_STREAM::Repair(Folder(), take);
            TAKE_ROW r;
            r.strItem = p.strFile, r.strTake = take, r.strText = p.strText, r.strSpeaker = m_strSpeaker;
            // atoi stops at the '.', so a name ending in "017.wav" gives take number 17.
            r.nTakeNo = std::atoi(name.c_str() + name.size() - 7);
            r.tWhen = std::time(nullptr);
            MeasureWhole(Folder(), r);
            m_log.AddRow(r);
        }
    }
    std::string why;
    // The repairs are written out at once; a failed write here is not reported.
    if (m_log.Unwritten()) Flush(why);
}

int STUDIO_SESSION::IndexOf(const std::string& item) const {
    for (size_t i = 0; i < m_prompts.size(); ++i)
        if (m_prompts[i].strFile == item) return int(i);
    return -1;
}

std::vector<const TAKE_ROW*> STUDIO_SESSION::TakesOf(int p) const {
    std::vector<const TAKE_ROW*> out;
    // An index outside the prompts gives no takes rather than failing.
    if (p < 0 || p >= Count()) return out;
    for (size_t k : m_log.TakesOf(m_prompts[size_t(p)].strFile))
        out.push_back(&m_log.Rows()[k]);
    return out;
}

const TAKE_ROW* STUDIO_SESSION::ChosenOf(int p) const {
    if (p < 0 || p >= Count()) return nullptr;
    const std::string& item = m_prompts[size_t(p)].strFile;
    // The chosen take is the first saved row whose item and file both name the prompt.
    for (const TAKE_ROW& r : m_log.Rows())
        if (r.strItem == item && r.strFile == item && r.strStatus == TAKE_LOG::kSaved) return &r;
    return nullptr;
}

const TAKE_ROW* STUDIO_SESSION::RowOf(const std::string& take) const {
    for (const TAKE_ROW& r : m_log.Rows())
        if (r.strTake == take) return &r;
    return nullptr;
}

std::string STUDIO_SESSION::StateOf(int p) const {
    const std::vector<const TAKE_ROW*> takes = TakesOf(p);
    // A non-empty note flags the prompt. count is checked first, so at() cannot throw.
    bool flagged = notes.count(p) && !notes.at(p).empty();
    // Both start false for a prompt without takes, so such a prompt is neither all rejected nor
    // all cut.
    bool allRejected = !takes.empty(), allCut = !takes.empty();
    for (const TAKE_ROW* t : takes) {
        const TAKE_ROW* r = RowOf(t->strTake);
        allRejected = allRejected && r->strStatus == TAKE_LOG::kRejected;
        allCut = allCut && r->bCut;
    }
    const TAKE_ROW* chosen = ChosenOf(p);
    if (chosen) flagged = flagged || chosen->bCut || !DriftOf(chosen->strTake).empty();
    // Flagged wins over recorded: a chosen take that was cut or drifts from the session still
    // shows as flagged. Example: two cut takes and none chosen gives flagged; two rejected takes
    // and none chosen gives rejected.
    if (flagged || (!chosen && allCut)) return kFlagged;
    if (chosen) return kRecorded;
    return allRejected ? kRejected : kToDo;
}

int STUDIO_SESSION::NextToDo(int p) const {
    // The search starts after p and wraps, so p itself is checked last: with 5 prompts and p = 3
    // the order is 4, 0, 1, 2, 3. With no prompts the loop never runs, so % never divides by zero.
    for (int k = 1; k <= Count(); ++k) {
        const int q = (p + k) % Count();
        if (!ChosenOf(q)) return q;
    }
    return -1;
}

int STUDIO_SESSION::ChosenCount() const {
    int n = 0;
    for (int p = 0; p < Count(); ++p) n += ChosenOf(p) != nullptr;
    return n;
}

double STUDIO_SESSION::ChosenSeconds() const {
    double s = 0;
    for (int p = 0; p < Count(); ++p)
        if (const TAKE_ROW* r = ChosenOf(p)) s += r->fDuration;
    return s;
}

int STUDIO_SESSION::Flush(std::string& why) {
    return m_log.Flush(&why);
}

int STUDIO_SESSION::BeginTake(int p, const WAVEFORMATEX& fmt, std::string& why) {
    if (p < 0 || p >= Count()) return EINVAL;
    TAKE_ROW row;
    row.strItem = m_prompts[size_t(p)].strFile;
    row.strText = m_prompts[size_t(p)].strText;
    row.strSpeaker = m_strSpeaker;
    row.nRate = int(fmt.nSamplesPerSec), row.nBits = fmt.wBitsPerSample;
    row.tWhen = std::time(nullptr);
    if (const int err = m_log.BeginTake(row, fmt, m_stream)) {
        why = "the take could not be created: " + std::string(std::strerror(err));
        return err;
    }
    // The take's name is remembered so EndTake knows which row to finish.
    m_strRecording = row.strTake;
    // The row is on disk before the first sample is.
    Flush(why);
    return 0;
}

int STUDIO_SESSION::EndTake(bool cut, long lostMs, std::string& why) {
    if (m_strRecording.empty()) return EINVAL;
    const std::string take = m_strRecording;
    // The name is cleared first, so a second EndTake returns EINVAL.
    m_strRecording.clear();
    int err = m_stream.Finish();
    if (err) why = take + " could not be finished: " + std::strerror(err);
    m_log.ChangeTake(take, [&](TAKE_ROW& r) {
        r.strStatus = TAKE_LOG::kKept;
        r.bCut = cut;
        r.nLostMs = lostMs;
        MeasureWhole(Folder(), r);
    });
    std::string flushWhy;
    // A finish error is kept over a flush error; the flush's reason is reported only when
    // finishing worked.
    if (const int f = Flush(flushWhy); f && !err) err = f, why = flushWhy;
    return err;
}

int STUDIO_SESSION::Accept(int p, const std::string& take, long first, long last, std::string& why) {
    const TAKE_ROW* row = RowOf(take);
    // The one guard that matters: a take is saved only as its own prompt.
    if (p < 0 || p >= Count() || !row || row->strItem != m_prompts[size_t(p)].strFile ||
        row->strStatus == TAKE_LOG::kRecording) {
        why = "the take does not belong to this prompt";
        return EINVAL;
    }
    const std::string item = row->strItem;
    WAVReader wav;
    if (!ReadTake(Folder(), take, wav, why)) return EIO;
    const long align = wav.wBitsPerSample / 8;
    const long n = long(wav.data.size()) / align;
    // The markers are clamped into the take: with 1000 samples, first -5 and last 5000 become 0
    // and 999, and last never falls below first. The max keeps the upper bound at 0 for an empty
    // take, so clamp's bounds stay ordered until the empty case is refused.
    first = std::clamp(first, 0L, std::max(0L, n - 1));
    last = std::clamp(last, first, std::max(0L, n - 1));
    if (n == 0) {
        why = "the take holds no sound";
        return EINVAL;
    }
    WAVEFORMATEX fmt{};
    // The format is built from the file's own rate and sample width, so the prompt's file matches
    // the take.
    fmt.wFormatTag = 1, fmt.nChannels = 1, fmt.nSamplesPerSec = wav.nSamplesPerSec;
    fmt.wBitsPerSample = wav.wBitsPerSample, fmt.nBlockAlign = uint16_t(align);
    fmt.nAvgBytesPerSec = wav.nSamplesPerSec * uint32_t(align);
    const uint8_t* part = wav.data.data() + first * align;
    // The range is inclusive: first 4800 to last 52799 at 48000 Hz is 48000 samples, saved as 0.1
    // s to 1.1 s with a duration of 1.0 s.
    const long count = last - first + 1;
    WAVWriter writer;
    if (!writer.SaveIn(Folder(), item, &fmt, part, int(count * align))) {
        why = item + ": " + std::strerror(writer.GetErrno() ? writer.GetErrno() : EIO);
        return writer.GetErrno() ? writer.GetErrno() : EIO;
    }
    TAKE_ROW saved = *row;
    saved.strFile = item;
    saved.fStart = double(first) / wav.nSamplesPerSec;
    saved.fEnd = double(last + 1) / wav.nSamplesPerSec;
    saved.fDuration = saved.fEnd - saved.fStart;
    // Peak and clipping are measured on the saved part only, not on the whole take.
    saved.fPeakDb = PeakDb(part, count, wav.wBitsPerSample, saved.bClipped);
    saved.tWhen = std::time(nullptr);
    m_log.MarkSaved(take, saved);
    return Flush(why);
}

int STUDIO_SESSION::Reject(const std::string& take, std::string& why) {
    const TAKE_ROW* row = RowOf(take);
    // A take still being recorded cannot be rejected.
    if (!row || row->strStatus == TAKE_LOG::kRecording) return EINVAL;
    // If the row's item is not among the prompts, IndexOf gives -1 and ChosenOf then gives null,
    // so only the status changes.
    const int p = IndexOf(row->strItem);
    const TAKE_ROW* chosen = ChosenOf(p);
    if (chosen && chosen->strTake == take) {
        // The prompt's file held this take: it goes, the take itself stays.
        const int dir = ::open(Folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || (::unlinkat(dir, row->strItem.c_str(), 0) != 0 && errno != ENOENT)) {
            why = row->strItem + " could not be removed: " + std::strerror(errno);
            if (dir >= 0) ::close(dir);
            return errno;
        }
        ::close(dir);
    }
    m_log.ChangeTake(take, [](TAKE_ROW& r) { r.strStatus = TAKE_LOG::kRejected; });
    return Flush(why);
}

const STUDIO_FIGURES* STUDIO_SESSION::FiguresOf(const std::string& take) const {
    const auto it = m_figures.find(take);
    return it == m_figures.end() ? nullptr : &it->second;
}

std::string STUDIO_SESSION::DriftOf(const std::string& take) const {
    const STUDIO_FIGURES* f = FiguresOf(take);
    // A take with no figures, or one without speech, never drifts.
    if (!f || f->bNoSpeech) return {};
    std::vector<double> levels, rates;
    for (const auto& [t, g] : m_figures)
        if (!g.bNoSpeech) levels.push_back(g.fLevelDb), rates.push_back(g.fRate);
    // The medians cover every analysed take with speech in the session, this one included; fewer
    // than three give no verdict.
    if (levels.size() < 3) return {};
    const double dl = f->fLevelDb - Median(levels), mr = Median(rates);
    const double dr = mr > 0 ? 100 * (f->fRate / mr - 1) : 0;
    char buf[64];
    // Level is checked first: a take 8 dB under a median of -22 dBFS reads "level -8 dB" whatever
    // its rate. Otherwise, a rate of 14 against a median of 10 characters a second reads "rate +40
    // %".
    if (std::fabs(dl) >= 6) std::snprintf(buf, sizeof buf, "level %+.0f dB", dl);
    else if (std::fabs(dr) >= 35) std::snprintf(buf, sizeof buf, "rate %+.0f %%", dr);
    else return {};
    return buf;
}
