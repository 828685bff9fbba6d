// How many files `vokrec analyse` analyses at once: the count asked for, as
// far as the memory left to the process allows. A file's analysis holds its
// samples, the wave channel of the record time and the curves made from it;
// each worker thread also takes a stack and, in the address space, an arena
// of the allocator. The memory left is the smaller of the address space the
// limit (ulimit -v) leaves and the memory the system has available.
#pragma once
#include "AnalyseArgs.h"
#include <cstdint>
#include <string>

// Bytes the analysis of one file holds at most: a file of largestFile bytes
// at the record time of args (or the longest one), at the highest rate.
uint64_t BytesPerFile(const ANALYSE_ARGS& args, uint64_t largestFile);

// Workers (at least 1, at most asked) whose files fit into the memory left;
// when fewer than asked, *note gets the one line that says so.
int WorkersThatFit(int asked, uint64_t perFile, std::string* note);

// The memory left to this process in bytes: the address space under its
// limit and the memory the system has available (UINT64_MAX for no limit).
struct MEMORY_LEFT {
    uint64_t address = UINT64_MAX;
    uint64_t available = UINT64_MAX;
};
MEMORY_LEFT MemoryLeft();
