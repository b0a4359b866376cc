// The UI driver of the Wine tests: starts a self-extractor, finds its windows by process
// and class, reads and sets what a user sees and touches, presses buttons, and reports
// each observation on standard output, one line each, for the test to compare.
//
//   ui_driver SCRIPT
//   ui_driver --desktop     only start the desktop (see main)
//   ui_driver --hang=SECONDS a window that stops answering for SECONDS (see main)
//
// SCRIPT holds one step a line; texts with blanks are quoted ("..."; \" and \\ inside).
//   start PATH [ARGS]       start the program (ARGS: the rest of its command line, one
//                           quoted text); its windows are the ones looked at
//   window KIND [MS]        wait for a visible window of KIND; it becomes the current one.
//                           KIND: main, overwrite, password, viewer, about, message,
//                           progress (the /passive window)
//   gone KIND [MS]          wait until no window of KIND is left; when the current
//                           window was one, there is no current window until the next
//                           "window" step
//   title                   the current window's title
//   text ID                 a control's text; ID "box" is a message box's text
//   state ID                a control's enabled, visible and checked states
//   wait-text ID TEXT [MS]  wait until the control's text contains TEXT
//   set ID TEXT             replace a control's text (WM_SETTEXT)
//   type ID TEXT            type TEXT into a control, one character message each
//   check ID 0|1            set a check box
//   click ID                press a button (BM_CLICK, posted: what it starts may run for
//                           long, and later steps go on meanwhile)
//   select ID INDEX         select an item of a list box or drop-down list
//   notify ID CODE          send the window the notification CODE of control ID, as the
//                           control does when the user works it (2: double click), and
//                           wait until it is handled
//   command ID              send the window the command ID, as Escape (2) or the
//                           system menu's Close do
//   escape                  press Escape in the current window
//   controls                every control of the current window: ID, class, text
//   shot NAME               ask the caller for a screenshot of the current window
//   exit [MS]               wait for the program to end; its exit status
//   close TITLE [MS]        close every visible top-level window titled TITLE, of any
//                           process (the shell's window for a program group), and wait
//                           until none is left; how many there were
// Every wait ends after MS milliseconds (default 20000). A step that fails prints
// "FAIL reason", asks for a screenshot ("SHOT failure ..."), ends the program and makes
// the driver exit with status 1. A screenshot request is a line
// "SHOT NAME X Y WIDTH HEIGHT" (screen pixels); the driver goes on when the caller has
// made the file SCRIPT.ack (which the driver then removes), or after 30 seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDefaultWait = 20000;
constexpr DWORD kPoll = 25;
constexpr UINT kSendTimeout = 10000;
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

PROCESS_INFORMATION g_process = {};
bool g_started = false;
HWND g_current = nullptr;
// The file whose appearance answers a screenshot request.
std::string g_ack;

