// The run's workers and the order in which their members are shown (see the header).
// The walk fills one slot per member; a worker takes the slot's decoding; the walk's
// thread shows each slot's events and warnings once every earlier slot was shown.
#include "extract/member_pipeline.h"

#include <cstring>
#include <new>

#include "archive/archive_cursor.h"
#include "archive/central_entry.h"
#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "extract/run_host.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "platform/threads.h"

namespace {

// Members waiting to be shown per worker: enough that a long member at the head of the
// order leaves the other workers something to do.
constexpr uint32_t kSlotsPerWorker = 4;
constexpr uint32_t kMostWorkers = 16;
constexpr uint32_t kMostSlots = kMostWorkers * kSlotsPerWorker;
// A name's key as the file system compares names (fs_name_key), as the output names keep it.
constexpr uint32_t kKeyCapacity = 3 * kPathMax + 1;

// The key of path, without a final "/" or "/.": such a path names the folder before it
// ("d/." is the folder d, which an earlier member's file in d makes).
uint32_t key_of(char* key, const char* path) {
    uint32_t n = static_cast<uint32_t>(fs::fs_name_key(key, kKeyCapacity, path));
    for (;;) {
        if (n > 0 && key[n - 1] == '/')
            n -= 1;
        else if (n > 1 && key[n - 1] == '.' && key[n - 2] == '/')
            n -= 2;
        else
            break;
        key[n] = '\0';
    }
    return n;
}

// The same path, or one of them a folder of the other.
bool paths_meet(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
    uint32_t n = a_length < b_length ? a_length : b_length;
    if (std::memcmp(a, b, n) != 0) return false;
    if (a_length == b_length) return true;
    return (a_length < b_length ? b[n] : a[n]) == '/';
}
constexpr uint32_t kWorkerStack = 256u * 1024u;
// How often the walk's thread, waiting for a member, shows how far it has come.
constexpr uint32_t kProgressMilliseconds = 100;
// Events and warnings one member may keep. The worker's part (a few warnings and the
// result's events) stays within kWorkerEntries; the walk shows what it has and goes on
// directly when its part would take more.
constexpr uint32_t kLogEntries = 24;
constexpr uint32_t kWorkerEntries = 8;

enum class Shown : uint8_t { Warning, Event, Line };

// Filled by MemberLog::add before it is read.
struct ShownEntry {
    Shown kind;
    bool has_text;
    uint32_t code;
    char text[kPathMax];
};

struct MemberLog {
    ShownEntry entries[kLogEntries];
    uint32_t count = 0;

    bool full() const { return count == kLogEntries; }
    void add(Shown kind, uint32_t code, const char* text) {
        if (full()) return;
        ShownEntry& e = entries[count++];
        e.kind = kind;
        e.code = code;
        e.has_text = text != nullptr;
        if (!text) return;
        size_t n = std::strlen(text);
        if (n > kPathMax - 1) n = kPathMax - 1;
        std::memcpy(e.text, text, n);
        e.text[n] = '\0';
    }
};

void show_now(RunHost& host, Shown kind, uint32_t code, const char* text) {
    switch (kind) {
    case Shown::Warning: host.warning(static_cast<WarningCode>(code), text ? text : ""); break;
    case Shown::Event: host.event(static_cast<ProgressEvent>(code), text); break;
    case Shown::Line: host.console_print(text ? text : ""); break;
    }
}

void show_entry(RunHost& host, const ShownEntry& e) { show_now(host, e.kind, e.code, e.has_text ? e.text : nullptr); }

}  // namespace

struct MemberSlot;

class MemberPipeline;

// What a member shows: a worker's goes into its slot (with its progress, for the walk's
// thread); the walk's (slot null) to MemberPipeline::walk_shows.
class SlotHost final : public RunHost {
public:
    SlotHost(MemberPipeline& pipeline, MemberSlot* slot) : pipeline_(pipeline), slot_(slot) {}
    void warning(WarningCode code, const char* argument) override {
        shows(Shown::Warning, static_cast<uint32_t>(code), argument);
    }
    void event(ProgressEvent event, const char* text) override { shows(Shown::Event, event, text); }
    void console_print(const char* line) override { shows(Shown::Line, 0, line); }
    // Member data goes to the console only on one thread, and the authenticity result
    // comes after the run.
    void console_data(const uint8_t*, size_t) override {}
    void progress_echo(uint64_t done, uint64_t total) override;
    void show_authentic(const char*, const char*, const char*) override {}

private:
    void shows(Shown kind, uint32_t code, const char* text);
    MemberPipeline& pipeline_;
    MemberSlot* slot_;
};

