#pragma once
// Shared helpers for the engine's tests: recorders for the front-end seams, scratch
// directories, file helpers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/front_end_seams.h"
#include "engine/report.h"
#include "engine/startup.h"

class ZipReader;

namespace test {

// A read from the archive as the engine's boundary takes it: a fault ends the process
// with its message; otherwise the count of bytes read.
uint32_t read_archive(ZipReader& reader, void* buffer, uint32_t count);

// Every text the engine displayed since install_message_recorder().
std::vector<std::string>& recorded_messages();
void install_message_recorder();

// Writes displayed texts to standard error, where death tests match them.
void install_stderr_display();

struct RecordedEvent {
    uint32_t event;
    uintptr_t wparam;
    std::string text;  // lParam as text for the events that carry one
};

// An event sink that records what it receives; installed while it lives.
class EventRecorder : public EventSink {
public:
    EventRecorder();
    ~EventRecorder();
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override;
    std::vector<RecordedEvent> events;
};

// A fresh directory under the system's temporary directory, removed with its contents
// when the object goes; optionally the current directory while it lives.
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_cwd_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// The source folder of the running test's subsystem (for committed fixtures).
std::string test_data_dir();

// Runs a shell command (POSIX builds only); returns its exit status, -1 when it could
// not run. Tests use it to make fixtures with zip and python3.
int run_shell(const std::string& command);
bool have_tool(const std::string& name);

}  // namespace test