void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Asks for a screenshot of window (the whole screen when none) and waits for the answer.
void request_shot(const std::string& name, HWND window) {
    RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (window && IsWindow(window)) {
        // Painted completely before the picture is taken: the redraw is carried out by
        // the program's thread before the message that follows it is answered.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        DWORD_PTR ignored;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeout, &ignored);
        // The client area: without a window manager nothing draws the frame and caption.
        GetClientRect(window, &r);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    char line[200];
    std::snprintf(line, sizeof line, "SHOT %s %ld %ld %ld %ld", name.c_str(), r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    say(line);
    for (DWORD waited = 0; waited < 30000; waited += kPoll) {
        if (GetFileAttributesA(g_ack.c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileA(g_ack.c_str());
            return;
        }
        Sleep(kPoll);
    }
}

[[noreturn]] void fail(const std::string& reason) {
    say("FAIL " + reason);
    request_shot("failure", nullptr);
    if (g_started) TerminateProcess(g_process.hProcess, 99);
    std::exit(1);
}

bool has(HWND window, int id) { return GetDlgItem(window, id) != nullptr; }

std::string class_of(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Which of the program's dialogs a window is, by the controls it holds.
std::string kind_of(HWND window) {
    if (class_of(window) != "#32770") return "";
    if (has(window, 1121) || (has(window, 1007) && has(window, 1032))) return "main";
    if (has(window, 1017) && has(window, 1008)) return "overwrite";
    if (has(window, 1005)) return "password";
    if (has(window, 1012) && has(window, 1009)) return "progress";
    if (has(window, 1140)) return "about";
    if (has(window, 1004)) return "viewer";
    if (has(window, kMessageBoxTextId)) return "message";
    return "";
}

struct Search {
    std::string kind;
    HWND found;
};

BOOL CALLBACK look_at(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != g_process.dwProcessId || !IsWindowVisible(window)) return TRUE;
    if (kind_of(window) != search->kind) return TRUE;
    search->found = window;
    return FALSE;
}

HWND find_window(const std::string& kind) {
    Search search{kind, nullptr};
    EnumWindows(look_at, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool process_ended() { return WaitForSingleObject(g_process.hProcess, 0) == WAIT_OBJECT_0; }

std::string exit_note() {
    if (!process_ended()) return "";
    DWORD code = 0;
    GetExitCodeProcess(g_process.hProcess, &code);
    return " (the program ended with status " + std::to_string(code) + ")";
}

HWND control(const std::string& id) {
    if (!g_current || !IsWindow(g_current)) fail("no current window");
    int number = id == "box" ? kMessageBoxTextId : std::atoi(id.c_str());
    HWND c = GetDlgItem(g_current, number);
    if (!c) fail("no control " + id + " in the current window");
    return c;
}

LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, kSendTimeout, &result))
        fail("the program did not answer message " + std::to_string(message) + " (error " +
             std::to_string(GetLastError()) + ")" + exit_note());
    return static_cast<LRESULT>(result);
}

std::string text_of(HWND window) {
    char buffer[4096] = {};
    send(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// Splits a script line into words; quoted words may hold blanks and escapes.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    word += line[i] == 'n' ? '\n' : line[i];
                } else {
                    word += line[i];
                }
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

DWORD wait_of(const std::vector<std::string>& w, size_t at) {
    return w.size() > at ? static_cast<DWORD>(std::atol(w[at].c_str())) : kDefaultWait;
}

void need(const std::vector<std::string>& w, size_t count) {
    if (w.size() < count) fail("step '" + w[0] + "' needs " + std::to_string(count - 1) + " argument(s)");
}

void step_start(const std::vector<std::string>& w) {
    need(w, 2);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string command = "\"" + w[1] + "\"";
    if (w.size() > 2) command += " " + w[2];
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(w[1].c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &g_process))
        fail("cannot start " + w[1] + " (error " + std::to_string(GetLastError()) + ")");
    g_started = true;
    say("start " + quoted(w[1]));
}

void step_window(const std::vector<std::string>& w) {
    need(w, 2);
    DWORD limit = wait_of(w, 2);
    for (DWORD waited = 0;; waited += kPoll) {
        if (HWND found = find_window(w[1])) {
            g_current = found;
            // Let the dialog finish its opening before it is read.
            DWORD_PTR ignored;
            SendMessageTimeoutA(found, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeout, &ignored);
            say("window " + w[1] + " " + quoted(text_of(found)));
            return;
        }
        if (process_ended()) fail("no " + w[1] + " window" + exit_note());
        if (waited >= limit) fail("no " + w[1] + " window after " + std::to_string(limit) + " ms");
        Sleep(kPoll);
    }
}

void step_gone(const std::vector<std::string>& w) {
    need(w, 2);
    DWORD limit = wait_of(w, 2);
    for (DWORD waited = 0; find_window(w[1]); waited += kPoll) {
        if (waited >= limit) fail("the " + w[1] + " window is still there after " + std::to_string(limit) + " ms");
        Sleep(kPoll);
    }
    if (g_current && !IsWindow(g_current)) g_current = nullptr;
    if (g_current && kind_of(g_current) == w[1]) g_current = nullptr;
    say("gone " + w[1]);
}

void step_state(const std::vector<std::string>& w) {
    need(w, 2);
    HWND c = control(w[1]);
    LRESULT checked = send(c, BM_GETCHECK, 0, 0);
    say("state " + w[1] + " enabled=" + (IsWindowEnabled(c) ? "1" : "0") + " visible=" +
        (IsWindowVisible(c) ? "1" : "0") + " checked=" + std::to_string(checked));
}

void step_wait_text(const std::vector<std::string>& w) {
    need(w, 3);
    DWORD limit = wait_of(w, 3);
    HWND c = control(w[1]);
    for (DWORD waited = 0;; waited += kPoll) {
        std::string text = text_of(c);
        if (text.find(w[2]) != std::string::npos) {
            say("text " + w[1] + " " + quoted(text));
            return;
        }
        if (waited >= limit) fail("control " + w[1] + " shows " + quoted(text) + ", not " + quoted(w[2]));
        Sleep(kPoll);
    }
}

void step_type(const std::vector<std::string>& w) {
    need(w, 3);
    HWND c = control(w[1]);
    // Sent, not posted: the program handles a sent message before its posted ones, so
    // posted characters could still be waiting when the next step reads the text.
    for (unsigned char ch : w[2]) send(c, WM_CHAR, ch, 1);
    say("type " + w[1] + " " + quoted(w[2]));
}

void step_escape() {
    if (!g_current) fail("no current window");
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(g_current, nullptr);
    HWND target = GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : g_current;
    PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    say("escape");
}

void step_exit(const std::vector<std::string>& w) {
    if (!g_started) fail("nothing was started");
    DWORD limit = wait_of(w, 1);
    if (WaitForSingleObject(g_process.hProcess, limit) != WAIT_OBJECT_0)
        fail("the program is still running after " + std::to_string(limit) + " ms");
    DWORD code = 0;
    GetExitCodeProcess(g_process.hProcess, &code);
    g_started = false;
    say("exit " + std::to_string(code));
}

struct TitleSearch {
    std::string title;
    std::vector<HWND> found;
};

BOOL CALLBACK look_for_title(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TitleSearch*>(data);
    char title[512] = {};
    if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) && search->title == title)
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> windows_titled(const std::string& title) {
    TitleSearch search{title, {}};
    EnumWindows(look_for_title, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void step_close(const std::vector<std::string>& w) {
    need(w, 2);
    DWORD limit = wait_of(w, 2);
    size_t count = windows_titled(w[1]).size();
    for (DWORD waited = 0;; waited += kPoll) {
        std::vector<HWND> left = windows_titled(w[1]);
        if (left.empty()) break;
        for (HWND window : left) PostMessageA(window, WM_CLOSE, 0, 0);
        if (waited >= limit) fail("a window " + quoted(w[1]) + " is still there after " + std::to_string(limit) + " ms");
        Sleep(kPoll);
    }
    say("closed " + quoted(w[1]) + " " + std::to_string(count));
}

BOOL CALLBACK list_control(HWND child, LPARAM) {
    say("control " + std::to_string(GetDlgCtrlID(child)) + " " + class_of(child) + " " + quoted(text_of(child)) +
        (IsWindowVisible(child) ? "" : " hidden"));
    return TRUE;
}

void run_step(const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    if (verb == "start") return step_start(w);
    if (verb == "window") return step_window(w);
    if (verb == "gone") return step_gone(w);
    if (verb == "title") {
        if (!g_current) fail("no current window");
        return say("title " + quoted(text_of(g_current)));
    }
    if (verb == "text") {
        need(w, 2);
        return say("text " + w[1] + " " + quoted(text_of(control(w[1]))));
    }
    if (verb == "state") return step_state(w);
    if (verb == "wait-text") return step_wait_text(w);
    if (verb == "set") {
        need(w, 3);
        send(control(w[1]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w[2].c_str()));
        return say("set " + w[1] + " " + quoted(w[2]));
    }
    if (verb == "type") return step_type(w);
    if (verb == "check") {
        need(w, 3);
        send(control(w[1]), BM_SETCHECK, w[2] == "1" ? BST_CHECKED : BST_UNCHECKED, 0);
        return say("check " + w[1] + " " + w[2]);
    }
    if (verb == "click") {
        need(w, 2);
        HWND c = control(w[1]);
        if (!IsWindowEnabled(c)) fail("control " + w[1] + " is disabled");
        PostMessageA(c, BM_CLICK, 0, 0);
        return say("click " + w[1]);
    }
    if (verb == "select") {
        need(w, 3);
        HWND c = control(w[1]);
        UINT message = class_of(c) == "ComboBox" ? CB_SETCURSEL : LB_SETCURSEL;
        send(c, message, std::atoi(w[2].c_str()), 0);
        return say("select " + w[1] + " " + w[2]);
    }
    if (verb == "notify") {
        need(w, 3);
        HWND c = control(w[1]);
        send(g_current, WM_COMMAND, MAKEWPARAM(std::atoi(w[1].c_str()), std::atoi(w[2].c_str())),
             reinterpret_cast<LPARAM>(c));
        return say("notify " + w[1] + " " + w[2]);
    }
    if (verb == "command") {
        need(w, 2);
        if (!g_current) fail("no current window");
        PostMessageA(g_current, WM_COMMAND, MAKEWPARAM(std::atoi(w[1].c_str()), BN_CLICKED), 0);
        return say("command " + w[1]);
    }
    if (verb == "escape") return step_escape();
    if (verb == "controls") {
        if (!g_current) fail("no current window");
        EnumChildWindows(g_current, list_control, 0);
        return;
    }
    if (verb == "shot") {
        need(w, 2);
        return request_shot(w[1], g_current);
    }
    if (verb == "exit") return step_exit(w);
    if (verb == "close") return step_close(w);
    fail("unknown step '" + verb + "'");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: ui_driver SCRIPT | --desktop\n", stderr);
        return 2;
    }
    // Only makes sure that the desktop exists (Wine starts its desktop process when a
    // program first asks for it), so that later programs do not start it.
    if (std::strcmp(argv[1], "--desktop") == 0) return GetDesktopWindow() ? 0 : 1;
    // A program that stops answering: a visible top-level window whose thread sleeps
    // for SECONDS without reading its messages, as a hung program's does.
    if (std::strncmp(argv[1], "--hang=", 7) == 0) {
        HWND window = CreateWindowExA(0, "STATIC", "qvsfx hung window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!window) return 1;
        std::printf("hung\n");
        std::fflush(stdout);
        Sleep(static_cast<DWORD>(std::atoi(argv[1] + 7)) * 1000);
        return 0;
    }
    g_ack = std::string(argv[1]) + ".ack";
    FILE* script = std::fopen(argv[1], "r");
    if (!script) fail(std::string("cannot read ") + argv[1]);
    char line[2048];
    while (std::fgets(line, sizeof line, script)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::vector<std::string> w = words_of(text);
        if (w.empty() || w[0][0] == '#') continue;
        run_step(w);
    }
    std::fclose(script);
    if (g_started) fail("the script ended while the program was still running");
    return 0;
}
