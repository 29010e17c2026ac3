// The twelve path-based file operations of the platform. Every routed open
// (pictures, sounds, music, movie, scripts, stage files, the save file) goes
// through the table; it starts with the plain-file operations and the
// archive router installs its own at start-up (installFileRouter).
#pragma once

#include <cstddef>

struct StreamFunctionTable {
  int (*open)(const char* path, int cacheFlag, int unused, int asyncFlag);  // 0 on failure
  int (*close)(int handle);
  long long (*tell)(int handle);
  int (*seek)(int handle, long long offset, int origin);
  long long (*read)(void* buffer, size_t elemSize, size_t count, int handle);
  int (*eof)(int handle);
  int (*idleCheck)(int handle);
  int (*setCurrentDirectory)(const char* path);
  int (*getCurrentDirectory)(char* buffer);  // at most 256 bytes
  int (*findFirst)(const char* pattern, void* info);
  int (*findNext)(int handle, void* info);
  int (*findClose)(int handle);
};

// The table in force. Never null.
StreamFunctionTable* dxStreamFunctions();
// Replaces the table (null restores the plain-file table).
void dxSetStreamFunctions(const StreamFunctionTable* table);
// The plain-file table (loose files only).
const StreamFunctionTable* dxPlainStreamFunctions();

// What findFirst / findNext of the plain table write into their info
// argument. findFirst returns a find handle (> 0) or -1, findNext 0 while it
// found another entry and -1 at the end. Names are Shift-JIS.
struct StreamFindInfo {
  char name[260];
  int isFolder;
  int isHidden;  // names beginning with '.'
  long long size;
};

// The archive settings as the game gave them: the extension as set ("" when
// cleared) and the key (null when none). The archive router reads them.
const char* dxArchiveExtensionSetting();
const char* dxArchiveKeySetting();
