/*
 * Passes the requests of the actions after extraction on to the dialog's helpers; the stored
 * window owns the questions and error boxes.
 */
#include "ui/dialog_action_host.h"

#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/res_string.h"

std::unique_ptr<char[]> DialogActionHost::text(uint32_t id) { return load_res_string(id); }
void DialogActionHost::show(const char* text) { show_message(text); }
bool DialogActionHost::ask(const char* question) { return ask_owned_question(window_, question); }
void DialogActionHost::show_error(const char* text, const char* title) {
    MessageBoxA(window_, text, title, MB_ICONSTOP | MB_OK);
}
bool DialogActionHost::allowed() { return actions_allowed(); }
// With null, keys skip IsDialogMessage and are dispatched directly.
void DialogActionHost::pump() { pump_messages(nullptr); }
