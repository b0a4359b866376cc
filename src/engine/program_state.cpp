/*
 * Defines the single program state and the short accessors that read and write its fields.
 */
#include "engine/program_state.h"

#include "extract/front_end.h"

ProgramState g_program;

ArchiveSession* archive_session() { return program().session; }
void set_archive_session(ArchiveSession* session) { program().session = session; }
FrontEnd* front_end() { return program().front_end; }
void set_front_end(FrontEnd* fe) { program().front_end = fe; }
OptionSettings& option_settings() { return program().settings; }
SfxConfig& sfx_config() { return program().config; }

FrontEnd& asked_front_end() {
    // Made on the first call that gets here and kept until the process ends, so the returned
    // reference stays valid.
    static FrontEnd neutral;
    FrontEnd* fe = program().front_end;
    return fe ? *fe : neutral;
}
