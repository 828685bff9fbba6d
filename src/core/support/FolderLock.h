// A recording folder held by one session at a time: an exclusive flock on the
// lock file ".vok-lock" in the folder, held by the open descriptor, so it goes
// with the process however that ends (kill -9 too) and holds across PID
// namespaces and for every other open of the file, in this process as well.
// The lock file is opened relative to the folder without following a link and
// must be a regular file; it is left in place when the lock is released
// (removing it would let two sessions lock two different files).
#pragma once
#include "base/Export.h"
#include <string>

class VOK_API FolderLock {
  public:
    static constexpr const char* kName = ".vok-lock";

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Release(); }

    // Takes the folder's lock without waiting. False, with a one-line reason
    // in why ("another recording session is using it"), when it is held
    // elsewhere or the lock file cannot be made or is not a regular file.
    bool Acquire(const std::string& folder, std::string* why = nullptr);
    void Release();
    bool Held() const { return m_fd >= 0; }
    // True while the file locked is still the folder's lock file: the entry
    // FOLDER/.vok-lock, reached by the folder's path now (no link followed at
    // its end), is that very file (same device and inode). False, with why,
    // once it was removed or replaced, or the folder was moved or replaced by
    // another (say, a link to another folder): another session may then hold
    // the folder, and nothing more may be written there.
    bool StillHeld(std::string* why = nullptr) const;

    // Whether Acquire would succeed now; the lock is not kept.
    static bool Available(const std::string& folder, std::string* why = nullptr);

  private:
    int m_fd = -1;
    std::string m_strFolder;
};

// Takes an exclusive flock on fd without waiting; true when held.
bool TryLockFile(int fd);
