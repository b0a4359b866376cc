#pragma once
// The open archive as the engine's runs see it: the reader with its directory, the
// include and exclude lists that select members, and the authenticity accumulator that
// the directory feeds and every run's check reads. The engine keeps the program's one
// session; other programs and tests make their own.
#include "archive/zip_reader.h"
#include "extract/authenticity.h"
#include "options/spec_lists.h"

class ArchiveSession : public ZipReader {
public:
    ArchiveSession() { av_clear(authenticity_); }

    // The reader's end record and directory, then the authenticity sum over the
    // directory's entries in their stored order.
    Fault read_end_record();

    AvAccumulator& authenticity() { return authenticity_; }
    SpecLists& specs() { return specs_; }
    const SpecLists& specs() const { return specs_; }

private:
    AvAccumulator authenticity_;
    SpecLists specs_;
};
