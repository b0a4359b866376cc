/*
 * Connects the tests to the engine's message display and event sink, and supplies scratch
 * directories, file access and shell commands. Displayed texts go into one list shared by the
 * whole process, which is emptied when the recorder is installed, so a test installs it before it
 * runs the engine. Installing the other display replaces the recorder, and later texts are then no
 * longer collected.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "archive/zip_reader.h"
#include "platform/fs.h"

namespace test {

uint32_t read_archive(ZipReader& reader, void* buffer, uint32_t count) {
    uint32_t got = 0;
    end_on_fault(reader.read_archive(buffer, count, &got));
    return got;
}

std::vector<std::string>& recorded_messages() {
    static std::vector<std::string> messages;
    return messages;
}

void install_message_recorder() {
    recorded_messages().clear();
    set_message_display([](const char* text) {
        recorded_messages().emplace_back(text);
        // Also on standard error, so that a fatal message that ends a test shows why.
        std::fprintf(stderr, "[%s]\n", text);
    });
}

void install_stderr_display() {
    set_message_display([](const char* text) {
        std::fprintf(stderr, "[%s]\n", text);
        std::fflush(stderr);
    });
}

// The destructor sets no sink instead of the earlier one, so recorders must not be nested.
EventRecorder::EventRecorder() { set_event_sink(this); }
EventRecorder::~EventRecorder() { set_event_sink(nullptr); }

// Any non-zero lparam is read as a null-terminated text and copied, so an event that carries a
// plain number there must not reach this sink.
intptr_t EventRecorder::send(uint32_t event, uintptr_t wparam, intptr_t lparam) {
    RecordedEvent e{event, wparam, {}};
    if (lparam) e.text = reinterpret_cast<const char*>(lparam);
    events.push_back(e);
    return 0;
}

TempDir::TempDir(bool enter) {
    namespace sfs = std::filesystem;
    std::random_device rd;
    // create_directory returns false for a name that already exists, so a directory in use is
    // never shared; another random name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        sfs::path p = sfs::temp_directory_path() / ("qvsfx-test-" + std::to_string(rd()));
        std::error_code ec;
        if (sfs::create_directory(p, ec)) {
            path_ = p.generic_string();
            break;
        }
    }
    if (enter) {
        previous_cwd_ = sfs::current_path().string();
        sfs::current_path(path_);
    }
}

TempDir::~TempDir() {
    namespace sfs = std::filesystem;
    std::error_code ec;
    // Moves out first, as Windows does not remove a current directory.
    if (!previous_cwd_.empty()) sfs::current_path(previous_cwd_, ec);
    // Read-only files left by tests must not stop the clean-up.
    for (auto it = sfs::recursive_directory_iterator(path_, ec); it != sfs::recursive_directory_iterator(); ++it)
        sfs::permissions(it->path(), sfs::perms::owner_all, sfs::perm_options::add, ec);
    sfs::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string test_data_dir() {
    const char* dir = std::getenv("QVSFX_TEST_DATA");
    return dir ? dir : ".";
}

int run_shell(const std::string& command) {
#ifdef _WIN32
    (void)command;
    return -1;
#else
    int status = std::system(command.c_str());
    if (status == -1) return -1;
    // A command ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

bool have_tool(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return false;
#else
    // The name goes into the shell line unquoted, so it must be a plain command name.
    return run_shell("command -v " + name + " >/dev/null 2>&1") == 0;
#endif
}

}  // namespace test
