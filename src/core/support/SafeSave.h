// Writing a file under a folder either in full or not at all, never outside
// the folder and never leaving visible debris behind.
//
// Each folder component of the name below the folder is opened from the
// folder's descriptor without following a symbolic link and without "..", so
// the file lands inside the folder or the save fails. The data goes to an
// unnamed file in the target folder (O_TMPFILE); only once it is complete
// and on disk is it given a temporary name and renamed over the final name,
// relative to the folder's descriptor. A final name that is a symbolic or
// hard link is replaced, its target untouched. Where the file system has no
// unnamed files, a temporary ".vok-PID-N.tmp" is created instead.
//
// Every temporary name is held by an flock on the save's descriptor (taken
// before an unnamed file gets its name), which goes with the process however
// it ends. A temporary name nobody holds is what a killed save left (killed
// between giving the name and the rename, or while writing a named one); it
// is removed before each save in that folder and by RemoveStale. A name held
// by a live process is kept, whatever PID namespace or machine it runs in.
#pragma once
#include "base/Export.h"
#include <string>

class VOK_API SafeSave {
  public:
    SafeSave() = default;
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;
    // Removes the temporary name of a save that was not committed.
    ~SafeSave();
    // Without sync, Commit names the file without flushing it to disk first:
    // for files in a folder that is itself flushed before it is put in place
    // (STAGED_FOLDER), where one flush of the file system serves them all.
    void SetSync(bool sync) { m_bSync = sync; }
    // Without clearing, Begin does not look for leftovers of killed saves in
    // the folder: for a folder of the process's own that cannot hold any (a
    // STAGED_FOLDER's stage), where a look per file would make writing n
    // files cost n times the folder's size.
    void SetClearStale(bool clear) { m_bClearStale = clear; }

    // The descriptor to write the data to (the caller closes it after Commit),
    // or -1 when name is not a file name below folder or nothing can be
    // created there. folder itself may be reached through a symbolic link.
    // With makeFolders, missing folders of name are made on the way (never
    // through a symbolic link either).
    int Begin(const std::string& folder, const std::string& name, bool makeFolders = false);
    // Flushes fd to disk and puts it under the name, replacing a file of that
    // name. False (and the earlier file untouched) when that fails.
    bool Commit(int fd);
    // As Commit, but never replaces: false with errno EEXIST when the name
    // exists. An unnamed file is linked straight to the name, so no
    // temporary name ever appears.
    bool CommitNew(int fd);

    // Removes temporary files of this program in folder that no process
    // holds; returns how many.
    static int RemoveStale(const std::string& folder);

  private:
    static int RemoveStaleAt(int dirFd);
    bool LinkTemp(int fd);
    int CreateTemp();

    int m_dirFd = -1;
    std::string m_leaf;
    std::string m_temp; // the temporary name in m_dirFd, once there is one
    bool m_unnamed = false;
    bool m_bSync = true;
    bool m_bClearStale = true;
};
