#pragma once
// The text of every engine message, by number. The numbers are the common layer's;
// only the reporting routines compose texts from them.
#include "common/messages.h"

// The stored text of each message; empty for a number without one.
const char* message_text(ErrorCode code);
const char* message_text(ArchiveFault code);
const char* message_text(WarningCode code);
