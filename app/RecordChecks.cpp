#include "RecordChecks.h"
#include "locate/AnalyseJson.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Prints "vokrec record: head (n problems):" and the listing.
int Refuse(const std::string& head, const std::vector<NAME_PROBLEM>& problems) {
    std::fprintf(stderr, "vokrec record: %s (%zu problem%s):\n%s\n", head.c_str(),
                 problems.size(), problems.size() == 1 ? "" : "s",
                 ItemNames::Listing(problems).c_str());
    return 2;
}
} // namespace

int CheckRecordFolder(const std::string& folder) {
    struct stat st {};
    if (stat(MessageText(folder).c_str(), &st) != 0) {
        if (errno == ENOENT) std::fprintf(stderr, "vokrec record: %s does not exist\n", MessageText(folder).c_str());
        else std::fprintf(stderr, "vokrec record: %s cannot be reached: %s\n", MessageText(folder).c_str(), std::strerror(errno));
        return 2;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "vokrec record: %s is not a directory\n", MessageText(folder).c_str());
        return 2;
    }
    // A file is created and removed again: the only sure test of writing.
    const std::string probe = folder + "/.vok-write-test-" + std::to_string(getpid());
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "vokrec record: cannot write in %s: %s\n", MessageText(folder).c_str(),
                     std::strerror(errno));
        return 2;
    }
    close(fd);
    unlink(probe.c_str());
    return 0;
}

int CheckItemNames(const std::vector<ITEM_NAME>& names, const std::string& where) {
    if (names.empty()) {
        std::fputs("vokrec record: the item list is empty: there is nothing to record\n", stderr);
        return 2;
    }
    const std::vector<NAME_PROBLEM> problems = ItemNames::Check(names, true, where);
    return problems.empty() ? 0 : Refuse("the item names cannot be used", problems);
}

int ReadScript(const std::string& path, PROMPT_FORMAT format, PromptScript& script) {
    script.SetFormat(format);
    script.SetPortableNames(true);
    if (script.ReadFile(path)) return 0;
    return Refuse("the script " + path + " cannot be used", script.Problems());
}
