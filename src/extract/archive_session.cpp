#include "extract/archive_session.h"

Fault ArchiveSession::read_end_record() {
    if (Fault fault = ZipReader::read_end_record()) return fault;
    // The sum covers every header of the directory. It is taken after the names were
    // converted: a shorter name moves the extra field, and the accumulator keeps a
    // pointer to the authenticity subfield inside it.
    av_clear(authenticity_);
    for (uint32_t i = 0; i < entry_count(); ++i) av_add(authenticity_, entries()[i]);
    return Fault();
}
