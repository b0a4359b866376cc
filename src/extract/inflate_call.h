#pragma once
// The call from member extraction into the deflate decoder: 0, or the warning number
// (11, 12 or 13) the decoder ended with. plain_deflate is set for method 8, clear for
// the 64 KB-window variant, method 9.
struct ExtractRun;

int inflate_member(ExtractRun& run, bool plain_deflate);
