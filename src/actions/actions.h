#pragma once
// The actions after an extraction: program groups over DDE with the shell, file-extension
// registration, and starting the configured program.
#include <windows.h>

#include <cstdint>
#include <memory>

// The resolved destination in short form with a final "\", in one shared buffer; what
// "%0" stands for in the configured texts.
const char* destination_for_actions();

// Opens a DDE conversation with "PROGMAN" and sends the configured group commands.
void create_program_groups(const char* destination);
// Ends the DDE conversation and instance; part of the teardown at every process end.
void close_dde();

// Registers every configured extension pair.
void register_extensions(const char* destination);
// Deletes parent\name with all its subkeys; a Win32 error code.
LONG delete_key_tree(HKEY parent, const char* name);
// The DDE application name of a command line: the title of its program path, up to the
// first ".".
std::unique_ptr<char[]> dde_application_name(const char* command);

// Starts the configured command line; a failed start is reported in a box owned by window.
void run_configured_program(HWND window);
