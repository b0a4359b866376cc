#pragma once
// The self-extractor without its dialog: /silent and /passive, and the bootstrapper
// (a block with SFX_TEMP_RUN). Each returns the program's exit status; a fatal error
// ends the process earlier with its own.
#include "apps/sfx/switches.h"

class FrontEnd;

// The front end of the runs without the dialog: no questions. An existing file where
// the policy is to ask is kept, with a warning; an encrypted member without the right
// password is skipped, with a warning.
FrontEnd* make_unattended_front_end();

// /? and an unknown switch: the usage in a message box (none with /silent) and on the
// console. Returns the exit status, 0 or the unknown-option error's 3.
int show_switches_usage(const SfxSwitches& switches);

// With switches: the engine's messages go to the log (/log) and the console, not to
// message boxes. Before enter_program, so that its messages go there too.
void start_unattended_reporting(const SfxSwitches& switches);

// The extraction into the destination of the switches (or the configured one, or the
// current directory), then the actions after it. enter_program has run.
int run_unattended(const SfxSwitches& switches);

// Extracts into a fresh folder under the temporary directory, runs the configured
// command there and waits for it, removes the folder; the command's exit status.
int run_bootstrapper(const SfxSwitches& switches);
// Registered at start: removes the bootstrapper's folder at any end of the process.
void remove_bootstrap_folder();

// The configured destination with its environment variables (%TEMP%, ...) expanded, in
// the configuration record itself.
void expand_configured_destination();
