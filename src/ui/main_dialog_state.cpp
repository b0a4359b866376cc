// The main dialog's state, the program icon, and the event sink through which the
// engine's events reach the dialog.
#include "ui/main_dialog.h"
#include "ui/main_dialog_state.h"

#include "engine/front_end_seams.h"
#include "platform/fs.h"
#include "ui/resource_ids.h"

namespace dialog_state {

bool test_mode = false;
bool engine_running = false;
bool actions_allowed = true;
bool cancelled = false;
uint32_t warning_count = 0;
double extracted_total = 0.0;

}  // namespace dialog_state

namespace {

HWND g_main_window = nullptr;
HICON g_icon = nullptr;

// Sends each event synchronously to the main dialog; the dialog handles it before the
// engine goes on.
class DialogEventSink : public EventSink {
public:
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override {
        return SendMessageA(g_main_window, event, wparam, lparam);
    }
};
DialogEventSink g_sink;

}  // namespace

HWND main_window() { return g_main_window; }

void set_main_window(HWND window) {
    g_main_window = window;
    set_event_sink(window ? &g_sink : nullptr);
}

bool actions_allowed() { return dialog_state::actions_allowed; }
bool dialog_cancelled() { return dialog_state::cancelled; }

void load_program_icon(HINSTANCE instance) { g_icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PROGRAM)); }
HICON program_icon() { return g_icon; }

void destroy_program_icon() {
    if (g_icon) DestroyIcon(g_icon);
    g_icon = nullptr;
}
