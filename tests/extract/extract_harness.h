#pragma once
// Runs the engine's command on an archive the way a front end does: options parsed
// into the settings, the archive opened, run_command, with recorders in the seams.
#include <functional>
#include <string>
#include <vector>

#include "extract/front_end.h"
#include "extract/progress_events.h"
#include "options/option_settings.h"
#include "test_support.h"
#include "zip_builder.h"

namespace test {

// A front end whose answers a test scripts in advance; it records the questions.
class ScriptedFrontEnd : public FrontEnd {
public:
    int ask_overwrite(const char* path, const CentralEntry&) override;
    int ask_new_name(const char* prompt, char* buffer, uint32_t capacity) override;
    int ask_password(const char* name, char* buffer, uint32_t capacity) override;

    std::vector<int> overwrite_answers;
    std::vector<std::string> new_names;
    // Each entry: the answer code, and the password placed when the answer is 0.
    std::vector<std::pair<int, std::string>> password_answers;
    std::vector<std::string> asked;
};

struct RunResult {
    int good_count = 0;
    int run_status = 0;
    std::vector<RecordedEvent> events;
    std::vector<std::string> messages;  // texts shown outside events (none while events flow)
    // Events as short strings: "method: Extracting", "file: a.txt", "extracted", ...
    std::vector<std::string> trace() const;
    std::vector<std::string> warnings() const;
};

// Parses options (strings as on a command line; the archive path is added), runs the
// command in the current directory (or below destination), and returns what happened.
// adjust changes settings after the options were parsed (as the stored settings would).
RunResult run_engine(const std::string& archive, std::vector<std::string> options,
                     FrontEnd* front_end = nullptr, const std::string& destination = {},
                     const std::function<void(OptionSettings&)>& adjust = {});

// Encrypts data with the traditional cipher: the 12-byte header (ending in check) then
// the data.
std::string encrypt(const std::string& data, const std::string& password, uint8_t check);

}  // namespace test