struct MemberSlot {
    MemberSlot(MemberPipeline& pipeline, const RunContext& base)
        : host(pipeline, this),
          job(RunContext{base.session, base.settings, base.front_end, host, base.destination, 1}) {
        job.sets_aside_replaced = true;
    }

    SlotHost host;
    ExtractRun job;
    MemberLog log;
    const CentralEntry* entry = nullptr;
    uint64_t data_position = 0;
    // Entries the walk kept (the rest are the worker's), and entries shown so far.
    uint32_t walk_entries = 0;
    uint32_t shown = 0;
    // The walk's part went straight to the user: nothing was before it.
    bool direct = false;
    bool has_data = false;
    // The worker makes the member's output file, whose name's key (fs_name_key) is key.
    bool writes_file = false;
    char key[kKeyCapacity];
    uint32_t key_length = 0;
    Fault result;
    // Under the pipeline's lock.
    bool done = false;
    bool progress_seen = false;
    uint64_t progress_done = 0;
    uint64_t progress_total = 0;
};

// The file that the slot's last member moved aside, once that member was shown: deleted
// by a worker, not by the walk's thread, which would then free every replaced file's
// space alone.
static void delete_spent_aside(MemberSlot& s) {
    char* name = s.job.set_aside;
    if (!name[0]) return;
    fs::fs_delete(name);
    name[0] = '\0';
}

struct MemberWorker {
    MemberPipeline* pipeline = nullptr;
    // Its own place in the archive, reading through the reader's handle.
    std::unique_ptr<ArchiveCursor> cursor;
    std::unique_ptr<uint8_t[]> input;
    std::unique_ptr<uint8_t[]> window;
    std::unique_ptr<uint8_t[]> work;
    thr::Thread thread;
};

class MemberPipeline final : public RunOrder {
public:
    explicit MemberPipeline(ExtractRun& owner);
    ~MemberPipeline() { abandon(); }

    bool start(uint32_t threads);
    Fault member(const CentralEntry& entry, bool* stop);
    Fault finish();
    void abandon();
    Fault settle() override;
    void finish_file(const char* path) override;

    // The walk's side.
    void walk_shows(Shown kind, uint32_t code, const char* text);
    // A question may be asked once every earlier member was shown; false after a fault.
    bool turn();

    static void work(void* worker);
    friend class SlotHost;

private:
    // The run's questions, each after every earlier member was shown: the overwrite
    // rules' (a run that may ask for passwords keeps to one thread, see member_threads).
    class TurnFrontEnd final : public FrontEnd {
    public:
        TurnFrontEnd(MemberPipeline& p, FrontEnd& inner) : p_(p), inner_(inner) {}
        int ask_overwrite(const char* path, const CentralEntry& entry) override {
            return p_.turn() ? inner_.ask_overwrite(path, entry) : kAnswerAbandon;
        }
        // Asked right after the overwrite question, in the same turn; passwords only on
        // one thread.
        int ask_new_name(const char* prompt, char* buffer, uint32_t capacity) override {
            return inner_.ask_new_name(prompt, buffer, capacity);
        }
        int ask_password(const char* member_name, char* buffer, uint32_t capacity) override {
            return inner_.ask_password(member_name, buffer, capacity);
        }

    private:
        MemberPipeline& p_;
        FrontEnd& inner_;
    };

    MemberSlot& slot_at(uint32_t k) { return *slots_[(first_ + k) % slot_count_]; }
    Fault acquire();
    void hand_over(MemberSlot& s, const CentralEntry& entry, bool data_follows);
    Fault show_head();
    void show(MemberSlot& s, uint32_t up_to);
    // echo: show the member's progress meanwhile (the member shown next).
    void wait_until_done(MemberSlot& s, bool echo);
    // Once a member's worker is done: the walk's output names note the file it made, so
    // that later members keep apart from it. False when memory ran out.
    bool note_made_file(const MemberSlot& s);
    Fault fail(Fault fault);
    void stop_workers();
    void remove_output(MemberSlot& s);
    void delete_spent_asides();
    void run_job(MemberWorker& w, MemberSlot& s);

