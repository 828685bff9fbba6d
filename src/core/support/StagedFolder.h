// A folder written in full or not at all. Its files are written into a hidden
// stage folder beside the target, ".NAME.vok-stage-PID-N", and Commit renames
// the stage to the target in one step, so a failed or killed run leaves no
// target at all. The target must not exist or be an empty folder, and must
// not be a symbolic link.
//
// The process holds a lock (flock) on its stage while it lives; the lock dies
// with the process, also under kill -9. Begin removes the stages of the same
// target whose lock is free (left by an ended run) and refuses to start while
// another live run stages the same target.
#pragma once
#include <string>

class STAGED_FOLDER {
  public:
    STAGED_FOLDER() = default;
    STAGED_FOLDER(const STAGED_FOLDER&) = delete;
    STAGED_FOLDER& operator=(const STAGED_FOLDER&) = delete;
    // Removes the stage unless it was committed.
    ~STAGED_FOLDER();

    // Checks the target and makes the stage. 0 when ready; else an errno
    // value with a one-line reason in why: ENOTEMPTY (the target holds
    // files), ELOOP (a symbolic link), ENOTDIR (not a folder), EBUSY (another
    // run stages it), ENOENT (no parent folder), ...
    int Begin(const std::string& target, std::string* why);
    // The stage folder, to write into.
    const std::string& Path() const { return m_strStage; }
    // Writes text as name below the stage (making its folders) through a safe
    // save, not flushed to disk one by one: Commit flushes the stage's file
    // system before the rename. 0, or an errno value.
    int WriteFile(const std::string& name, const std::string& text);
    // Renames the stage to the target. 0, or an errno value with why.
    int Commit(std::string* why);

    // Why target cannot be written (empty when it can): not empty, a link, not a folder.
    static int CheckTarget(int parentFd, const std::string& name, std::string* why);
    // Removes name below dirFd and everything in it, never following a link.
    static int RemoveTree(int dirFd, const std::string& name);

  private:
    void RemoveStale();
    int MakeStage(std::string* why);

    int m_parentFd = -1, m_lockFd = -1;
    std::string m_strParent, m_strName, m_strStageName, m_strStage;
    bool m_bCommitted = false;
};
