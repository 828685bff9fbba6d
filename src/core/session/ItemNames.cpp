/*
 * Checks item names before a session opens, so that each name becomes a file of its own inside the
 * folder. Check runs ItemList::NameFault, StaysInside, ReservedFault, ShapeFault and, on request,
 * PortableFault, in that order, and keeps the first reason found for each name. It then looks for
 * repeats twice: by the path rebuilt from Components, and by that path's ICU FoldKey.
 * ExistingFault separately inspects what already lies at a name in the folder, and Listing turns
 * Check's problems into one message.
 */
#include "session/ItemNames.h"
#include "session/ItemList.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// The components of a relative name without empty and "." ones:
// "./takes//a.wav" is "takes", "a.wav".
std::vector<std::string_view> Components(std::string_view name) {
    // The loop runs until from passes the end, so the text after the last slash is kept. An empty
    // name yields one empty part, which is dropped, so the result is empty.
    std::vector<std::string_view> parts;
    for (size_t from = 0; from <= name.size();) {
        size_t slash = name.find('/', from);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(from, slash - from);
        if (!part.empty() && part != ".") parts.push_back(part);
        from = slash + 1;
    }
    return parts;
}

} // namespace

bool ItemNames::StaysInside(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // Only a component that equals ".." is refused: "a/../b" leaves the folder, while "..wav" and
    // "a..b" stay inside it.
    for (size_t from = 0; from <= name.size();) {
        size_t slash = name.find('/', from);
        if (slash == std::string_view::npos) slash = name.size();
        if (name.substr(from, slash - from) == "..") return false;
        from = slash + 1;
    }
    return true;
}

namespace {

// A Windows device name: CON, PRN, AUX, NUL, COM1-9, LPT1-9, any case, with
// or without an extension (and spaces before it).
bool IsDeviceName(std::string_view part) {
    // The base is the text before the first dot, with trailing spaces dropped and ASCII letters
    // upper-cased. So "con.txt" and "com1 .wav" are device names, but "COM0" and "CONSOLE" are
    // not.
    std::string base(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

std::string Where(const std::string& where, int line) {
    return where + " " + std::to_string(line);
}

} // namespace

std::string ItemNames::ReservedFault(std::string_view name) {
    const std::vector<std::string_view> parts = Components(name);
    if (parts.empty()) return "";
    // Compared as a case-insensitive file system would.
    static const std::string takes = FoldKey("takes"), manifest = FoldKey("session.csv"),
                             lock = FoldKey(kLockName), own = FoldKey(".vok-");
    // Only the first part is compared with takes, and session.csv only when it is the whole name:
    // "Takes/x.wav" is refused, "sub/session.csv" is not.
    const std::string first = FoldKey(parts[0]);
    if (first == takes) return "is reserved for the kept takes (takes/)";
    if (parts.size() == 1 && first == manifest) return "is reserved for the manifest";
    // The lock name and the .vok- prefix are refused at any depth, for example "a/.VOK-tmp".
    for (std::string_view part : parts) {
        const std::string key = FoldKey(part);
        if (key == lock) return "is reserved for the folder lock";
        if (key.starts_with(own)) return "is reserved for the program's temporary files (.vok-*)";
    }
    return "";
}

std::string ItemNames::ShapeFault(std::string_view name, size_t folderBytes) {
    const std::vector<std::string_view> parts = Components(name);
    for (std::string_view part : parts) {
        if (part.size() > kMaxPart)
            return "has a part longer than the " + std::to_string(kMaxPart) +
                   " bytes a file name may hold";
    }
    // "./a.wav" and "sub/.x" alike: every part that starts with a dot.
    for (size_t from = 0; from < name.size();) {
        size_t slash = name.find('/', from);
        if (slash == std::string_view::npos) slash = name.size();
        // The raw name is scanned rather than Components, so a "." part counts as well, and
        // "./a.wav" is refused.
        if (slash > from && name[from] == '.')
            return from == 0 ? "starts with a dot (a hidden file)"
                             : "has a part that starts with a dot (a hidden file or folder)";
        from = slash + 1;
    }
    if (parts.empty()) return "";
    std::string_view leaf = parts.back();
    // A trailing ".wav" in any case is dropped from the last part, but only when something comes
    // before it.
    if (leaf.size() > 4 && strncasecmp(leaf.data() + leaf.size() - 4, ".wav", 4) == 0)
        leaf.remove_suffix(4);
    // The limit is kMaxPart minus kTakeSuffix, 255 - 9 = 246 bytes, so STEM plus ".NNNN.wav" still
    // fits in one file name.
    if (leaf.size() > kMaxTakeStem)
        return "is too long: its take files (NAME.NNN.wav) need more than the " +
               std::to_string(kMaxPart) + " bytes a file name may hold (at most " +
               std::to_string(kMaxTakeStem) + " before .wav)";
    // FOLDER/takes/STEM/LEAF.NNNN.wav and its closing NUL, the longest path made.
    size_t stem = 0;
    // stem becomes the parts joined by slashes plus a trailing slash, with the last part counted
    // without ".wav". For folderBytes 10 and "a/b.wav": stem = 2 + 6 - 4 = 4 ("a/b/"), and path =
    // 10 + 1 + 6 + 4 + 1 + 9 + 1 = 32.
    for (std::string_view part : parts) stem += part.size() + 1;
    stem -= parts.back().size() - leaf.size();
    const size_t path = folderBytes + 1 + std::string_view("takes/").size() + stem +
                        leaf.size() + kTakeSuffix + 1;
    if (path > size_t(PATH_MAX))
        return "is too long: in this folder its take files' paths would pass the " +
               std::to_string(PATH_MAX) + " bytes a path may hold";
    return "";
}

std::string ItemNames::ExistingFault(const std::string& folder, std::string_view name) {
    const std::string path = folder + "/" + std::string(name);
    struct stat st {};
    // Nothing there, or nothing a save could reach (it fails by itself), or a
    // folder, which a save cannot replace.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return "";
    if (S_ISLNK(st.st_mode)) return "is a symbolic link in the folder, which a save would replace";
    if (!S_ISREG(st.st_mode)) return "is in the folder and is not a regular file";
    if (st.st_size == 0) return ""; // an empty file: a save loses nothing
    // Only the first 12 bytes are read: "RIFF", a 4-byte size, then "WAVE". A file that cannot be
    // opened, or that gives fewer than 12 bytes, counts as not a WAV recording.
    char head[12] = {};
    // O_NOFOLLOW refuses a symbolic link at the path, O_NONBLOCK keeps the open from waiting, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const bool wav = fd >= 0 && ::read(fd, head, sizeof head) == ssize_t(sizeof head) &&
                     std::string_view(head, 4) == "RIFF" && std::string_view(head + 8, 4) == "WAVE";
    if (fd >= 0) ::close(fd);
    return wav ? "" : "is a file in the folder that is not a WAV recording, which a save would replace";
}

std::string ItemNames::PortableFault(std::string_view name) {
    for (char c : std::string_view("<>:\"\\|?*"))
        if (name.find(c) != std::string_view::npos)
            return std::string("contains '") + c + "', which Windows does not allow";
    for (std::string_view part : Components(name)) {
        if (IsDeviceName(part)) return "is a device name on Windows";
        if (part.back() == '.') return "ends with a dot, which Windows drops";
        if (part.back() == ' ') return "ends with a space, which Windows drops";
    }
    return "";
}

std::string ItemNames::FoldKey(std::string_view name) {
    UErrorCode err = U_ZERO_ERROR;
    // If ICU cannot provide the normaliser or fails to normalise, the name itself becomes the key,
    // so only exact repeats then match.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
    if (U_FAILURE(err)) return std::string(name);
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), int32_t(name.size())));
    // NFD first lets precomposed and decomposed letters fold alike, then case folding, then NFD
    // again because folding can leave text that is not decomposed. Both "Ä.wav" and "A" followed
    // by U+0308 ".wav" end as "a", U+0308, ".wav".
    icu::UnicodeString key = nfd->normalize(s, err);
    key.foldCase();
    key = nfd->normalize(key, err);
    if (U_FAILURE(err)) return std::string(name);
    std::string out;
    key.toUTF8String(out);
    return out;
}

