#pragma once
// The main dialog's state that its parts share; other parts of the program reach only
// what main_dialog.h offers.
#include <cstdint>

namespace dialog_state {

extern bool test_mode;
extern bool engine_running;
extern bool actions_allowed;
extern bool cancelled;
extern uint32_t warning_count;
// Bytes of the members reported extracted; a double, as the archive may hold more than
// 4 GB in all.
extern double extracted_total;

}  // namespace dialog_state
