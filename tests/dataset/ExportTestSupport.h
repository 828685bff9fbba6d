// Shared by the `vokrec export` tests: a recorded session written as files
// (items, takes, session.csv), running the command, and reading what it wrote.
#pragma once
#include "app/AnalyseTestSupport.h"
#include "audio/ExternalAudio.h"
#include "dataset/DatasetFormat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace rectest {

// Every file below dir (not folders), relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (!e.is_directory()) out.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

class ExportTest : public ::testing::Test {
  protected:
    std::string dir = NewFolder(std::string("export-") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string session = dir + "/session", out = dir + "/out";

    void SetUp() override { std::filesystem::create_directories(session); }

    // env: shell words before the command ("ulimit -v N;").
    VokrecRun Export(const std::vector<std::string>& args, const std::string& env = "") {
        std::string words = "export";
        for (const std::string& a : args)
            words += " " + Quote(a);
        return RunVokrec(words, env);
    }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(
            std::filesystem::path(session + "/" + name).parent_path());
        WriteBytes(session + "/" + name, bytes);
    }
    void PutText(const std::string& name, const std::string& text) {
        Put(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// Counts 0 ... 255 over and over: any cut is seen in the samples.
inline std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = uint8_t(i);
    return d;
}

// 8-bit samples widened to 16 bits, as the export writes them.
inline std::vector<uint8_t> Widened(const std::vector<uint8_t>& d) {
    std::vector<uint8_t> w;
    for (uint8_t v : d) {
        const uint16_t s = uint16_t((int(v) - 128) * 256);
        w.push_back(uint8_t(s));
        w.push_back(uint8_t(s >> 8));
    }
    return w;
}

} // namespace rectest
