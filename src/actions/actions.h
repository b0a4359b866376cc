#pragma once
// The actions after an extraction: program groups over DDE with the shell, file-extension
// registration, and starting the configured program. They take their inputs as
// arguments and reach the user only through the ActionHost that the dialog gives them;
// they know nothing of the dialog itself.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "actions/action_texts.h"

class SfxConfig;

// What the actions ask of the dialog that runs them.
class ActionHost {
public:
    // The string-table text id (empty when there is none).
    virtual std::unique_ptr<char[]> text(uint32_t id) = 0;
    // A message box titled and owned as the program's messages are.
    virtual void show(const char* text) = 0;
    // A Yes/No question owned by the dialog; true for Yes.
    virtual bool ask(const char* question) = 0;
    // A stop box owned by the dialog, with title as its caption.
    virtual void show_error(const char* text, const char* title) = 0;
    // False once the user confirmed Cancel; checked before each action.
    virtual bool allowed() = 0;
    // Lets the dialog handle its waiting messages during a DDE conversation.
    virtual void pump() = 0;

protected:
    ~ActionHost() = default;
};

// What a run left for the actions: the configuration, the destination directory (the
// program's destination buffer, made a full path in place), and how the run went.
struct ActionInputs {
    const SfxConfig& config;
    // The extension list as the dialog shows it (see format_extension_list).
    const char* extension_display;
    char* destination;
    int warnings;
    bool test;
};

// The sequence after a run: the summary of how it went, then the program groups, the
// extensions and the program, as the configuration offers and the user left checked.
// With warnings each action is confirmed by a question that carries the summary.
void run_post_extraction(const ActionInputs& inputs, ActionHost& host);

// The destination in short form with a final "\", in one shared buffer; what "%0"
// stands for in the configured texts. destination is made a full path in place first.
const char* destination_for_actions(char* destination);

// Opens a DDE conversation with "PROGMAN" and sends the configured group commands.
void create_program_groups(const SfxConfig& config, const char* destination, ActionHost& host);
// Ends the DDE conversation and instance; part of the teardown at every process end.
void close_dde();

// Registers every configured extension pair.
void register_extensions(const SfxConfig& config, const char* destination, ActionHost& host);
// Deletes parent\name with all its subkeys; a Win32 error code.
LONG delete_key_tree(HKEY parent, const char* name);
// The DDE application name of a command line: the title of its program path (inside its
// quotes, or up to the first blank), up to the first ".".
std::unique_ptr<char[]> dde_application_name(const char* command);

// Starts the configured command line, "%0" replaced by destination (the short form with
// a final "\"); it starts in the current directory, which is the destination. A failed
// start is reported in a stop box.
void run_configured_program(const SfxConfig& config, const char* destination, ActionHost& host);
