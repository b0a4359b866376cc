#pragma once
// The program-wide single instances that start-up creates and teardown releases.
class ArchiveSession;
class FrontEnd;

ArchiveSession* archive_session();
void set_archive_session(ArchiveSession* session);
FrontEnd* front_end();
// The front end to ask: the program's, or the base one with its neutral answers when
// none was made.
FrontEnd& asked_front_end();
void set_front_end(FrontEnd* front_end);
