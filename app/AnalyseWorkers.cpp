/*
 * Estimates how many files can be analysed at once without running out of memory. BytesPerFile
 * gives a per-file cost from the record time and the largest input, and WorkersThatFit divides the
 * address-space limit left and the system's available memory by it, never going below one worker
 * and explaining any cut in note.
 */
#include "AnalyseWorkers.h"
#include "locate/RecordTimes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr uint64_t kMiB = 1024 * 1024;
// The highest rate at 16 bits: bytes of a second of sound.
constexpr uint64_t kMaxBytesPerSecond = 48000 * 2;
// The allocator reserves this much address space for each thread's arena.
constexpr uint64_t kArenaBytes = 64 * kMiB;

// Address space the process uses now (VmSize).
uint64_t AddressSpaceUsed() {
    // The first field of statm is the total program size in pages; 0 when it cannot be read.
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

// MemAvailable of /proc/meminfo in bytes; UINT64_MAX when unknown.
uint64_t SystemAvailable() {
    // Each line reads as a key and a number, and the rest of the line, such as the "kB" unit, is
    // skipped.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    while (meminfo >> key >> kib) {
        if (key == "MemAvailable:") return kib * 1024;
        meminfo.ignore(256, '\n');
    }
    return UINT64_MAX;
}

uint64_t StackBytes() {
    rlimit r{};
    // With no limit or an unreadable limit, 8 MiB is assumed per thread stack.
    if (getrlimit(RLIMIT_STACK, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 8 * kMiB;
    return uint64_t(r.rlim_cur);
}

std::string Size(uint64_t bytes) {
    char text[32];
    if (bytes < 1000 * 1000 * 1000)
        std::snprintf(text, sizeof text, "%.0f MB", double(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / 1e9);
    return text;
}
} // namespace

uint64_t BytesPerFile(const ANALYSE_ARGS& args, uint64_t largestFile) {
    const long seconds = args.seconds > 0 ? args.seconds : kRecordTimes[kRecordTimeCount - 1];
    // With --seconds 60 the channel is 60 * 96000 = 5,760,000 bytes; with a 10 MB largest file
    // that is 5.76 MB + 11.52 MB + 16 MiB, about 34 MB.
    const uint64_t channel = uint64_t(seconds) * kMaxBytesPerSecond;
    // The samples read, the channel, and as much again for the curves.
    return std::min(largestFile, channel) + 2 * channel + 16 * kMiB;
}

MEMORY_LEFT MemoryLeft() {
    MEMORY_LEFT m;
    rlimit r{};
    if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
        const uint64_t used = AddressSpaceUsed();
        m.address = uint64_t(r.rlim_cur) > used ? uint64_t(r.rlim_cur) - used : 0;
    }
    m.available = SystemAvailable();
    return m;
}

int WorkersThatFit(int asked, uint64_t perFile, std::string* note) {
    const MEMORY_LEFT m = MemoryLeft();
    uint64_t fit = UINT64_MAX;
    // The address-space limit must also hold each worker's stack and allocator arena; a figure of
    // UINT64_MAX puts no bound on fit.
    if (m.address != UINT64_MAX) fit = m.address / (perFile + StackBytes() + kArenaBytes);
    if (m.available != UINT64_MAX) fit = std::min(fit, m.available / perFile);
    // Never fewer than one worker, even when not one file fits: 1 GB available at 100 MB a file
    // gives 10, and when 16 were asked the note reads "10 of 16".
    const int workers = int(std::max<uint64_t>(1, std::min<uint64_t>(uint64_t(asked), fit)));
    if (workers < asked && note)
        *note = "vokrec analyse: " + std::to_string(workers) + " of " + std::to_string(asked) +
                " files at once: " + Size(std::min(m.address, m.available)) +
                " of memory left, up to " + Size(perFile) + " a file\n";
    return workers;
}
