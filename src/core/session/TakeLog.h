// The takes a session keeps and its manifest. Each recording that ends is
// written whole, unmarked, as FOLDER/takes/STEM/LEAF.NNN.wav (STEM the item's
// name without ".wav", LEAF its last component, NNN from 001 after the highest
// number already there; a take file is never replaced), and FOLDER/session.csv
// holds one row per take: kept, saved (as the item's file) or superseded (an
// item file saved from it was replaced by another take's). The manifest is
// RFC 4180 CSV with text cells guarded against spreadsheet formulas, rewritten
// whole through a temporary file from the rows held in memory.
//
// A log is open while it holds the folder's lock (FolderLock), so no other
// session writes takes or rows there meanwhile. Before each take and each
// manifest write the lock is checked (FolderLock::StillHeld): once its file
// was removed or replaced, or the folder moved, nothing more is written, the
// rows and takes stay with the caller, and LockFault() tells why. Take files
// that no row names (a session killed between a take and its row) are listed
// on opening, as kept takes, instead of being skipped. The manifest is read through
// ReadFolderFile: a link, FIFO, device, oversized file or one this version
// cannot read in full is reported and left untouched; the rows stay in memory
// and are written by the first flush after it has been put right.
#pragma once
#include "base/Export.h"
#include "base/MMSystem.h"
#include "support/FolderLock.h"
#include <ctime>
#include <string>
#include <vector>

struct TAKE_ROW {
    std::string strItem; // the item the take was recorded for, as listed
    std::string strFile; // the item file saved from it, relative to the folder; "" when none
    std::string strTake; // the whole take, relative to the folder
    int nRate = 0, nBits = 0;
    double fStart = 0.0, fEnd = 0.0; // the saved part (else the whole take), seconds
    double fDuration = 0.0;          // of that part, seconds
    double fPeakDb = 0.0;            // of that part, dBFS
    bool bClipped = false;           // a sample of that part at full scale
    std::time_t tWhen = 0;           // of the recording, or of the save
    int nTakeNo = 0;                 // NNN of the take's file name
    std::string strStatus = "kept";  // kept | saved | superseded
    std::string strText;             // the text the speaker was given
    std::string strSpeaker;          // the speaker's id
    long nLostMs = 0;                // sound the capture lost in the take, ms
    bool bCut = false;               // speech still went on when the take reached its limit
};

class TAKE_STREAM;

class VOK_API TAKE_LOG {
  public:
    static constexpr const char* kTakes = "takes/";
    static constexpr const char* kManifest = "session.csv";
    static constexpr const char* kHeader =
        "item,file,take,rate,bits,start_s,end_s,duration_s,peak_dbfs,clipped,time,take_no,"
        "status,text,speaker,lost_ms,cut";
    static constexpr const char* kKept = "kept";
    static constexpr const char* kSaved = "saved";
    static constexpr const char* kSuperseded = "superseded";
    // A take being written (or one a killed program left: repaired at the
    // next open), and one the speaker rejected, which no export uses.
    static constexpr const char* kRecording = "recording";
    static constexpr const char* kRejected = "rejected";

    // Takes folder's lock and reads its manifest. False, with the reason in
    // why, when the lock cannot be taken (another session holds it). A
    // manifest that cannot be read does not stop the log: ManifestFault()
    // tells why until a flush succeeds.
    // Take files no row names get a row, status kept, for the item of items
    // whose take file it is (else its folder's name with ".wav").
    bool Open(const std::string& folder, std::string* why = nullptr,
              const std::vector<std::string>& items = {});
    bool IsOpen() const { return m_lock.Held(); }
    // Releases the folder; the rows are forgotten.
    void Close();
    const std::string& Folder() const { return m_strFolder; }

