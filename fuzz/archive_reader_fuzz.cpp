// libFuzzer target: arbitrary bytes as an archive file, opened, its directory read, and
// every member tested as a TEST run would. A fatal or damaged-archive report ends the
// input (through the end-run hook) instead of the process.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "archive/archive_session.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "engine/run_command.h"
#include "extract/extract_run.h"
#include "options/option_settings.h"

namespace {

std::jmp_buf g_input_done;

[[noreturn]] void next_input(int) { std::longjmp(g_input_done, 1); }

const std::string& scratch_path() {
    static const std::string path = "/tmp/qvsfx-fuzz-" + std::to_string(::getpid()) + ".zip";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(scratch_path().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    set_end_run_hook(next_input);
    OptionSettings& settings = option_settings();
    settings.reset_defaults();
    settings.command = CommandTest;
    // Volatile: it must survive the longjmp back here.
    ArchiveSession* volatile session = new ArchiveSession;
    set_archive_session(session);
    // Damaged headers are met before the run starts, so that a fatal report never
    // leaves the run's frames (and their buffers) behind; inside the run a TEST reads
    // data only through headers already checked.
    if (setjmp(g_input_done) == 0) {
        session->set_archive_name(scratch_path().c_str());
        session->open_archive();
        session->read_end_record();
        for (uint32_t i = 0; i < session->entry_count(); ++i) session->open_member(session->entries()[i]);
        add_include_spec(session->specs(), "*.*");
        run_extraction(*session);
    }
    set_archive_session(nullptr);
    delete session;
    return 0;
}
