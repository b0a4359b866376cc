// The record check at the end of a run is not built yet: an archive without marks and
// records verifies silently, which is all this version can state; marked archives are
// reported as unverified rather than passed.
#include "engine/report.h"
#include "extract/authenticity.h"

void av_verify(AvAccumulator& acc) {
    if (acc.record_count == 0 && !acc.marked) return;
    report_warning(WarningCode::AuthenticityFailed, "");
}
