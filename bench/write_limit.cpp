// The write limit of a tree on this file system: the time to create, write, date and
// close every file of SRC under OUT from memory, with the folders made beforehand and
// untimed. One open (O_CREAT | O_EXCL), one write, one futimens and one close per file,
// as few system calls as any extractor can make for a file, and no decoding: what an
// extractor cannot beat here. Prints the median of the rounds in seconds.
//
//     qvsfx-write-limit SRC OUT ROUNDS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

struct TreeFile {
    std::string relative;
    std::vector<char> data;
};

std::vector<TreeFile> read_tree(const stdfs::path& source) {
    std::vector<TreeFile> files;
    for (const auto& e : stdfs::recursive_directory_iterator(source)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files.push_back({stdfs::relative(e.path(), source).string(),
                         std::vector<char>(std::istreambuf_iterator<char>(in), {})});
    }
    return files;
}

// One round; false when a call failed.
bool write_round(const std::vector<TreeFile>& files, const stdfs::path& out, double* seconds) {
    stdfs::remove_all(out);
    for (const TreeFile& f : files) stdfs::create_directories((out / f.relative).parent_path());
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const TreeFile& f : files) paths.push_back((out / f.relative).string());
    const timespec stamp[2] = {{1700000000, 0}, {1700000000, 0}};
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < files.size(); ++i) {
        int fd = ::open(paths[i].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        const std::vector<char>& d = files[i].data;
        bool written = d.empty() || ::write(fd, d.data(), d.size()) == static_cast<ssize_t>(d.size());
        bool dated = ::futimens(fd, stamp) == 0;
        if (::close(fd) != 0 || !written || !dated) return false;
    }
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SRC OUT ROUNDS\n", argv[0]);
        return 2;
    }
    std::vector<TreeFile> files = read_tree(argv[1]);
    int rounds = std::max(1, std::atoi(argv[3]));
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        double s = 0;
        if (!write_round(files, argv[2], &s)) {
            std::perror("write_limit");
            return 1;
        }
        times.push_back(s);
    }
    stdfs::remove_all(argv[2]);
    std::sort(times.begin(), times.end());
    std::printf("%.6f\n", times[times.size() / 2]);
    return 0;
}