    ExtractRun& owner_;
    RunHost& real_;
    SlotHost walk_host_;
    TurnFrontEnd turn_front_end_;
    ExtractRun walk_;
    thr::Lock lock_;
    thr::Semaphore queued_;    // one post per member handed over, and one per worker to stop
    thr::Semaphore finished_;  // one post per member done
    std::atomic<bool> cancelled_{false};

    MemberWorker workers_[kMostWorkers];
    uint32_t worker_count_ = 0;
    std::unique_ptr<MemberSlot> slots_[kMostSlots];
    uint32_t slot_count_ = 0;
    // The members not yet shown: slot_at(0) to slot_at(outstanding_ - 1), the walk's
    // current member last.
    uint32_t first_ = 0;
    uint32_t outstanding_ = 0;
    MemberSlot* current_ = nullptr;
    // Under the lock: members waiting for a worker, in order.
    MemberSlot* queue_[kMostSlots] = {};
    uint32_t queue_first_ = 0;
    uint32_t queue_count_ = 0;
    bool stopping_ = false;
    // A fatal fault ends the walk: nothing more is shown or started.
    bool failed_ = false;
    Fault fault_;
};

void SlotHost::shows(Shown kind, uint32_t code, const char* text) {
    if (slot_)
        slot_->log.add(kind, code, text);
    else
        pipeline_.walk_shows(kind, code, text);
}

void SlotHost::progress_echo(uint64_t done, uint64_t total) {
    if (!slot_) return;
    thr::Locked held(pipeline_.lock_);
    slot_->progress_seen = true;
    slot_->progress_done = done;
    slot_->progress_total = total;
}

MemberPipeline::MemberPipeline(ExtractRun& owner)
    : owner_(owner),
      real_(owner.context.host),
      walk_host_(*this, nullptr),
      turn_front_end_(*this, owner.context.front_end),
      walk_(RunContext{owner.context.session, owner.context.settings, turn_front_end_, walk_host_,
                       owner.context.destination, 1}) {
    std::memcpy(walk_.base_directory, owner.base_directory, sizeof walk_.base_directory);
    walk_.order = this;
    walk_.create_in_finish = true;
}

bool MemberPipeline::start(uint32_t threads) {
    ArchiveSession& session = owner_.context.session;
    if (!session.stream()) return false;
    if (threads > kMostWorkers) threads = kMostWorkers;
    uint32_t ready = 0;
    for (; ready < threads; ++ready) {
        MemberWorker& w = workers_[ready];
        w.pipeline = this;
        w.cursor.reset(new (std::nothrow) ArchiveCursor(session));
        w.input.reset(new (std::nothrow) uint8_t[kInflateInputSize]);
        w.window.reset(new (std::nothrow) uint8_t[kInflateWindowBufferSize]);
        w.work.reset(new (std::nothrow) uint8_t[kInflateWorkSize]);
        if (!w.cursor || !w.input || !w.window || !w.work) break;
        // Cleared once, as the run's own window is.
        std::memset(w.window.get(), 0, kInflateWindowBufferSize);
    }
    if (ready < 2) return false;
    slot_count_ = ready * kSlotsPerWorker;
    for (uint32_t i = 0; i < slot_count_; ++i) {
        slots_[i].reset(new (std::nothrow) MemberSlot(*this, owner_.context));
        if (!slots_[i]) return false;
    }
    for (uint32_t i = 0; i < ready; ++i) {
        if (!workers_[i].thread.start(work, &workers_[i], kWorkerStack)) break;
        worker_count_ = i + 1;
    }
    return worker_count_ != 0;
}

void MemberPipeline::work(void* argument) {
    MemberWorker& w = *static_cast<MemberWorker*>(argument);
    MemberPipeline& p = *w.pipeline;
    for (;;) {
        p.queued_.wait();
        MemberSlot* s = nullptr;
        {
            thr::Locked held(p.lock_);
            if (p.queue_count_ != 0 && !p.cancelled_.load(std::memory_order_relaxed)) {
                s = p.queue_[p.queue_first_];
                p.queue_first_ = (p.queue_first_ + 1) % p.slot_count_;
                p.queue_count_ -= 1;
            } else if (p.stopping_) {
                return;
            }
        }
        if (s) p.run_job(w, *s);
    }
}

