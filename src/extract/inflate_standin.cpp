// Stand-in until the deflate decoder is plugged in: every deflated member ends as
// "Unexpected end of compressed data" without writing anything.
#include "engine/messages.h"
#include "extract/inflate_call.h"

int inflate_member(ExtractRun&, bool) { return static_cast<int>(WarningCode::UnexpectedEnd); }
