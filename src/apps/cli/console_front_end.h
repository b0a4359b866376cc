#pragma once
// The console's answers to the engine's questions: asked on the terminal when a person
// can answer, else the neutral answers of the base front end, so scripts never hang.
#include "extract/front_end.h"

class ConsoleFrontEnd : public FrontEnd {
public:
    // end_run ends the process, tidily, when the terminal's input ends where the run
    // cannot go on without an answer (a new name).
    ConsoleFrontEnd(bool interactive, void (*end_run)()) : interactive_(interactive), end_run_(end_run) {}
    int ask_overwrite(const char* path, const CentralEntry& entry) override;
    int ask_new_name(const char* prompt, char* buffer, uint32_t capacity) override;
    int ask_last_disk() override;
    int ask_disk(int number) override;
    int ask_password(const char* member_name, char* buffer, uint32_t capacity) override;
    // The user quit the run at the overwrite question ("q", or the end of input).
    bool quit() const { return quit_; }

private:
    bool interactive_;
    void (*end_run_)();
    bool quit_ = false;
};
