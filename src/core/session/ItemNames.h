// The checks a session's item names pass before anything opens, whatever
// they come from (--items, --item-file, a prompt script or a host's list):
// each name passes ItemList::NameFault and the dialog's own rule (relative,
// no ".."); none may be one of the program's own files in the folder
// ("takes", "takes/...", "session.csv", the folder lock file, ".vok-*"); no
// two may name the same file, also on a case-insensitive or normalising
// file system (names equal after Unicode normalisation and case folding,
// "Ä.wav" and "A\u0308.wav", "a01.wav" and "A01.wav"); no part may start
// with a dot (a hidden file or folder: ".bashrc", ".ssh/x", "..wav"); and
// every file made from a name must fit the file system's limits: the item
// file, its take files takes/STEM/STEM.NNNN.wav (at most kMaxTakeStem bytes
// before ".wav" in its last part) and their paths below the folder (PATH_MAX).
// On request, names another system cannot hold (Windows device names,
// <>:"\|?*, a trailing dot or space) are refused as well.
#pragma once
#include "base/Export.h"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One name to check and the line (or position) it came from, 1-based.
struct ITEM_NAME {
    std::string strName; // the item's file name in the folder
    int nLine = 0;
};

// A problem of a list, for one line: "line 5: 'A01.wav' ...".
struct NAME_PROBLEM {
    int nLine = 0;      // the line at fault; 0 for the list as a whole
    int nOtherLine = 0; // the earlier line a duplicate or twin repeats; 0 otherwise
    std::string strText;
};

class VOK_API ItemNames {
  public:
    // The folder lock file every recorder of a folder holds.
    static constexpr const char* kLockName = ".vok-lock";
    // Problems listed in one message before "and N more".
    static constexpr size_t kShown = 20;
    // Bytes a file name may hold (NAME_MAX), and of them what a take file
    // adds to its item's last part: ".NNNN.wav" (takes up to 9999).
    static constexpr size_t kMaxPart = 255;
    static constexpr size_t kTakeSuffix = 9;
    static constexpr size_t kMaxTakeStem = kMaxPart - kTakeSuffix;

    // True when name stays inside the folder: not empty, relative, no "..".
    static bool StaysInside(std::string_view name);
    // Why name is one of the program's own files in the folder ("is
    // reserved for the manifest"); "" when it is not.
    static std::string ReservedFault(std::string_view name);
    // Why a file made from name would not fit the file system's limits (a
    // part over kMaxPart bytes, a last part over kMaxTakeStem bytes before
    // ".wav", a take's path in a folder named by folderBytes bytes over
    // PATH_MAX), or why a part of it is hidden (starts with a dot); "" when
    // neither.
    static std::string ShapeFault(std::string_view name, size_t folderBytes = 0);
    // Why saving name in folder would replace something that is not a WAV
    // recording (a file of another kind, a symbolic link, a FIFO); "" when
    // there is nothing there, a WAV file, an empty file or a folder (which
    // a save cannot replace). Nothing is followed or changed.
    static std::string ExistingFault(const std::string& folder, std::string_view name);
    // Why name cannot exist on Windows ("is a device name on Windows"); ""
    // when it can.
    static std::string PortableFault(std::string_view name);
    // The form two names share exactly when they name one file on a
    // case-insensitive, normalising file system: canonical decomposition,
    // case folding, decomposition again (valid UTF-8 expected).
    static std::string FoldKey(std::string_view name);

    // Every problem of the names, in line order. where names a line in the
    // messages ("line", "--items name"). portable adds PortableFault;
    // folderBytes is the length of the folder's path (ShapeFault).
    static std::vector<NAME_PROBLEM> Check(const std::vector<ITEM_NAME>& names, bool portable,
                                           const std::string& where = "line",
                                           size_t folderBytes = 0);
    // The problems as lines of one message: the first kShown, then
    // "and N more".
    static std::string Listing(const std::vector<NAME_PROBLEM>& problems);
};
