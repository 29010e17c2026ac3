// Seams between the parts of the platform layer (not for game code).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// --- implemented by the core (window, drawing, input, files, trace) ---------

// Records a sound call in the test trace when tracing is on.
void traceSound(const char* op, int handle, int arg, const char* path);
// True between dxStart and dxEnd.
bool started();
// Milliseconds of the (possibly virtual) clock.
int nowMs();
long long nowUs();
// True while a test has replaced the clock.
bool virtualClockOn();

// Handles: the type sits in bits 24..30, a run-wide serial below it, so a
// handle is positive, never 0 and never reused within a run.
enum HandleType {
  HANDLE_PICTURE = 1,
  HANDLE_SOUND = 2,
  HANDLE_FONT = 3,
  HANDLE_FILE = 4,
  HANDLE_TEXT_INPUT = 5,
  HANDLE_PLAIN_FILE = 6,
};
// A fresh handle of that type (thread-safe).
int newHandle(int type);
// The type of a handle, 0 for -1, 0 and anything not made by newHandle.
int handleType(int handle);

// Async loading: true while dxSetAsyncLoad(1) is in force. queueAsync runs
// workerPart on a loading thread and then mainPart on the main thread (from
// dxProcessMessages, dxClearScreen or dxGetAsyncLoadCount); the load counts
// in dxGetAsyncLoadCount until mainPart has run. dxEnd finishes every queued
// load before anything is released.
bool asyncLoadEnabled();
void queueAsync(std::function<void()> workerPart, std::function<void()> mainPart);

// Remembers the path a picture or sound handle was loaded from, for
// dxtest::handlePath (thread-safe).
void rememberHandlePath(int handle, const char* path);
// Forgets the path of a deleted handle, or of every handle of a type.
void forgetHandlePath(int handle);
void forgetHandlePaths(int type);

// Prints one line (UTF-8, no newline) on stderr unless the very same line was
// printed before in this process: a missing file the game asks for every
// frame or every start says so once. Thread-safe. Returns true if printed.
bool warnOnce(const std::string& line);

// The movie id behind a picture handle opened from an .ogv file, 0 otherwise.
int movieIdOfImage(int imageHandle);

// --- implemented by audio.cpp (sound, music, the movie's sound) -------------

// Opens the audio device (dxStart) and closes it, deleting every sound (dxEnd).
void audioStart();
void audioStop();
// Queues PCM (16-bit, interleaved stereo at the device rate) for the movie's
// sound; returns the number of sample frames still queued.
int audioQueueMovie(const int16_t* stereo, int frames);
void audioClearMovie();
int audioDeviceRate();

// --- implemented by movie.cpp ------------------------------------------------

namespace movie {
// Opens an Ogg Theora movie through the routed file operations. Returns a
// movie id > 0, or 0 when it cannot be opened or holds no Theora stream.
int open(const char* gamePath);
// Starts playback (decoding on the movie thread, sound through audio).
void play(int id);
// 1 while playing, 0 once ended, stopped or failed.
int state(int id);
// The frame due now as 0xAARRGGBB pixels. False when there is no frame yet or
// it has not changed since the last call (then the previous frame stands).
bool frame(int id, int& width, int& height, std::vector<uint32_t>& rgba);
// Size of the movie's pictures (0 x 0 before the first frame is known).
void size(int id, int& width, int& height);
void close(int id);
void closeAll();
}  // namespace movie

}  // namespace platform
