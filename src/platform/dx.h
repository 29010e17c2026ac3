// The game-kit layer: every window, drawing, text, sound, movie, input,
// timer and file operation the game uses, behind the dx names.
//
// Contract shared by every operation:
//  - Handles are ints, typed (picture, sound, font, file, movie, text field),
//    never 0 for a live object and never reused within a run. A failed load
//    gives -1, a failed open 0; any operation on -1, 0, a stale or a
//    wrong-typed handle does nothing.
//  - Every text and path is Shift-JIS (CP932) bytes, '/' or '\' separated.
//  - Blend mode, draw brightness and the default font settings are global
//    state that persists across frames and scenes.
//  - File, colour, memory and log operations work before dxStart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- constants

// Blend modes (dxSetBlendMode).
enum { BLEND_NONE = 0, BLEND_ALPHA = 1, BLEND_ADD = 2 };

// Font types.
enum { FONT_NORMAL = 0, FONT_EDGE = 1, FONT_ANTIALIAS = 2, FONT_ANTIALIAS_EDGE = 3 };

// Play types for sounds, music and movies. The footstep passes a literal 1,
// which therefore means "in the background".
enum { PLAY_NORMAL = 0, PLAY_BACKGROUND = 1, PLAY_LOOP = 3 };

// Draw targets.
enum { SCREEN_FRONT = -4, SCREEN_BACK = -2 };

// Picture filters (dxApplyImageFilter).
enum { FILTER_HSB = 4 };
enum { HUE_ROTATE = 0, HUE_ABSOLUTE = 1 };

// Joypads.
enum { PAD_ID_1 = 1 };
enum {
  PAD_DOWN = 0x001,
  PAD_LEFT = 0x002,
  PAD_RIGHT = 0x004,
  PAD_UP = 0x008,
  PAD_BUTTON_1 = 0x010,
  PAD_BUTTON_2 = 0x020,
  PAD_BUTTON_3 = 0x040,
  PAD_BUTTON_4 = 0x080,
  PAD_BUTTON_5 = 0x100,
  PAD_BUTTON_6 = 0x200,
  PAD_BUTTON_7 = 0x400,
  PAD_BUTTON_8 = 0x800,
};

// Mouse buttons (dxGetMouseButtons).
enum { MOUSE_LEFT = 0x1, MOUSE_RIGHT = 0x2, MOUSE_MIDDLE = 0x4 };

// Text-field states (dxGetTextInputState). Anything else: cancelled or no field.
enum { TEXT_INPUT_NONE = -1, TEXT_INPUT_EDITING = 0, TEXT_INPUT_CONFIRMED = 1, TEXT_INPUT_CANCELLED = 2 };

// DirectInput key codes, the indices of the 256-byte keyboard snapshot.
enum {
  DIK_ESCAPE = 1,
  DIK_1 = 2,
  DIK_2 = 3,
  DIK_3 = 4,
  DIK_4 = 5,
  DIK_5 = 6,
  DIK_6 = 7,
  DIK_7 = 8,
  DIK_8 = 9,
  DIK_9 = 10,
  DIK_0 = 11,
  DIK_MINUS = 12,
  DIK_EQUALS = 13,
  DIK_BACK = 14,
  DIK_TAB = 15,
  DIK_Q = 16,
  DIK_W = 17,
  DIK_E = 18,
  DIK_R = 19,
  DIK_T = 20,
  DIK_Y = 21,
  DIK_U = 22,
  DIK_I = 23,
  DIK_O = 24,
  DIK_P = 25,
  DIK_LBRACKET = 26,
  DIK_RBRACKET = 27,
  DIK_RETURN = 28,
  DIK_LCONTROL = 29,
  DIK_A = 30,
  DIK_S = 31,
  DIK_D = 32,
  DIK_F = 33,
  DIK_G = 34,
  DIK_H = 35,
  DIK_J = 36,
  DIK_K = 37,
  DIK_L = 38,
  DIK_SEMICOLON = 39,
  DIK_APOSTROPHE = 40,
  DIK_GRAVE = 41,
  DIK_LSHIFT = 42,
  DIK_BACKSLASH = 43,
  DIK_Z = 44,
  DIK_X = 45,
  DIK_C = 46,
  DIK_V = 47,
  DIK_B = 48,
  DIK_N = 49,
  DIK_M = 50,
  DIK_COMMA = 51,
  DIK_PERIOD = 52,
  DIK_SLASH = 53,
  DIK_RSHIFT = 54,
  DIK_MULTIPLY = 55,
  DIK_LMENU = 56,
  DIK_SPACE = 57,
  DIK_CAPITAL = 58,
  DIK_F1 = 59,
  DIK_F2 = 60,
  DIK_F3 = 61,
  DIK_F4 = 62,
  DIK_F5 = 63,
  DIK_F6 = 64,
  DIK_F7 = 65,
  DIK_F8 = 66,
  DIK_F9 = 67,
  DIK_F10 = 68,
  DIK_NUMPADENTER = 156,
  DIK_RCONTROL = 157,
  DIK_RMENU = 184,
  DIK_HOME = 199,
  DIK_UP = 200,
  DIK_PRIOR = 201,
  DIK_LEFT = 203,
  DIK_RIGHT = 205,
  DIK_END = 207,
  DIK_DOWN = 208,
  DIK_NEXT = 209,
  DIK_INSERT = 210,
  DIK_DELETE = 211,
};

