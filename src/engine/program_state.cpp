#include "engine/program_state.h"

#include "engine/front_end.h"

namespace {

ArchiveSession* g_session = nullptr;
FrontEnd* g_front_end = nullptr;

}  // namespace

ArchiveSession* archive_session() { return g_session; }
void set_archive_session(ArchiveSession* session) { g_session = session; }
FrontEnd* front_end() { return g_front_end; }
void set_front_end(FrontEnd* fe) { g_front_end = fe; }

FrontEnd& asked_front_end() {
    static FrontEnd neutral;
    return g_front_end ? *g_front_end : neutral;
}
