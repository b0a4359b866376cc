#pragma once
// The Windows answers to the engine's questions: dialogs 106 (overwrite) and 105
// (password), and message boxes, owned by the main dialog during a run.
#include <windows.h>

#include "extract/front_end.h"
#include "platform/fs.h"

class WinFrontEnd : public FrontEnd {
public:
    WinFrontEnd() = default;
    ~WinFrontEnd() override;

    int ask_overwrite(const char* path, const CentralEntry& entry) override;
    int ask_last_disk() override;
    int ask_disk(int number) override;
    void ask_password_plain(char* buffer, uint32_t capacity) override;
    int ask_yes_no(const char* question) override;
    int ask_password(const char* member_name, char* buffer, uint32_t capacity) override;

    HWND owner() const { return owner_; }
    void set_owner(HWND owner) { owner_ = owner; }

    // Room for the longest overwrite question: both texts of the question (255
    // characters each at most), a name of 259 characters, and the figures and dates.
    static constexpr size_t kTextAreaSize = 2 * 256 + fs::kPathMax + 64;

private:
    // Composes the overwrite question into text_ and returns it.
    const char* compose_overwrite_question(const char* path, const CentralEntry& entry);

    char text_[kTextAreaSize] = {};
    HWND owner_ = nullptr;
};

// Makes the program's one front end (null when there is no memory).
FrontEnd* make_win_front_end();
// The window that owns the questions from now on: the main dialog, before each run.
void set_prompt_owner(HWND owner);
