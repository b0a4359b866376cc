#pragma once
// What the engine gives the reader and the extraction run to report through: warnings
// go to report_warning, the disk questions and the run's questions to the program's
// front end, events to the front end's event sink, console output to the console hooks.
#include "archive/zip_reader.h"
#include "extract/run_host.h"

class EngineHost final : public ReaderHost, public RunHost {
public:
    void warning(WarningCode code, const char* argument) override;
    bool ask_last_disk() override;
    bool ask_disk(int number) override;
    void event(ProgressEvent event, const char* text) override;
    void console_print(const char* line) override;
    void console_data(const uint8_t* data, size_t length) override;
    void progress_echo(uint64_t done, uint64_t total) override;
    void show_authentic(const char* code, const char* owner, const char* details) override;
};
