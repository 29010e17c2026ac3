// What the fuzz entries share. Each entry takes one input and is called both
// by its libFuzzer target (fuzz_main.cpp) and by the corpus replay test, so a
// reproducer the fuzzer once found is run by every test run from then on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The entries, one per reader of outside data.
int archive(const uint8_t* data, size_t size);       // a whole packed archive
int archiveBlock(const uint8_t* data, size_t size);  // one compressed block
int save(const uint8_t* data, size_t size);          // the save file
int stage(const uint8_t* data, size_t size);         // a stage file
int script(const uint8_t* data, size_t size);        // a story script, run
int picture(const uint8_t* data, size_t size);       // PNG / JPEG
int movie(const uint8_t* data, size_t size);         // Ogg Theora (+ Vorbis), played
int sound(const uint8_t* data, size_t size);         // WAV / MP3 / Ogg as sound and music
int font(const uint8_t* data, size_t size);          // a font file registered and drawn with
int stageName(const uint8_t* data, size_t size);     // the editor's typed file name

// Called when an entry finds a broken promise (not a crash): aborts by
// default, so the fuzzer keeps the input; the replay test reports it instead.
using FaultHandler = void (*)(const std::string& what);
void setFaultHandler(FaultHandler handler);
void fault(const std::string& what);
inline void check(bool ok, const char* what) {
  if (!ok) fault(what);
}

// A private folder the entries work in (under /dev/shm when it can), entered
// once: game paths are relative to it. Removed when the process exits.
const std::string& workFolder();

// Writes the bytes to a native path (relative to the work folder).
bool writeFile(const std::string& nativePath, const uint8_t* data, size_t size);

// SDL with no window or sound card.
void headless();

// True when this build's narrow literals are Shift-JIS (the game build); the
// fuzz build (clang) has UTF-8 ones.
constexpr bool kSjisLiterals = sizeof("ア") == 3;
// UTF-8 text in the charset of this build's literals.
std::string inLiteralCharset(const std::string& utf8);

}  // namespace fuzz
