#pragma once
// The console's answers to the engine's questions: asked on the terminal when a person
// can answer, else the neutral answers of the base front end, so scripts never hang.
#include "extract/front_end.h"

class ConsoleFrontEnd : public FrontEnd {
public:
    explicit ConsoleFrontEnd(bool interactive) : interactive_(interactive) {}
    int ask_overwrite(const char* path, const CentralEntry& entry) override;
    int ask_new_name(const char* prompt, char* buffer, uint32_t capacity) override;
    int ask_last_disk() override;
    int ask_disk(int number) override;
    int ask_password(const char* member_name, char* buffer, uint32_t capacity) override;

private:
    bool interactive_;
};
