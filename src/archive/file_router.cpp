/*
 * Routes the platform's path-based file operations. routedOpen turns a game path into a full
 * Shift-JIS path with makeFullPath, looks for an archive named after one of its folders, and opens
 * the file inside that archive or else the loose file. Open files sit in a fixed table of atomic
 * pointers indexed by the low bits of the returned handle. Archives sit in a reference-counted
 * slot table shared by all files inside them. Open and close run under the platform lock, while
 * tell, seek, read, eof and the idle check take no lock.
 */
#include "archive/file_router.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <unordered_map>

#include "archive/archive.h"
#include "platform/dx.h"

namespace archive {

namespace {

// Handles carry this tag in their top four bits and the file slot in the low 28, so slot 5 becomes
// 0xF0000005; routedFile rejects any handle without the tag.
constexpr unsigned kHandleTag = 0xF0000000u;
constexpr unsigned kHandleMask = 0x0FFFFFFFu;
// A longer or empty extension setting falls back to kDefaultExtension.
constexpr size_t kMaxExtension = 63;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// ----------------------------------------------------------- archive table

struct ArchiveSlot {
  // Counts the open files inside this archive. An archive at zero stays open and indexed until
  // closeIdleLocked evicts it.
  int refCount = 0;
  std::unique_ptr<ResourceArchive> archive;
  std::string path;  // empty: free
};

// kind picks whether plainHandle or stream serves each call. archiveSlot holds the reference taken
// at open, which close gives back.
struct RoutedFile {
  int kind = 0;  // 0 loose, 1 inside an archive
  int plainHandle = 0;
  int archiveSlot = -1;
  ArchiveStream stream;
};

struct RouterState {
  ArchiveSlot archives[kMaxOpenArchives];
  std::unordered_map<std::string, int> archiveIndex;  // path -> slot
  int archivesUsed = 0;

  // Atomic so the unlocked operations can read a slot while open and close publish or retire it
  // under the lock; a null slot is free.
  std::atomic<RoutedFile*> files[kMaxRoutedFiles] = {};
  int filesOpen = 0;
  // Open starts its scan here and moves it past the slot it took; close lowers it to the freed
  // slot.
  int lowestFree = 0;  // no free slot lies below it
  int fileLimit = kMaxRoutedFiles;

  // The archive found last: "<prefix>.<ext>", the prefix length, its slot.
  std::string cachePath;
  // Zero means nothing is cached. Otherwise the first cachePrefix bytes of cachePath are the
  // folder: "/game/Resource.DXA" has prefix 14.
  size_t cachePrefix = 0;
  int cacheSlot = -1;