void MemberPipeline::run_job(MemberWorker& w, MemberSlot& s) {
    ExtractRun& job = s.job;
    job.input.swap(w.input);
    job.window.swap(w.window);
    job.work.swap(w.work);
    job.data_source = w.cursor.get();
    job.cancelled = &cancelled_;
    // A slot takes a member once its last one was shown or abandoned.
    delete_spent_aside(s);
    w.cursor->set_warnings(&s.host);
    w.cursor->move_to(s.data_position);
    s.result = finish_member(job, *s.entry);
    job.input.swap(w.input);
    job.window.swap(w.window);
    job.work.swap(w.work);
    {
        thr::Locked held(lock_);
        s.done = true;
    }
    finished_.post();
}

// A free slot for the next member, showing the oldest one when none is free.
Fault MemberPipeline::acquire() {
    if (outstanding_ == slot_count_)
        if (Fault fault = show_head()) return fault;
    MemberSlot& s = slot_at(outstanding_);
    outstanding_ += 1;
    s.log.count = 0;
    s.walk_entries = 0;
    s.shown = 0;
    s.direct = outstanding_ == 1;
    s.has_data = false;
    s.writes_file = false;
    s.entry = nullptr;
    s.result = Fault();
    s.done = false;
    s.progress_seen = false;
    current_ = &s;
    return Fault();
}

Fault MemberPipeline::member(const CentralEntry& entry, bool* stop) {
    *stop = false;
    if (failed_) return fault_;
    if (Fault fault = acquire()) return fault;
    bool data_follows = false;
    Fault fault = start_member(walk_, entry, stop, &data_follows);
    if (fault || failed_) {
        if (!failed_) {
            // Every earlier member is shown before this one's fault, and may fail first.
            if (Fault earlier = settle()) fault = earlier;
        }
        if (!failed_) static_cast<void>(fail(fault));
        discard_partial_output(walk_);
        current_ = nullptr;
        return fault_;
    }
    hand_over(*current_, entry, data_follows);
    current_ = nullptr;
    return Fault();
}

void MemberPipeline::hand_over(MemberSlot& s, const CentralEntry& entry, bool data_follows) {
    s.walk_entries = s.log.count;
    if (!data_follows) {
        thr::Locked held(lock_);
        s.done = true;
        return;
    }
    ExtractRun& job = s.job;
    copy_member_state(job.member, walk_.member);
    job.keys = walk_.keys;
    job.output = std::move(walk_.output);
    job.fault = Fault();
    s.entry = &entry;
    s.data_position = owner_.context.session.cursor().position();
    s.has_data = true;
    s.writes_file = job.member.create_pending;
    if (s.writes_file) s.key_length = key_of(s.key, job.member.display_name);
    {
        thr::Locked held(lock_);
        queue_[(queue_first_ + queue_count_) % slot_count_] = &s;
        queue_count_ += 1;
    }
    queued_.post();
}

void MemberPipeline::show(MemberSlot& s, uint32_t up_to) {
    for (; s.shown < up_to; ++s.shown) show_entry(real_, s.log.entries[s.shown]);
}

void MemberPipeline::wait_until_done(MemberSlot& s, bool echo) {
    for (;;) {
        bool seen = false;
        uint64_t done = 0, total = 0;
        {
            thr::Locked held(lock_);
            if (s.done) return;
            seen = s.progress_seen;
            done = s.progress_done;
            total = s.progress_total;
        }
        if (seen && echo) real_.progress_echo(done, total);
        finished_.wait_for(kProgressMilliseconds);
    }
}

// Shows the oldest member: the walk's part, then, once its worker is done, the rest.
Fault MemberPipeline::show_head() {
    MemberSlot& s = slot_at(0);
    show(s, s.walk_entries);
    wait_until_done(s, true);
    if (!note_made_file(s)) return fail(Fault(ErrorCode::OutOfMemory));
    if (s.progress_seen) real_.progress_echo(s.progress_done, s.progress_total);
    show(s, s.log.count);
    // Shown: a file that the member replaced is now spent (delete_spent_aside).
    if (s.has_data) count_member(owner_, *s.entry, s.job.member);
    first_ = (first_ + 1) % slot_count_;
    outstanding_ -= 1;
    if (!s.result) return Fault();
    // As on one thread, the failed member's partial file goes, and nothing after it.
    discard_partial_output(s.job);
    return fail(s.result);
}

// Ends the walk with fault: the workers finish what they hold at once, and the members
// after the failed one lose their output files as remove_output says.
Fault MemberPipeline::fail(Fault fault) {
    failed_ = true;
    fault_ = fault;
    abandon();
    return fault;
}

