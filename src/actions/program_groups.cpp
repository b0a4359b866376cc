// Program groups: a DDE conversation with the shell ("PROGMAN") over which the configured
// execute commands are sent, "%0" replaced by the destination. The commands are passed
// on as the configuration holds them.
#include <windows.h>

#include <ddeml.h>

#include <cstring>

#include "actions/actions.h"
#include "actions/placeholder.h"
#include "sfxconfig/sfx_config.h"

namespace {

constexpr DWORD kFirstTimeout = 5000;
constexpr DWORD kRetryTimeout = 1000;
constexpr int kRetries = 10;

DWORD g_instance = 0;
HSZ g_name = nullptr;
HCONV g_conversation = nullptr;
PFNCALLBACK g_callback = nullptr;
// The host of the conversation, for the messages of the DDE callback.
ActionHost* g_host = nullptr;

HDDEDATA CALLBACK dde_callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    if (type == XTYP_ERROR) {
        if (g_host) g_host->show(g_host->text(IDS_DDE_CRITICAL).get());
    } else if (type == XTYP_DISCONNECT) {
        if (g_host) g_host->show(g_host->text(IDS_DDE_DISCONNECTED).get());
        g_conversation = nullptr;
    }
    return nullptr;
}

UINT execute(const char* command, DWORD timeout) {
    DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(command)),
                         static_cast<DWORD>(std::strlen(command) + 1), g_conversation, nullptr, CF_TEXT,
                         XTYP_EXECUTE, timeout, nullptr);
    return DdeGetLastError(g_instance);
}

// Sends the commands of the groups text: its fields from the second on, up to the first
// empty one.
void send_group_commands(const SfxConfig& config, const char* destination, ActionHost& host) {
    const char* groups = config.program_groups();
    if (!groups) return;
    bool first = true;
    for (const char* field = groups + std::strlen(groups) + 1; *field; field += std::strlen(field) + 1) {
        std::unique_ptr<char[]> command = replace_placeholder(field, destination, "%0");
        host.pump();
        UINT error = execute(command.get(), kFirstTimeout);
        for (int retry = 0; error != 0 && retry < kRetries &&
                            (error == DMLERR_EXECACKTIMEOUT || error == DMLERR_BUSY);
             ++retry) {
            host.pump();
            error = execute(command.get(), kRetryTimeout);
        }
        if (error != 0) {
            host.show(host.text(IDS_GROUP_ERROR).get());
            if (first) return;
        }
        first = false;
    }
}

}  // namespace

void create_program_groups(const SfxConfig& config, const char* destination, ActionHost& host) {
    g_host = &host;
    g_callback = dde_callback;
    if (DdeInitializeA(&g_instance, g_callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        g_instance = 0;
        return;
    }
    g_name = DdeCreateStringHandleA(g_instance, "PROGMAN", CP_WINANSI);
    g_conversation = DdeConnect(g_instance, g_name, g_name, nullptr);
    if (!g_conversation) return;
    send_group_commands(config, destination, host);
}

void close_dde() {
    if (g_conversation) {
        DdeDisconnect(g_conversation);
        g_conversation = nullptr;
    }
    if (g_name) {
        DdeFreeStringHandle(g_instance, g_name);
        g_name = nullptr;
    }
    if (g_instance) {
        DdeUninitialize(g_instance);
        g_instance = 0;
    }
    g_callback = nullptr;
    g_host = nullptr;
}