std::vector<NAME_PROBLEM> ItemNames::Check(const std::vector<ITEM_NAME>& names, bool portable,
                                           const std::string& where, size_t folderBytes) {
    std::vector<NAME_PROBLEM> problems;
    // First line of each exact name and of each folded form.
    std::unordered_map<std::string, const ITEM_NAME*> exact, folded;
    for (const ITEM_NAME& n : names) {
        // Each name yields at most one problem, because every failed check ends in continue and an
        // exact repeat is never folded.
        auto add = [&](const std::string& why, int other = 0) {
            problems.push_back({n.nLine, other, Where(where, n.nLine) + ": " + why});
        };
        if (n.strName.empty()) {
            add("the name is empty");
            continue;
        }
        // A name that fails here is not echoed: it may not show as it is.
        if (const std::string fault = ItemList::NameFault(n.strName); !fault.empty()) {
            add("the name " + fault);
            continue;
        }
        const std::string q = Quoted(n.strName);
        std::string fault;
        if (!StaysInside(n.strName)) fault = "leaves the folder (an absolute path or '..')";
        if (fault.empty()) fault = ReservedFault(n.strName);
        if (fault.empty()) fault = ShapeFault(n.strName, folderBytes);
        if (fault.empty() && portable) fault = PortableFault(n.strName);
        if (!fault.empty()) {
            add(q + " " + fault);
            continue;
        }
        // "a//b" and "./a/b" name the file "a/b" names.
        std::string path;
        for (std::string_view part : Components(n.strName))
            path += (path.empty() ? "" : "/") + std::string(part);
        const auto [same, fresh] = exact.emplace(path, &n);
        if (!fresh) {
            add(q + " repeats " + Where(where, same->second->nLine), same->second->nLine);
            continue;
        }
        // Folding the rebuilt path catches names that differ only in case or normalisation:
        // "a01.wav" followed by "A01.wav" reports the second against the first.
        const auto [twin, single] = folded.emplace(FoldKey(path), &n);
        if (!single)
            add(q + " and " + Quoted(twin->second->strName) + " (" +
                    Where(where, twin->second->nLine) +
                    ") are one file on a case-insensitive or normalising file system",
                twin->second->nLine);
    }
    return problems;
}

std::string ItemNames::Listing(const std::vector<NAME_PROBLEM>& problems) {
    std::string text;
    // With 23 problems the message holds the first 20 lines and then "and 3 more".
    for (size_t i = 0; i < problems.size() && i < kShown; ++i)
        text += (i ? "\n" : "") + problems[i].strText;
    if (problems.size() > kShown) text += "\nand " + std::to_string(problems.size() - kShown) + " more";
    return text;
}
