// The signals that end the program (SIGTERM, SIGINT, SIGHUP) remove the temporary files it is
// writing, then end it as the signal would have; SIGPIPE and SIGXFSZ are ignored, so that a
// write that cannot be made fails and is reported.
#pragma once

namespace quilmar::prep {

void installEndingSignals();

// At most two temporary files at a time; a path longer than the room is never registered
// (its file is then removed only by the program's own ends).
void addTemporary(const char* path);
void removeTemporary(const char* path);

}  // namespace quilmar::prep
