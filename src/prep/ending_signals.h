// The signals that end the program (SIGTERM, SIGINT, SIGHUP) remove the temporary files it is
// writing, then end it as the signal would have; SIGPIPE and SIGXFSZ are ignored, so that a
// write that cannot be made fails and is reported.
#pragma once

#include <signal.h>

namespace quilmar::prep {

void installEndingSignals();

// At most two temporary files at a time; a path longer than the room is never registered
// (its file is then removed only by the program's own ends).
void addTemporary(const char* path);
void removeTemporary(const char* path);

// The ending signals held in the calling thread while it lives: the slots change so, that a
// handler never sees half a path, and threads started meanwhile keep them held for good, so
// that the handler runs on the thread that writes.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace quilmar::prep
