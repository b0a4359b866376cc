// Stand-in for the extraction run until it arrives: walks nothing and reports that no
// member was processed.
#include "engine/run_command.h"

int run_extraction(ArchiveSession&) { return 0; }
