/*
 * Provides the free functions declared in FileUtil.h on top of POSIX calls: path splitting on '/',
 * file status through stat and statvfs, folder and file changes, case-blind sorting of string
 * arrays, and a directory scan with its own wildcard matcher. The path helpers are pure string
 * work. FindFiles builds on DirectoryOf, FileNameOf, NameMatches and IsDirectory, lower-cases each
 * match and then runs SortNoCase. Warning boxes go through AfxMessageBox. Only CCurDir keeps state
 * between calls, and its Save must run before Restore has a folder to return to.
 */
#include "support/FileUtil.h"

#include "base/MessageBox.h"
#include "support/NumUtil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// Casts to unsigned char first, because passing a negative char, such as a byte of a UTF-8
// sequence, to std::tolower is undefined behaviour.
char Lower(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}
std::string Lower(std::string s) {
    for (char& c : s)
        c = Lower(c);
    return s;
}
} // namespace

int ShowError(const std::string& text, const char* detail, unsigned flags) {
    std::string t = text;
    // The detail joins the text after one blank, so an empty text with a detail gives a message
    // that starts with that blank.
    if (detail) t += std::string(" ") + detail;
    return AfxMessageBox(t, MB_ICONEXCLAMATION | flags);
}

int ShowCode(const std::string& text, int number, const std::string& detail) {
    // With text "Read", number 5 and detail "disk", the box shows "Read - 5" with "disk" on a
    // second line.
    AfxMessageBox(text + " - " + std::to_string(number) + (detail.empty() ? "" : "\n" + detail),
                  MB_OK);
    return 0;
}

std::string FileNameOf(const std::string& path) {
    std::size_t i = path.rfind('/');
    return i == std::string::npos ? path : path.substr(i + 1);
}

std::string ChangeExtension(const std::string& path, const std::string& ext, bool stripFolder) {
    std::string s = stripFolder ? FileNameOf(path) : path;
    std::size_t slash = s.rfind('/');
    // With "a.b/c" the dot lies before the last slash, so ".txt" is appended to give "a.b/c.txt",
    // while "x.old" becomes "x.txt".
    std::size_t dot = s.rfind('.');
    // Only a dot in the last component starts an extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        s.erase(dot + 1);
    else
        s += '.';
    return s + ext;
}

std::string DirectoryOf(const std::string& path, bool keepSeparator) {
    std::size_t i = path.rfind('/');
    if (i == std::string::npos) return std::string();
    // A file in the root, such as "/x", has its slash at index 0, so "/" is kept even without
    // keepSeparator. "/a/b" gives "/a", or "/a/" with keepSeparator.
    return path.substr(0, keepSeparator || i == 0 ? i + 1 : i);
}

std::string ExtensionOf(const std::string& path) {
    std::string name = FileNameOf(path);
    std::size_t dot = name.rfind('.');
    // A dot at index 0 marks a hidden name, not an extension: ".profile" gives an empty result and
    // "A.TXT" gives "txt".
    if (dot == std::string::npos || dot == 0) return std::string();
    return Lower(name.substr(dot + 1));
}

int32_t GetFileSize(const std::string& name) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return 0;
    // Sizes above INT32_MAX are clamped so that the value fits the 32-bit return.
    return int32_t(std::min<off_t>(st.st_size, INT32_MAX));
}

bool IsReadOnly(const std::string& name) {
    // FileHasAttr with mask 0 answers only for non-folders, so folders are checked separately.
    // Anything missing counts as read-only.
    bool exists = FileHasAttr(name, 0) || IsDirectory(name);
    return !exists || FileHasAttr(name, FILE_ATTR_READONLY) != 0;
}

int FileHasAttr(const std::string& path, int mask) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    bool dir = S_ISDIR(st.st_mode);
    if (mask == 0) return dir ? 0 : 1;
    // Only the owner's write bit decides read-only. The group and other bits and the caller's
    // identity are not consulted.
    int attr = (dir ? FILE_ATTR_DIRECTORY : 0) | ((st.st_mode & S_IWUSR) ? 0 : FILE_ATTR_READONLY);
    return attr & mask;
}

int IsDirectory(const std::string& path) {
    return FileHasAttr(path, FILE_ATTR_DIRECTORY);
}

int32_t GetFreeDiskKB(const std::string& path) {
    struct statvfs fs;
    if (::statvfs(path.empty() ? "." : path.c_str(), &fs) != 0) return 0;
    // Multiplies the blocks available to unprivileged users by the fragment size in double, so the
    // product cannot overflow before the clamp.
    double kb = double(fs.f_bavail) * double(fs.f_frsize) / 1024.0;
    return kb > INT32_MAX ? INT32_MAX : Round(kb);
}

int32_t DriveNumber(char letter) {
    // 64 is one below 'A' in ASCII, so 'a' and 'A' give 1 and 'C' gives 3. Other characters fall
    // outside 1..26; for example, '0' gives -16.
    return int32_t(std::toupper(static_cast<unsigned char>(letter))) - 64;
}

