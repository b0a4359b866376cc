// libFuzzer target: arbitrary bytes as an archive file, opened, its directory read, and
// every member tested as a TEST run would. The reader and the run return their faults,
// so an input that meets one simply ends there, with everything it obtained released
// (leaks are checked like any other fault). Nothing here is process-wide: each input
// gets its own settings, session and host.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "extract/quiet_host.h"
#include "options/option_settings.h"

namespace {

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
    OptionSettings settings;
    settings.command = CommandTest;
    QuietHost host;
    ArchiveSession session;
    session.set_host(&host);
    session.set_archive_name(scratch_path().c_str());
    if (session.open_archive() || session.read_end_record()) return 0;
    if (!add_include_spec(session.specs(), "*.*")) return 0;
    FrontEnd front_end;
    ExtractRun run(RunContext{session, settings, front_end, host, ""});
    (void)run_extraction(run);
    return 0;
}
