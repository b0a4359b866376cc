// The run's side of the deflate decoder: the member's compressed bytes come through
// read_member_data, the decoded bytes go to write_output, and the decoder works in the
// run's three buffers.
#include "extract/inflate_call.h"

#include "extract/extract_run.h"
#include "inflate/inflate.h"

namespace {

class RunInflateIo final : public InflateIo {
public:
    explicit RunInflateIo(ExtractRun& run) : run_(run) {}
    uint32_t read_member_data(uint8_t* buffer, uint32_t capacity) override {
        return ::read_member_data(run_, buffer, capacity);
    }
    uint32_t write_output(const uint8_t* data, uint32_t length) override { return ::write_output(run_, data, length); }

private:
    ExtractRun& run_;
};

}  // namespace

int inflate_member(ExtractRun& run, bool plain_deflate) {
    RunInflateIo io(run);
    const InflateBuffers buffers{run.work.get(),   run.work_size,  run.window.get(),
                                 run.window_size,  run.input.get(), run.input_size};
    return inflate_member(io, plain_deflate, buffers);
}