    // Writes the take (nBytes of data in fmt) as row.strItem's next take file
    // and adds row for it, status kept (row's strTake and nTakeNo are set).
    // 0, or an errno value with nothing added. The manifest is not written.
    int AddTake(const TAKE_ROW& row, const WAVEFORMATEX& fmt, const void* data, long nBytes);
    // Creates row.strItem's next take file for writing as it is recorded
    // (stream open on it) and adds row for it, status recording (row's
    // strTake and nTakeNo are set). 0, or an errno value with nothing added.
    int BeginTake(TAKE_ROW& row, const WAVEFORMATEX& fmt, TAKE_STREAM& stream);
    // Changes every row of take by change; false when no row names it. The
    // manifest is not written.
    template <class F> bool ChangeTake(const std::string& take, F change) {
        bool any = false;
        for (TAKE_ROW& r : m_rows)
            if (r.strTake == take) change(r), any = true;
        m_bDirty = m_bDirty || any;
        return any;
    }
    // Adds a row as it is (a take found on disk without one).
    void AddRow(const TAKE_ROW& row) {
        m_rows.push_back(row);
        m_bDirty = true;
    }
    // The take file take (a strTake of the rows) was saved as saved.strFile
    // with saved's part and figures: the take's row (its row for that file,
    // else its unsaved row, else a new one when it was saved as another file
    // before) becomes saved, and every other saved row of that file
    // superseded. False when no row names take. The manifest is not written.
    bool MarkSaved(const std::string& take, const TAKE_ROW& saved);
    // The row of take saved as file; null when there is none.
    const TAKE_ROW* SavedRow(const std::string& take, const std::string& file) const;
    // Writes the manifest from the rows in memory. 0, or an errno value with
    // the reason ("session.csv is a symbolic link") in why.
    int Flush(std::string* why = nullptr);

    const std::vector<TAKE_ROW>& Rows() const { return m_rows; }
    // Indices of the rows of item's takes, oldest first, one per take file.
    std::vector<size_t> TakesOf(const std::string& item) const;
    // Rows added or changed since the last successful Flush.
    bool Unwritten() const { return m_bDirty; }
    // Why the manifest on disk could not be read; "" once it is in step.
    const std::string& ManifestFault() const { return m_strFault; }
    // Why nothing more is written to the folder (its lock is no longer
    // held); "" while it is. AddTake, BeginTake and Flush then return ENOLCK.
    std::string LockFault() const;

    // The take file of item number n, relative to the folder.
    static std::string TakeName(const std::string& item, int n);
    // The row as one CSV record, without the line end.
    static std::string FormatRow(const TAKE_ROW& row);
    // The records of a manifest's text (header first; the columns of an
    // earlier version are read as well). False, with why, for text that is
    // not such a manifest in full.
    static bool ParseManifest(const std::string& text, std::vector<TAKE_ROW>& rows,
                              std::string& why);
    // Local time as ISO 8601 with its offset, e.g. 2026-12-07T18:55:01+01:00.
    static std::string IsoTime(std::time_t t);

  private:
    // Reads the manifest; 0 (ENOENT counts as an empty one) or an errno
    // value, with the reason kept in m_strFault.
    int Load(std::vector<TAKE_ROW>& rows);
    // Puts the rows of a manifest read late in front of those made since.
    void Merge(std::vector<TAKE_ROW> onDisk);
    // Every saved row of file in rows but keep becomes superseded.
    static void Supersede(std::vector<TAKE_ROW>& rows, const std::string& file,
                          const TAKE_ROW* keep);
    // The next free take number of item: after the highest on disk or listed.
    int NextTakeNo(const std::string& item) const;
    // Adds a kept row for each take file below takes/ that no row names.
    void ListUnnamedTakes(const std::vector<std::string>& items);

    FolderLock m_lock;
    std::string m_strFolder;
    std::vector<TAKE_ROW> m_rows;
    bool m_bInStep = false; // the rows hold what the manifest on disk holds, and more
    bool m_bDirty = false;
    std::string m_strFault;
};
