// The built programs must not hold a false configuration header: the four signature
// bytes at a 12-byte aligned offset followed by a version the reader accepts. The
// reader scans the program image before it reaches the real block, so such bytes would
// be taken for the block. QVSFX_SCAN_FILES names the programs, separated by "|".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zip_records.h"
#include "sfxconfig/config_block.h"
#include "test_support.h"

namespace {

std::vector<std::string> programs() {
    std::vector<std::string> out;
    const char* list = std::getenv("QVSFX_SCAN_FILES");
    std::string all = list ? list : "";
    size_t start = 0;
    while (start < all.size()) {
        size_t bar = all.find('|', start);
        if (bar == std::string::npos) bar = all.size();
        std::string path = all.substr(start, bar - start);
#ifdef _WIN32
        // The build tree's names are Linux paths; Wine shows the root as drive Z:.
        if (!path.empty() && path[0] == '/') path = "Z:" + path;
#endif
        if (!path.empty()) out.push_back(path);
        start = bar + 1;
    }
    return out;
}

TEST(ProgramImages, HoldNoFalseConfigurationHeader) {
    std::vector<std::string> files = programs();
    ASSERT_FALSE(files.empty()) << "QVSFX_SCAN_FILES names no program";
    for (const std::string& path : files) {
        std::string bytes = test::read_file(path);
        ASSERT_GT(bytes.size(), 4096u) << path << " could not be read";
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        for (size_t at = 0; at + sfxblock::kHeaderSize <= bytes.size(); at += sfxblock::kHeaderSize) {
            if (zip::load_le32(p + at) != 0x0A095651u) continue;
            EXPECT_GT(zip::load_le32(p + at + 4) >> 16, 20u) << path << ": false header at offset " << at;
        }
    }
}

}  // namespace
