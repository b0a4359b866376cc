#pragma once
// A host for programs that read and test archives with nobody to ask: it shows nothing
// and takes every disk of a spanned set as inserted. The fuzz target uses it as it is;
// a tool or test overrides what it wants to see.
#include "archive/zip_reader.h"
#include "extract/run_host.h"

class QuietHost : public ReaderHost, public RunHost {
public:
    void warning(WarningCode, const char*) override {}
    bool ask_last_disk() override { return true; }
    bool ask_disk(int) override { return true; }
    void event(ProgressEvent, const char*) override {}
    void console_print(const char*) override {}
    void console_data(const uint8_t*, size_t) override {}
    void progress_echo(uint64_t, uint64_t) override {}
    void show_authentic(const char*, const char*, const char*) override {}
};