// ------------------------------------------------- window, screen, lifecycle

int dxSetWindowMode(int windowed);  // 1 windowed 800 x 600, 0 full screen (letterboxed)
int dxIsWindowed();
int dxSetScreenMode(int width, int height, int bitDepth, int refreshRate);
int dxSetWindowCaption(const char* caption);
int dxSetWindowIcon(int iconId);
int dxSetWindowStyle(int style);
int dxSetRunWhileInactive(int flag);
int dxSetModeChangeResetsGraphics(int flag);
int dxSetDrawArea(int x1, int y1, int x2, int y2);
int dxSetDrawTarget(int target);
int dxStart();            // 0 on success, -1 on failure (then dxProcessMessages reports it)
int dxProcessMessages();  // non-zero: stop (window closed or platform error)
int dxClearScreen();      // non-zero: stop
int dxFlipScreen();
int dxIsWindowActive();
int dxGetScreenSize(int* width, int* height);
int dxEnd();

// ----------------------------------------------- drawing state and primitives

int dxSetBlendMode(int mode, int param);  // param clamped to 0..255
int dxGetDrawBlendMode(int* mode, int* param);
int dxSetDrawBrightness(int r, int g, int b);
int dxSetTextureFilter(int mode);     // 1 bilinear, 0 nearest
int dxGetColor(int r, int g, int b);  // packed 0x00RRGGBB
int dxDrawImage(int x, int y, int handle, int trans);
int dxDrawImageMirrored(int x, int y, int handle, int trans);
int dxDrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans);
int dxDrawImagePart(int x, int y, int srcX, int srcY, int width, int height, int handle, int trans,
                    int mirror = 0);
int dxDrawImageRotated(int x, int y, int pivotX, int pivotY, double scale, double angle, int handle,
                       int trans, int mirror);
// Corners top-left, top-right, bottom-right, bottom-left.
int dxDrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int handle, int trans);
// Per-pixel opacity max(0, min(255, v + 256 - 2 * border)) / 255, v the rule
// picture's value at that pixel; borderRange is 255 in every call.
int dxDrawImageRuleWipe(int x, int y, int handle, int trans, int ruleHandle, int border, int borderRange);
int dxDrawBox(int x1, int y1, int x2, int y2, int colour, int fill);

// ------------------------------------------------------------------ pictures

int dxLoadImage(const char* path, int flag = 0);  // also opens an .ogv movie
// Cuts the sheet row by row into count handles; on failure every entry is -1.
int dxLoadImageSheet(const char* path, int count, int perRow, int rows, int pieceWidth, int pieceHeight,
                     int* handles, int flag = 0);
// Loads a picture kept in memory for per-pixel use (the rule picture of a wipe).
int dxLoadImageWithOption(const char* path, int option = 0);
int dxGetImageSize(int handle, int* width, int* height);  // 0 x 0 for a bad handle
int dxApplyImageFilter(int handle, int filter, int hueMode, int hue, int saturation, int brightness);
int dxDeleteImage(int handle, int flag = 0);
int dxDeleteImageSheet(int firstHandle);
int dxDeleteAllImages(int flag = 0);  // the movie included

// ------------------------------------------------------------- fonts and text

int dxSetDefaultFontType(int type);
int dxSetDefaultFontSize(int size);
int dxSetDefaultFontFace(const char* face, int charset = -1);  // null or "" = the default face
int dxCreateFont(const char* face, int size, int thickness, int type, int charset = -1, int edgeSize = -1,
                 int italic = 0, int handle = -1);
int dxDeleteHandle(int handle);  // closes a file or deletes a font
int dxResetFonts();
int dxDrawText(int x, int y, const char* text, int colour, int edgeColour = 0);
int dxDrawFormattedText(int x, int y, int colour, const char* format, ...);
int dxDrawTextWithFont(int x, int y, const char* text, int colour, int font, int edgeColour = 0,
                       int vertical = 0);
int dxDrawFormattedTextWithFont(int x, int y, int colour, int font, const char* format, ...);
int dxGetTextWidth(const char* text, int byteLength, int vertical = 0);
// Registers a font file for the process (loose file, never from an archive).
// 1 on success, 0 on failure.
int dxAddFontFile(const char* path);
int dxRemoveFontFile(const char* path);

// ------------------------------------------------------------ sound and music

