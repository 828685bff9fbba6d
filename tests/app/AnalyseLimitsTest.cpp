// `vokrec analyse` within a memory limit: asked for more files at once than
// the address space the limit leaves can hold (stacks, the allocator's arenas
// and the files' samples), it analyses as many at once as fit, says so in one
// line and analyses every file.
#include "AnalyseTestSupport.h"

using namespace rectest;
using AnalyseLimits = AnalyseTest;

TEST_F(AnalyseLimits, MoreWorkersThanTheMemoryLimitHoldsFitAndSaySo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory cannot live under an address-space cap";
#endif
    const std::vector<uint8_t> wav = Wav(Speech(1.0, 0.3, 0.6));
    std::string files;
    for (int i = 0; i < 70; ++i)
        files += " " + Quote(Write("f" + std::to_string(i) + ".wav", wav));
    const VokrecRun r = RunVokrec("analyse -j 64" + files, "ulimit -v 400000;");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 70);
    EXPECT_EQ(r.out.find("\"error\""), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("vokrec analyse: [1-9][0-9]? of 64 files at once: [0-9]+ MB of memory "
                          "left, up to [0-9]+ MB a file\n")))
        << r.err;
}