void MemberPipeline::abandon() {
    cancelled_.store(true, std::memory_order_relaxed);
    stop_workers();
    // Latest first: a member that replaced an earlier one's file of the same name puts
    // that file back before the earlier member removes or restores its own.
    for (uint32_t k = outstanding_; k-- != 0;) remove_output(slot_at(k));
    outstanding_ = 0;
    delete_spent_asides();
    discard_partial_output(walk_);
}

// After the workers stopped, for a member after the one that ended the run: a new file
// its worker made goes, as one thread would never have made it, and an existing file it
// moved aside comes back; an existing file the worker had not yet reached stays as it
// was. An existing file the worker replaced in place (it could not be moved aside) was
// decoded to its end all the same (read_member_data), and stays when it came out whole
// and checked: its old contents are gone either way, and removing it would lose the
// file. Replaced but failed, it goes, as any partial output does.
void MemberPipeline::remove_output(MemberSlot& s) {
    if (!s.has_data) return;
    s.job.output.reset();
    const MemberState& m = s.job.member;
    if (m.made_file && (m.new_file || !m.good)) fs::fs_delete(m.display_name);
    // Only a member that its worker ran can have moved a file aside; before that, the
    // slot still holds the spent one of its last member (delete_spent_aside).
    if (s.done) put_back_set_aside(s.job);
    s.has_data = false;
}

void MemberPipeline::delete_spent_asides() {
    for (uint32_t i = 0; i < slot_count_; ++i)
        if (slots_[i]) delete_spent_aside(*slots_[i]);
}

void MemberPipeline::stop_workers() {
    if (worker_count_ == 0) return;
    {
        thr::Locked held(lock_);
        stopping_ = true;
    }
    for (uint32_t i = 0; i < worker_count_; ++i) queued_.post();
    for (uint32_t i = 0; i < worker_count_; ++i) workers_[i].thread.join();
    worker_count_ = 0;
}

Fault MemberPipeline::settle() {
    if (failed_) return fault_;
    while (outstanding_ > 1)
        if (Fault fault = show_head()) return fault;
    if (current_) {
        show(*current_, current_->log.count);
        current_->direct = true;
    }
    return Fault();
}

void MemberPipeline::finish_file(const char* path) {
    char key[kKeyCapacity];
    uint32_t length = key_of(key, path);
    for (uint32_t k = 0; k + 1 < outstanding_; ++k) {
        MemberSlot& s = slot_at(k);
        if (!s.writes_file || !paths_meet(key, length, s.key, s.key_length)) continue;
        wait_until_done(s, false);
        // Without memory, the member's showing ends the run (show_head).
        static_cast<void>(note_made_file(s));
    }
}

bool MemberPipeline::note_made_file(const MemberSlot& s) {
    if (!s.has_data || !s.writes_file || !s.job.member.made_file) return true;
    return walk_.output_names.remember(s.job.member.display_name);
}

bool MemberPipeline::turn() { return !settle(); }

void MemberPipeline::walk_shows(Shown kind, uint32_t code, const char* text) {
    if (failed_ || !current_) return;
    if (!current_->direct && current_->log.count + kWorkerEntries >= kLogEntries && settle()) return;
    if (current_->direct)
        show_now(real_, kind, code, text);
    else
        current_->log.add(kind, code, text);
}

Fault MemberPipeline::finish() {
    if (failed_) return fault_;
    while (outstanding_ != 0)
        if (Fault fault = show_head()) return fault;
    stop_workers();
    delete_spent_asides();
    owner_.good_count += walk_.good_count;
    walk_.good_count = 0;
    return Fault();
}

// Without workers in the program no pipeline is ever made, and none of it is linked.
void PipelineRelease::operator()(MemberPipeline* pipeline) const {
    if (kMemberWorkers) delete pipeline;
}

bool start_member_workers(ExtractRun& run, uint32_t threads) {
    std::unique_ptr<MemberPipeline, PipelineRelease> pipeline(new (std::nothrow) MemberPipeline(run));
    if (!pipeline || !pipeline->start(threads)) return false;
    run.pipeline = std::move(pipeline);
    return true;
}

Fault extract_member_in_turn(ExtractRun& run, const CentralEntry& entry, bool* stop) {
    return run.pipeline->member(entry, stop);
}

Fault finish_member_workers(ExtractRun& run) { return run.pipeline->finish(); }

void abandon_member_workers(ExtractRun& run) {
    if (run.pipeline) run.pipeline->abandon();
}