int dxLoadSound(const char* path, int buffers = 3, int unused = -1);
int dxPlaySound(int handle, int playType, int restart = 1);
int dxStopSound(int handle);
int dxIsSoundPlaying(int handle);
int dxSetSoundVolume(int volume, int handle);  // 0..255, 1000*log10(v/255) cB
int dxSetSoundFrequency(int hz, int handle);
int dxDeleteSound(int handle);
int dxDeleteAllSounds(int flag = 0);
int dxPlaySoundFile(const char* path, int playType);
int dxPlayMusic(const char* path, int playType);
int dxStopMusic();
int dxIsMusicPlaying();
int dxSetMusicVolume(int volume);

// --------------------------------------------------------------------- movie

int dxPlayMovie(int handle, int playType, int flag = 0);
int dxGetMovieState(int handle);  // 0 stopped (ended or failed), 1 playing

// --------------------------------------------------------------------- input

int dxGetKeyboardState(unsigned char* keys256);
int dxGetJoypadState(int padId);
int dxGetMousePosition(int* x, int* y);  // in 800 x 600 game coordinates
int dxGetMouseButtons();
int dxSetImeEnabled(int flag);
int dxCreateTextInput(int maxLength, int cancelValid, int singleByteOnly, int numberOnly, int flag);
int dxActivateTextInput(int handle);
int dxSetTextInputText(int handle, const char* text);
int dxGetTextInputState(int handle);
int dxGetTextInputText(int handle, char* buffer, int bufferSize);
int dxDeleteTextInput(int handle);
int dxDrawTextInput(int x, int y, int handle);

// -------------------------------------------------------------------- timers

int dxGetMilliseconds();
int dxWaitMilliseconds(int ms);
// The same clock in microseconds: a frame's length measured finer than the
// millisecond counter can tell it.
long long dxGetMicroseconds();
// Microseconds the last dxWaitMilliseconds spent idle (sleeping or spinning to
// its deadline), without the drawing it runs while it waits. Taken once: a
// second call before the next wait returns 0.
long long dxTakeWaitIdleMicroseconds();

// ------------------------------------------------ routed files (path-based)

int dxOpenFile(const char* path, int flag = 0);  // 0 when it cannot be opened
long long dxGetFileSize(const char* path);       // -1 when it cannot be opened
long long dxReadFile(void* buffer, long long size, int handle);
int dxSetArchiveExtension(const char* extension);
int dxSetArchiveKey(const char* key);
// Reads a whole routed file; false when it cannot be opened.
bool dxReadWholeFile(const char* path, std::vector<unsigned char>& out);

// ------------------------------------------------- plain files (unrouted)

// Plain handles are never 0; 0 means failure. Paths are Shift-JIS game paths.
int dxOpenPlainFile(const char* path, int cacheFlag, int readOnly, int asyncFlag);
size_t dxReadPlainFile(void* buffer, size_t size, int handle);
int dxSeekPlainFile(int handle, long long offset, int origin);
long long dxTellPlainFile(int handle);
int dxPlainFileEof(int handle);   // -1 at the end, 0 otherwise
int dxPlainFileIdle(int handle);  // 1 when no read is pending
int dxClosePlainFile(int handle);

// The on-disk (UTF-8, '/'-separated) name of a Shift-JIS game path. The one
// place where game paths become file-system names.
std::string dxNativePath(const char* path);
// Writes a file atomically: the bytes go beside it, are flushed, and then
// renamed over it. False (nothing changed) when it cannot be written.
bool dxWriteFileAtomic(const char* path, const void* data, size_t size);
// The plain files of a folder, sorted by name (byte order), hidden ('.')
// names left out, as Shift-JIS names. False when the folder cannot be read.
bool dxListFolder(const char* folder, std::vector<std::string>& names);

// ---------------------------------------------------------- async loading

int dxSetAsyncLoad(int flag);
int dxGetAsyncLoadCount();
// Waits until a picture loading on the loading threads is ready to draw
// (at once for one already loaded). -1 for an unknown handle.
int dxWaitHandleAsyncLoad(int handle);

// ------------------------------------------------- memory, lock, log, debug

void* dxAlloc(size_t size, const char* file = nullptr, int line = -1);
void* dxAllocZeroed(size_t size, const char* file = nullptr, int line = -1);
void dxFree(void* block);
void dxLock();
void dxUnlock();
int dxLogText(const char* text);
int dxLogFormat(const char* format, ...);
int dxSetLogFileEnabled(int flag);
int dxScreenPrintf(const char* format, ...);
int dxClearScreenLog();
// A message box when a display exists; always also a line on stderr.
void dxMessageBox(const char* text, const char* caption);
// Debugger output: goes to stderr.
void dxDebugString(const char* text);

// Shift-JIS <-> UTF-8 (for stderr messages and the file system).
std::string dxSjisToUtf8(const std::string& sjis);
std::string dxUtf8ToSjis(const std::string& utf8);
