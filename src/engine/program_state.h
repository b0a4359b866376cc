#pragma once
// The program-wide single instances that start-up creates and teardown releases.
class ArchiveSession;
class FrontEnd;

ArchiveSession* archive_session();
void set_archive_session(ArchiveSession* session);
FrontEnd* front_end();
void set_front_end(FrontEnd* front_end);