  // The current folder, converted once per change.
  std::string cwdNative;
  std::string cwdSjis;
};

// Never destroyed: files and archives may still be open at exit, and closing
// them then would call into a platform that is already torn down.
RouterState& state() {
  static RouterState* s = new RouterState;
  return *s;
}

std::atomic<void (*)(const char*)> g_logHook{nullptr};

// Goes to the hook set by testing::setLogHook when there is one, else to the platform log.
void logLine(const char* text) {
  if (auto hook = g_logHook.load()) {
    hook(text);
  } else {
    dxLogText(text);
  }
}

class LockGuard {
 public:
  LockGuard() { dxLock(); }
  ~LockGuard() { dxUnlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
};

std::string extensionSetting() {
  const char* e = dxArchiveExtensionSetting();
  if (!e || !*e || std::strlen(e) > kMaxExtension) return kDefaultExtension;
  return e;
}

// Also drops the cache when it names this slot, so the cache never points at a freed slot.
void closeSlot(RouterState& s, int slot) {
  ArchiveSlot& a = s.archives[slot];
  s.archiveIndex.erase(a.path);
  a.archive.reset();
  a.path.clear();
  a.refCount = 0;
  --s.archivesUsed;
  if (s.cacheSlot == slot) {
    s.cachePrefix = 0;
    s.cacheSlot = -1;
    s.cachePath.clear();
  }
}

// Closes every slot that has a path and no open file; archives with open files stay.
void closeIdleLocked(RouterState& s) {
  for (int i = 0; i < kMaxOpenArchives && s.archivesUsed > 0; ++i) {
    if (!s.archives[i].path.empty() && s.archives[i].refCount <= 0) closeSlot(s, i);
  }
}

// The slot of the archive at path with one more reference, or -1.
int acquireArchive(RouterState& s, const std::string& path, int hint) {
  // The hint counts only while the slot still holds the same path; a stale cache slot falls
  // through to the index.
  if (hint >= 0 && hint < kMaxOpenArchives && s.archives[hint].path == path) {
    ++s.archives[hint].refCount;
    return hint;
  }
  auto it = s.archiveIndex.find(path);
  if (it != s.archiveIndex.end()) {
    ++s.archives[it->second].refCount;
    return it->second;
  }
  // A full table first evicts idle archives. It fails only when every archive is in use.
  if (s.archivesUsed >= kMaxOpenArchives) closeIdleLocked(s);
  if (s.archivesUsed >= kMaxOpenArchives) return -1;
  int slot = 0;
  while (!s.archives[slot].path.empty()) ++slot;

  // Copy the key: the setting may change under us.
  const char* keySetting = dxArchiveKeySetting();
  const std::string key = keySetting ? keySetting : "";
  auto archive = std::make_unique<ResourceArchive>();
  // Null is passed when no key is set. A failed open leaves the slot free and takes no reference.
  if (!archive->open(path.c_str(), keySetting ? key.c_str() : nullptr)) return -1;
  ArchiveSlot& a = s.archives[slot];
  a.archive = std::move(archive);
  a.path = path;
  a.refCount = 1;
  s.archiveIndex[path] = slot;
  ++s.archivesUsed;
  return slot;
}

void releaseArchive(RouterState& s, int slot) {
  // Stops at zero; slot -1 (a loose file) is ignored.
  if (slot >= 0 && s.archives[slot].refCount > 0) --s.archives[slot].refCount;
}

enum { kNoArchive = -1, kRefused = -2 };

// The archive slot covering path (one reference taken) and the path inside
// it; kNoArchive, or kRefused for a path too long for the fixed buffers.
int resolveArchivePath(RouterState& s, const char* path, std::string& inner) {
  std::string full;
  if (!makeFullPath(path, full)) return kRefused;
  // Cache hit when the path goes on past the cached folder with '/' and more:
  // "/game/Resource/a.png" with prefix 14 gives inner "a.png".
  if (s.cachePrefix && full.size() > s.cachePrefix + 1 && full[s.cachePrefix] == '/' &&
      full.compare(0, s.cachePrefix, s.cachePath, 0, s.cachePrefix) == 0) {
    const int slot = acquireArchive(s, s.cachePath, s.cacheSlot);
    // If the cached archive cannot be acquired, the path is treated as loose and no other folder
    // is tried.
    if (slot < 0) return kNoArchive;
    inner = full.substr(s.cachePrefix + 1);
    return slot;
  }
  const std::string ext = extensionSetting();
  // Nearest the root first; the file name itself is never a candidate.
  for (size_t i = 1; i < full.size(); ++i) {
    // Each i ends a folder name. For "/a/b/c.png" the candidates are "/a.DXA", then "/a/b.DXA".
    if (full[i] != '/' || full[i - 1] == '/') continue;
    // The candidate is i + 1 + ext.size() bytes long; once that is over the limit, every deeper
    // candidate is too.
    if (i + 1 + ext.size() > kMaxFullPath) break;
    std::string candidate = full.substr(0, i) + "." + ext;
    const int slot = acquireArchive(s, candidate, -1);
    if (slot < 0) continue;
    s.cachePath = std::move(candidate);
    s.cachePrefix = i;
    s.cacheSlot = slot;
    inner = full.substr(i + 1);
    return slot;
  }
  return kNoArchive;
}

// ----------------------------------------------------------- routed files

RoutedFile* routedFile(int handle) {
  const auto h = static_cast<unsigned>(handle);
  // Gives null for untagged handles, out-of-range slots and free slots. The acquire load pairs
  // with routedOpen's release store.
  if ((h & ~kHandleMask) != kHandleTag) return nullptr;
  const unsigned slot = h & kHandleMask;
  if (slot >= static_cast<unsigned>(kMaxRoutedFiles)) return nullptr;
  return state().files[slot].load(std::memory_order_acquire);
}

int routedOpen(const char* path, int cacheFlag, int, int asyncFlag) {
  if (!path) return 0;
  LockGuard lock;
  RouterState& s = state();
  if (s.filesOpen >= s.fileLimit) {
    logLine("同時に開けるファイルの数が限界を超えました\n");
    return 0;
  }
  int slot = s.lowestFree;
  while (slot < s.fileLimit && s.files[slot].load(std::memory_order_relaxed)) ++slot;
  if (slot >= s.fileLimit) {
    logLine("同時に開けるファイルの数が限界を超えました\n");
    return 0;
  }
  // On allocation failure it logs and fails instead of throwing. The unique_ptr frees the file on
  // each early return below.
  std::unique_ptr<RoutedFile> file(new (std::nothrow) RoutedFile);
  if (!file) {
    logLine("ファイルの情報を格納するメモリの確保に失敗しました\n");
    return 0;
  }

  std::string inner;
  const int archiveSlot = resolveArchivePath(s, path, inner);
  if (archiveSlot == kRefused) {
    // Said once per path: the game retries the same paths every frame.
    static std::set<std::string> said;  // under the lock
    const std::string native = dxNativePath(path);
    if (said.insert(native).second) std::fprintf(stderr, "archive: path too long: %s\n", native.c_str());
    return 0;
  }
  if (archiveSlot >= 0) {
    file->kind = 1;
    file->archiveSlot = archiveSlot;
    // A file missing from its archive fails: the loose file is not tried.
    if (!file->stream.open(*s.archives[archiveSlot].archive, inner.c_str())) {
      // Returns the reference resolveArchivePath took, so the archive can become idle.
      releaseArchive(s, archiveSlot);
      return 0;
    }
  } else {
    file->kind = 0;
    file->plainHandle = dxOpenPlainFile(path, cacheFlag, 1, asyncFlag);
    // A handle of zero or below means failure.
    if (file->plainHandle <= 0) return 0;
  }
  // Published only after the file is fully built.
  s.files[slot].store(file.release(), std::memory_order_release);
  ++s.filesOpen;
  // The slot was the first free one at or above the old hint, so none lies below slot + 1.
  s.lowestFree = slot + 1;
  return static_cast<int>(kHandleTag | static_cast<unsigned>(slot));
}

int routedClose(int handle) {
  LockGuard lock;
  RouterState& s = state();
  // An invalid or already closed handle returns -1 and changes nothing.
  if (!routedFile(handle)) return -1;
  const int slot = static_cast<int>(static_cast<unsigned>(handle) & kHandleMask);
  // After this exchange, routedFile gives null for the handle; the unique_ptr frees the file on
  // return.
  std::unique_ptr<RoutedFile> file(s.files[slot].exchange(nullptr, std::memory_order_acq_rel));
  if (file->kind == 0) {
    dxClosePlainFile(file->plainHandle);
  } else {
    releaseArchive(s, file->archiveSlot);
    file->stream.close();
  }
  --s.filesOpen;
  if (slot < s.lowestFree) s.lowestFree = slot;
  return 0;
}

long long routedTell(int handle) {
  // The per-file operations take no lock and need the handle to stay open during the call.
  RoutedFile* f = routedFile(handle);
  if (!f) return -1;
  return f->kind == 1 ? f->stream.tell() : dxTellPlainFile(f->plainHandle);
}

int routedSeek(int handle, long long offset, int origin) {
  RoutedFile* f = routedFile(handle);
  if (!f) return -1;
  return f->kind == 1 ? f->stream.seek(offset, origin) : dxSeekPlainFile(f->plainHandle, offset, origin);
}

long long routedRead(void* buffer, size_t elemSize, size_t count, int handle) {
  RoutedFile* f = routedFile(handle);
  if (!f) return -1;
  // A null buffer, zero size or count, or a product that would overflow size_t reads nothing.
  if (!buffer || elemSize == 0 || count == 0 || count > SIZE_MAX / elemSize) return 0;
  const size_t bytes = f->kind == 1 ? f->stream.read(buffer, elemSize * count)
                                    : dxReadPlainFile(buffer, elemSize * count, f->plainHandle);
  // Returns whole elements only: elemSize 4 and 10 bytes read give 2.
  return static_cast<long long>(bytes / elemSize);
}

int routedEof(int handle) {
  RoutedFile* f = routedFile(handle);
  if (!f) return -1;
  return f->kind == 1 ? f->stream.eof() : dxPlainFileEof(f->plainHandle);
}

int routedIdleCheck(int handle) {
  RoutedFile* f = routedFile(handle);
  if (!f) return -1;
  return f->kind == 1 ? f->stream.idle() : dxPlainFileIdle(f->plainHandle);
}

// Folder operations and listings go to the operating system: listings
// inside archives are never asked for.
int routedSetCurrentDirectory(const char* path) {
  return dxPlainStreamFunctions()->setCurrentDirectory(path);
}
int routedGetCurrentDirectory(char* buffer) { return dxPlainStreamFunctions()->getCurrentDirectory(buffer); }
int routedFindFirst(const char* pattern, void* info) {
  return dxPlainStreamFunctions()->findFirst(pattern, info);
}
int routedFindNext(int handle, void* info) { return dxPlainStreamFunctions()->findNext(handle, info); }
int routedFindClose(int handle) { return dxPlainStreamFunctions()->findClose(handle); }

// Filled by position, so the order must match StreamFunctionTable's fields.
const StreamFunctionTable kRouterTable = {
    routedOpen,
    routedClose,
    routedTell,
    routedSeek,
    routedRead,
    routedEof,
    routedIdleCheck,
    routedSetCurrentDirectory,
    routedGetCurrentDirectory,
    routedFindFirst,
    routedFindNext,
    routedFindClose,
};

}  // namespace

const StreamFunctionTable& fileRouterTable() { return kRouterTable; }

bool makeFullPath(const char* path, std::string& full) {
  full.clear();
  if (!path) return false;
  const char* p = path;
  // A path that starts with a separator is absolute. A relative path gets the current folder, in
  // Shift-JIS, in front.
  if (!isSeparator(*p)) {
    // Callers hold the lock (or are alone): the cached folder is shared.
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return false;
    RouterState& s = state();
    if (s.cwdNative != cwd) {
      s.cwdNative = cwd;
      s.cwdSjis = dxUtf8ToSjis(cwd);
    }
    full = s.cwdSjis;
    while (!full.empty() && full.back() == '/') full.pop_back();
  }
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  size_t i = 0;
  // With the folder "/game", "data/../img/./a.png" becomes "/game/img/a.png".
  while (b[i]) {
    while (isSeparator(static_cast<char>(b[i]))) ++i;
    if (!b[i]) break;
    const size_t start = i;
    // Split only at single-byte positions: a second byte may be 0x5C.
    while (b[i] && !isSeparator(static_cast<char>(b[i]))) {
      // A lead byte just before the terminator is taken alone, so the scan never steps past the
      // end.
      i += (isLeadByte(1, b[i]) && b[i + 1]) ? 2 : 1;
    }
    const std::string_view comp(p + start, i - start);
    const bool last = b[i] == 0;
    // The last component is appended even when it is "." or "..".
    if (!last && comp == ".") continue;
    if (!last && comp == "..") {
      const size_t cut = full.rfind('/');
      // At the root, ".." leaves full empty, and full becomes "/" at the end.
      full.resize(cut == std::string::npos ? 0 : cut);
      continue;
    }
    full += '/';
    full += comp;
    // Checked after each component, so the path is refused even if a later ".." would shorten it.
    if (full.size() > kMaxFullPath) return false;
  }
  if (full.empty()) full.assign(1, '/');  // not = "/": GCC 12 -O3 -Wrestrict
  return full.size() <= kMaxFullPath;
}

void closeIdleArchives() {
  LockGuard lock;
  closeIdleLocked(state());
}

namespace testing {

void setMaxRoutedFiles(int limit) {
  LockGuard lock;
  // Zero, negative values and values above kMaxRoutedFiles all give back the full limit.
  state().fileLimit = (limit <= 0 || limit > kMaxRoutedFiles) ? kMaxRoutedFiles : limit;
}

void setLogHook(void (*hook)(const char* text)) { g_logHook.store(hook); }

int openArchiveCount() {
  LockGuard lock;
  return state().archivesUsed;
}

}  // namespace testing

}  // namespace archive

// The table is a static object, so the pointer stays valid after this call.
void installFileRouter() { dxSetStreamFunctions(&archive::fileRouterTable()); }
