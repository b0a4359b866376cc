#pragma once
// Progress events: private window messages from the extraction run to the main dialog,
// sent synchronously through the run's host, which the engine connects to the front
// end's event sink.
#include <cstdint>

enum ProgressEvent : uint32_t {
    EventFirst = 1792,
    EventFileName = 1793,
    EventTested = 1794,
    EventWarning = 1795,
    EventExtracted = 1797,
    EventMethod = 1798,
    EventSkipping = 1799,
    EventAuthentic = 1803,
    EventTesting = 1862,
    EventLast = 2048,
};
