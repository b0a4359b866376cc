#pragma once
// The questions the engine asks the user: the extraction run's (overwrite, new name,
// password) and, through the engine's reader host, the disks of a spanned set. The
// base class answers every one with a neutral value, so the engine runs without a user
// interface; a front end overrides the questions it can ask. Slot order is fixed.
#include <cstdint>

class CentralEntry;

// Answers that recur: go on, and abandon.
constexpr int kAnswerGoOn = 13;
constexpr int kAnswerAbandon = 27;

// ask_password results.
constexpr int kPasswordTry = 0;
constexpr int kPasswordSkip = 1;
constexpr int kPasswordSkipAll = 2;

class FrontEnd {
public:
    virtual int reserved0() { return 0; }
    // Answers "Y", "N", "A" (always), "V" (never), "R" (rename), 27 or anything else
    // (overwrite); see the output writer.
    virtual int ask_overwrite(const char* path, const CentralEntry& entry);
    virtual int reserved2(intptr_t) { return 0; }
    // Non-zero once a name was placed in buffer.
    virtual int ask_new_name(const char* prompt, char* buffer, uint32_t capacity);
    virtual int reserved4(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
    virtual int ask_last_disk() { return 0; }
    // number counts from 1. The neutral answer goes on, except when the same disk is
    // asked for twice in a row: the disk in the drive was not the one asked for, and
    // without a user nothing will change it (27).
    virtual int ask_disk(int number);
    virtual void ask_password_plain(char* buffer, uint32_t capacity);
    virtual int reserved8(intptr_t, intptr_t) { return 0; }
    virtual int ask_yes_no(const char* question);
    virtual int reserved10(intptr_t) { return 0; }
    virtual int ask_password(const char* member_name, char* buffer, uint32_t capacity);
    virtual ~FrontEnd() = default;

private:
    int disk_asked_ = 0;  // the disk the neutral ask_disk was last asked for
};
