// The read streams the sound decoder is given over a file's bytes. The
// decoder does not close a stream on every failure, so the platform closes
// each one itself; the count lets tests see that none stays open.
#pragma once

namespace platform::audio {
// Read streams opened over a sound's bytes for decoding and not closed yet.
int openReadStreams();
}  // namespace platform::audio
