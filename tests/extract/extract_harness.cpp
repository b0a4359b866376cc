/*
 * Drives one engine run from a test and gathers what it did. run_engine resets the process-wide
 * settings and status, parses the options, opens the session and runs the command, then hands back
 * events, messages and status in a RunResult that outlives the run. Questions the engine asks on
 * the way go to the scripted front end, which logs them and answers from queues filled beforehand.
 * Because settings, session and front end are global, runs must follow one another and not
 * overlap.
 */
#include "extract_harness.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "engine/run_command.h"
#include "extract/traditional_cipher.h"
#include "options/option_parser.h"
#include "options/option_settings.h"

namespace test {

int ScriptedFrontEnd::ask_overwrite(const char* path, const CentralEntry&) {
    asked.push_back(std::string("overwrite ") + path);
    // With no answer left the run is abandoned, so a question the test did not plan for cannot
    // loop; it still shows in asked.
    if (overwrite_answers.empty()) return kAnswerAbandon;
    int a = overwrite_answers.front();
    overwrite_answers.erase(overwrite_answers.begin());
    return a;
}

int ScriptedFrontEnd::ask_new_name(const char* prompt, char* buffer, uint32_t capacity) {
    asked.push_back(std::string("new name ") + prompt);
    if (new_names.empty()) return 0;
    // snprintf cuts a longer name to capacity - 1 characters and ends it with a null. The 0
    // returned above means no name was given, and the buffer is then left untouched.
    std::snprintf(buffer, capacity, "%s", new_names.front().c_str());
    new_names.erase(new_names.begin());
    return 1;
}

int ScriptedFrontEnd::ask_password(const char* name, char* buffer, uint32_t capacity) {
    asked.push_back(std::string("password ") + name);
    if (password_answers.empty()) return kPasswordSkip;
    // The pair is copied, not bound by reference, because the erase on the next line destroys the
    // front element while code and text are still needed.
    auto [code, text] = password_answers.front();
    password_answers.erase(password_answers.begin());
    if (code == kPasswordTry) std::snprintf(buffer, capacity, "%s", text.c_str());
    return code;
}

std::vector<std::string> RunResult::trace() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
        switch (e.event) {
        // The text is joined on as it comes: the usual method texts begin with a space, which
        // gives "method: Extracting", while the unknown-method text has none.
        case EventMethod: out.push_back("method:" + e.text); break;
        case EventTesting: out.push_back("testing"); break;
        case EventFileName: out.push_back("file:" + e.text); break;
        case EventTested: out.push_back("tested"); break;
        case EventExtracted: out.push_back("extracted"); break;
        case EventSkipping: out.push_back("skipping:" + e.text); break;
        case EventAuthentic: out.push_back("authentic"); break;
        case EventWarning: out.push_back("warning:" + e.text); break;
        default: out.push_back("event:" + std::to_string(e.event)); break;
        }
    }
    return out;
}

std::vector<std::string> RunResult::warnings() const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.event == EventWarning) out.push_back(e.text);
    return out;
}

RunResult run_engine(const std::string& archive, std::vector<std::string> options, FrontEnd* front_end,
                     const std::string& destination, const std::function<void(OptionSettings&)>& adjust) {
    OptionSettings& settings = option_settings();
    settings.reset_defaults();
    settings.password_text = nullptr;
    // Archive paths here may begin with "/", so only "-" introduces an option.
    settings.alt_option_char = settings.option_char;
    reset_run_status();
    install_message_recorder();
    auto session = std::make_unique<ArchiveSession>();
    set_archive_session(session.get());
    set_front_end(front_end);
    // The archive goes last, after the options, so it is parsed when they have already been seen.
    options.push_back(archive);
    // The parser keeps pointers into these texts for the whole run.
    std::vector<std::unique_ptr<char[]>> texts;
    std::vector<char*> list;
    for (const auto& o : options) {
        // The parser takes char*, not const char*, so each option gets its own writable copy;
        // size() + 1 brings the ending null along.
        texts.emplace_back(new char[o.size() + 1]);
        std::memcpy(texts.back().get(), o.c_str(), o.size() + 1);
        list.push_back(texts.back().get());
    }
    list.push_back(nullptr);
    parse_option_list(list.data());
    // Runs after parsing, so a value set here wins over the same setting given as an option, and
    // before the session is opened.
    if (adjust) adjust(settings);
    open_session(*session);
    if (!destination.empty()) {
        // A front end makes the destination before the run, as the dialog and the console do.
        std::filesystem::create_directories(destination);
    }
    RunResult result;
    {
        // The recorder lives only around run_command, and its events are copied out before the
        // block ends and destroys it.
        EventRecorder recorder;
        result.good_count = run_command(destination.c_str());
        result.events = recorder.events;
    }
    result.run_status = run_status();
    result.messages = recorded_messages();
    // The session and the option texts are freed on return, so the global pointers that may still
    // lead to them are cleared first.
    set_front_end(nullptr);
    set_archive_session(nullptr);
    settings.password_text = nullptr;
    return result;
}

// The result is 12 bytes longer than data: eleven fixed bytes, the check byte, then the data, all
// in one key stream. The fixed header makes the output the same on each call with the same
// arguments.
std::string encrypt(const std::string& data, const std::string& password, uint8_t check) {
    CipherKeys keys;
    init_keys(keys, password.c_str());
    std::string plain = std::string("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB", 11) + static_cast<char>(check) + data;
    std::string out;
    for (char c : plain) {
        uint8_t p = static_cast<uint8_t>(c);
        out += static_cast<char>(p ^ cipher_stream_byte(keys));
        update_keys(keys, p);
    }
    return out;
}

}  // namespace test