bool MakeDir(const std::string& path) {
    // The process umask further reduces mode 0777. An existing folder makes mkdir fail, so this
    // returns false in that case.
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool ChangeDir(const std::string& path) {
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

void PadString(std::string& s, int width) {
    // Cuts the string to width or pads it with blanks. A negative width empties it.
    s.resize(std::size_t(std::max(width, 0)), ' ');
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
    // Never replaces: an existing target makes the rename fail.
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only the errors meaning the flag or the call is unsupported fall back. Any other failure,
    // including EEXIST for an existing target, is final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag: check first, then rename.
    struct stat st;
    // lstat makes a dangling link at newName count as existing. Any stat error other than ENOENT
    // also refuses the rename.
    if (::lstat(newName.c_str(), &st) == 0 || errno != ENOENT) return false;
    return std::rename(oldName.c_str(), newName.c_str()) == 0;
}

bool RemoveFile(const std::string& name) {
    return ::unlink(name.c_str()) == 0;
}

int SortNoCase(CStringArray& list) {
    if (list.empty()) return 0;
    // Exchange sort: stable, and the lists here are short.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 1; i < list.size(); ++i)
            if (strcasecmp(list[i - 1].c_str(), list[i].c_str()) > 0) {
                std::swap(list[i - 1], list[i]);
                swapped = true;
            }
    }
    // The 1 says nothing about whether any swap happened.
    return 1;
}

int32_t FindString(const std::string& text, const CStringArray& list) {
    auto it = std::find(list.begin(), list.end(), text);
    // The comparison is exact and case-sensitive. The index is that of the first match, or -1 when
    // there is none.
    return it == list.end() ? -1 : int32_t(it - list.begin());
}

bool HasString(const std::string& text, const CStringArray& list) {
    return FindString(text, list) >= 0;
}

namespace {
// Past the character at s: a whole UTF-8 sequence.
const char* NextChar(const char* s) {
    // Steps over the lead byte, then over every continuation byte (10xxxxxx). The loop stops at
    // the terminating NUL, since NUL is not a continuation byte.
    do
        ++s;
    while ((static_cast<unsigned char>(*s) & 0xC0) == 0x80);
    return s;
}

// '*' takes any run of characters (a leading dot too), '?' exactly one
// character, every other character itself without case; '[' and ']' are
// ordinary characters.
bool WildMatch(const char* p, const char* s) {
    const char* star = nullptr; // the last '*' seen, to widen on a mismatch
    const char* resume = s;     // where that '*' run ends now
    // Backtracking trace: for "a*c" against "abbc", '*' records resume at "bbc". 'c' fails on 'b',
    // so the star widens by one character and matching retries at "bc", then at "c", which matches
    // and ends both strings.
    while (*s) {
        if (*p == '?') {
            ++p;
            // '?' consumes one whole UTF-8 character, while the literal branch below compares
            // single bytes.
            s = NextChar(s);
        } else if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p && Lower(*p) == Lower(*s)) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            // Each mismatch after a '*' lets the star swallow one more character of the name and
            // restarts the rest of the pattern there. Without a star, a mismatch is final.
            s = resume = NextChar(resume);
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab*" takes "ab".
    while (*p == '*')
        ++p;
    return *p == '\0';
}

// A final ".*" may also match nothing, so "*.*" takes "README" and "x.*" takes "x".
bool NameMatches(const std::string& pattern, const std::string& name) {
    if (WildMatch(pattern.c_str(), name.c_str())) return true;
    const std::size_t n = pattern.size();
    return n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 &&
           WildMatch(pattern.substr(0, n - 2).c_str(), name.c_str());
}
} // namespace

int FindFiles(const std::string& pattern, CStringArray& list) {
    list.clear();
    // The folder is taken literally; only the last component is a pattern.
    std::string dir = DirectoryOf(pattern, true);
    std::string namePattern = FileNameOf(pattern);
    // A missing or unreadable folder yields an empty list, and the result is still 1.
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            if (!NameMatches(namePattern, name)) continue;
            // dir keeps its separator, so dir + name is a full path. An empty dir gives the bare
            // name, resolved against the current folder like "." above.
            if (IsDirectory(dir + name)) continue;
            // Names are lower-cased before sorting, so the list does not keep the original case.
            list.push_back(Lower(name));
        }
        ::closedir(d);
    }
    SortNoCase(list);
    return 1;
}

void CCurDir::Save() {
    char buf[4096];
    // Stores an empty path when the path does not fit the 4096-byte buffer or getcwd fails.
    // Restore then fails, because ChangeDir refuses an empty path.
    m_path = ::getcwd(buf, sizeof buf) ? buf : "";
}

bool CCurDir::Restore() const {
    return ChangeDir(m_path);
}
