#pragma once
// The main dialog's side of the actions after extraction: their texts from the string
// table, their messages and questions owned by the dialog, the Cancel state and the
// message pump.
#include <windows.h>

#include "actions/actions.h"

class DialogActionHost final : public ActionHost {
public:
    // window: the main dialog, or null for messages without an owner.
    explicit DialogActionHost(HWND window) : window_(window) {}
    std::unique_ptr<char[]> text(uint32_t id) override;
    void show(const char* text) override;
    bool ask(const char* question) override;
    void show_error(const char* text, const char* title) override;
    bool allowed() override;
    void pump() override;

private:
    HWND window_;
};
