// STAND-IN for the actions after extraction: only the summary messages of a run, the
// first four steps of the sequence. Program groups, extension registration, starting
// the configured program and the closing summary (shown when no action question carried
// it) are not done here. This file goes when the actions arrive with their own
// run_post_extraction.
#include "ui/post_extraction.h"

#include <cstdio>
#include <cstdlib>

#include "sfxconfig/sfx_config.h"
#include "ui/message_box.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"

void run_post_extraction(HWND window, bool test) {
    char count_text[16];
    GetDlgItemTextA(window, IDC_WARNINGS, count_text, sizeof count_text);
    int warnings = std::atoi(count_text);
    if (warnings == 0) {
        if (test || (sfx_config().flags() & SFX_DISPLAY_MESSAGES))
            show_message(ResString(test ? IDS_TEST_OK : IDS_EXTRACTION_DONE));
        return;
    }
    if (test) {
        char summary[512];
        std::snprintf(summary, sizeof summary, ResString(IDS_TEST_WARNINGS), warnings);
        show_message(summary);
    }
}
