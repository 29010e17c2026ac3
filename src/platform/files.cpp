// Handles, Shift-JIS conversion, plain and routed files, the stream table,
// folder listing, atomic writes, memory, the platform lock and the log.
// Everything here works before dxStart and from loading threads.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/dx.h"
#include "platform/file_limits.h"
#include "platform/internal.h"
#include "platform/picture_codec.h"
#include "platform/stream.h"

namespace platform {

// ------------------------------------------------------------------ handles

namespace {
std::atomic<int> g_handleSerial{0};
constexpr int kTypeShift = 24;
constexpr int kSerialMask = (1 << kTypeShift) - 1;
}  // namespace

int newHandle(int type) {
  // One serial for every type: a handle number is never seen twice in a run.
  int serial = ++g_handleSerial & kSerialMask;
  if (serial == 0) serial = ++g_handleSerial & kSerialMask;
  return ((type & 0x7F) << kTypeShift) | serial;
}

int handleType(int handle) {
  if (handle <= 0 || (handle & kSerialMask) == 0) return 0;
  return handle >> kTypeShift;
}

}  // namespace platform

// ------------------------------------------------------------- Shift-JIS

namespace {

std::string convert(const char* from, const char* to, const std::string& in) {
  if (in.empty()) return std::string();
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return in;
  std::string out;
  out.resize(in.size() * 4 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != (size_t)-1) break;
    if (errno == E2BIG) {
      size_t used = (size_t)(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // Invalid or cut-off sequence: show '?' and skip one byte.
    if (dstLeft == 0) {
      size_t used = (size_t)(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    *dst++ = '?';
    --dstLeft;
    ++src;
    --srcLeft;
  }
  out.resize((size_t)(dst - out.data()));
  iconv_close(cd);
  return out;
}

}  // namespace

std::string dxSjisToUtf8(const std::string& sjis) { return convert("CP932", "UTF-8", sjis); }
std::string dxUtf8ToSjis(const std::string& utf8) { return convert("UTF-8", "CP932", utf8); }

std::string dxNativePath(const char* path) {
  if (!path) return std::string();
  // Decode first: a second Shift-JIS byte may be 0x5C.
  std::string s = dxSjisToUtf8(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// ----------------------------------------------------------- plain files

namespace {

struct PlainFile {
  FILE* fp = nullptr;
  long long size = 0;
  std::mutex m;  // one reader at a time per handle
  ~PlainFile() {
    if (fp) std::fclose(fp);
  }
};

std::mutex g_plainMutex;
std::map<int, std::shared_ptr<PlainFile>>& plainTable() {
  static std::map<int, std::shared_ptr<PlainFile>> t;
  return t;
}

std::shared_ptr<PlainFile> plainFind(int handle) {
  if (platform::handleType(handle) != platform::HANDLE_PLAIN_FILE) return nullptr;
  std::lock_guard<std::mutex> lock(g_plainMutex);
  auto it = plainTable().find(handle);
  return it == plainTable().end() ? nullptr : it->second;
}

}  // namespace

int dxOpenPlainFile(const char* path, int cacheFlag, int readOnly, int asyncFlag) {
  if (!path || !*path) return 0;
  const std::string native = dxNativePath(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  FILE* fp = std::fopen(native.c_str(), "rb");
  if (!fp) return 0;
  auto file = std::make_shared<PlainFile>();
  file->fp = fp;
  file->size = (long long)st.st_size;
  const int h = platform::newHandle(platform::HANDLE_PLAIN_FILE);
  std::lock_guard<std::mutex> lock(g_plainMutex);
  plainTable()[h] = file;
  return h;
}

size_t dxReadPlainFile(void* buffer, size_t size, int handle) {
  auto f = plainFind(handle);
  if (!f || !buffer || size == 0) return 0;
  std::lock_guard<std::mutex> lock(f->m);
  return std::fread(buffer, 1, size, f->fp);
}

int dxSeekPlainFile(int handle, long long offset, int origin) {
  auto f = plainFind(handle);
  if (!f) return -1;
  const int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
  std::lock_guard<std::mutex> lock(f->m);
  return fseeko(f->fp, (off_t)offset, whence) == 0 ? 0 : -1;
}

long long dxTellPlainFile(int handle) {
  auto f = plainFind(handle);
  if (!f) return -1;
  std::lock_guard<std::mutex> lock(f->m);
  return (long long)ftello(f->fp);
}

int dxPlainFileEof(int handle) {
  auto f = plainFind(handle);
  if (!f) return -1;
  std::lock_guard<std::mutex> lock(f->m);
  return (long long)ftello(f->fp) >= f->size ? -1 : 0;
}

int dxPlainFileIdle(int handle) { return 1; }  // reads are synchronous

int dxClosePlainFile(int handle) {
  std::shared_ptr<PlainFile> f;
  {
    std::lock_guard<std::mutex> lock(g_plainMutex);
    auto it = plainTable().find(handle);
    if (it == plainTable().end()) return -1;
    f = it->second;
    plainTable().erase(it);
  }
  return 0;
}

// ---------------------------------------------------------- stream table

namespace {

int plainOpen(const char* path, int cacheFlag, int, int asyncFlag) {
  return dxOpenPlainFile(path, cacheFlag, 1, asyncFlag);
}
int plainClose(int h) { return dxClosePlainFile(h); }
long long plainTell(int h) { return dxTellPlainFile(h); }
int plainSeek(int h, long long off, int origin) { return dxSeekPlainFile(h, off, origin); }
long long plainRead(void* buffer, size_t elemSize, size_t count, int h) {
  if (elemSize == 0 || count == 0) return 0;
  if (count > (size_t)-1 / elemSize) return 0;
  return (long long)(dxReadPlainFile(buffer, elemSize * count, h) / elemSize);
}
int plainEof(int h) { return dxPlainFileEof(h); }
int plainIdle(int h) { return dxPlainFileIdle(h); }
int plainSetDir(const char* path) {
  const std::string native = dxNativePath(path);
  return ::chdir(native.c_str()) == 0 ? 0 : -1;
}
int plainGetDir(char* buffer) {
  if (!buffer) return -1;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return -1;
  std::string s = dxUtf8ToSjis(cwd);
  if (s.size() > 255) s.resize(255);
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return 0;
}

struct FindState {
  std::vector<StreamFindInfo> entries;
  size_t next = 0;
};
std::mutex g_findMutex;
std::map<int, FindState>& findTable() {
  static std::map<int, FindState> t;
  return t;
}

int plainFindNext(int h, void* info) {
  std::lock_guard<std::mutex> lock(g_findMutex);
  auto it = findTable().find(h);
  if (it == findTable().end() || it->second.next >= it->second.entries.size()) return -1;
  if (info) std::memcpy(info, &it->second.entries[it->second.next], sizeof(StreamFindInfo));
  ++it->second.next;
  return 0;
}

int plainFindFirst(const char* pattern, void* info) {
  if (!pattern) return -1;
  std::string native = dxNativePath(pattern);
  std::string dir = ".";
  std::string mask = native;
  const size_t slash = native.rfind('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : native.substr(0, slash);
    mask = native.substr(slash + 1);
  }
  // Single-character assignments: GCC 12 at -O3 misreads a literal copy
  // here as overlapping (-Wrestrict).
  if (mask.empty() || mask == "*.*") mask.assign(1, '*');
  DIR* d = ::opendir(dir.c_str());
  if (!d) return -1;
  FindState fs;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (::fnmatch(mask.c_str(), name.c_str(), 0) != 0) continue;
    struct stat st;
    if (::stat((dir + "/" + name).c_str(), &st) != 0) continue;
    StreamFindInfo fi{};
    const std::string sj = dxUtf8ToSjis(name);
    if (sj.size() >= sizeof fi.name) continue;
    std::memcpy(fi.name, sj.c_str(), sj.size() + 1);
    fi.isFolder = S_ISDIR(st.st_mode) ? 1 : 0;
    fi.isHidden = name[0] == '.' ? 1 : 0;
    fi.size = (long long)st.st_size;
    fs.entries.push_back(fi);
  }
  ::closedir(d);
  std::sort(fs.entries.begin(), fs.entries.end(),
            [](const StreamFindInfo& a, const StreamFindInfo& b) { return std::strcmp(a.name, b.name) < 0; });
  if (fs.entries.empty()) return -1;
  const int h = platform::newHandle(platform::HANDLE_PLAIN_FILE);
  {
    std::lock_guard<std::mutex> lock(g_findMutex);
    findTable()[h] = std::move(fs);
  }
  plainFindNext(h, info);
  return h;
}

int plainFindClose(int h) {
  std::lock_guard<std::mutex> lock(g_findMutex);
  return findTable().erase(h) ? 0 : -1;
}

const StreamFunctionTable g_plainTable = {
    plainOpen, plainClose,  plainTell,   plainSeek,      plainRead,     plainEof,
    plainIdle, plainSetDir, plainGetDir, plainFindFirst, plainFindNext, plainFindClose,
};

std::mutex g_tableMutex;
StreamFunctionTable g_table = g_plainTable;

}  // namespace

StreamFunctionTable* dxStreamFunctions() { return &g_table; }

void dxSetStreamFunctions(const StreamFunctionTable* table) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_table = table ? *table : g_plainTable;
}

const StreamFunctionTable* dxPlainStreamFunctions() { return &g_plainTable; }

// -------------------------------------------------------- archive settings

namespace {
std::mutex g_archiveMutex;
std::string g_archiveExtension;
std::string g_archiveKey;
bool g_haveArchiveKey = false;
}  // namespace

int dxSetArchiveExtension(const char* extension) {
  std::lock_guard<std::mutex> lock(g_archiveMutex);
  g_archiveExtension = extension ? extension : "";
  return 0;
}

int dxSetArchiveKey(const char* key) {
  std::lock_guard<std::mutex> lock(g_archiveMutex);
  g_haveArchiveKey = key != nullptr;
  g_archiveKey = key ? key : "";
  return 0;
}

const char* dxArchiveExtensionSetting() {
  std::lock_guard<std::mutex> lock(g_archiveMutex);
  return g_archiveExtension.c_str();
}

const char* dxArchiveKeySetting() {
  std::lock_guard<std::mutex> lock(g_archiveMutex);
  return g_haveArchiveKey ? g_archiveKey.c_str() : nullptr;
}

// ----------------------------------------------------------- routed files

namespace {
std::mutex g_routedMutex;
std::map<int, int>& routedTable() {  // our file handle -> stream handle
  static std::map<int, int> t;
  return t;
}

int routedStream(int handle) {
  if (platform::handleType(handle) != platform::HANDLE_FILE) return 0;
  std::lock_guard<std::mutex> lock(g_routedMutex);
  auto it = routedTable().find(handle);
  return it == routedTable().end() ? 0 : it->second;
}
}  // namespace

int dxOpenFile(const char* path, int flag) {
  if (!path || !*path) return 0;
  const int s = dxStreamFunctions()->open(path, 0, 0, 0);
  if (s == 0 || s == -1) return 0;
  const int h = platform::newHandle(platform::HANDLE_FILE);
  std::lock_guard<std::mutex> lock(g_routedMutex);
  routedTable()[h] = s;
  return h;
}

long long dxGetFileSize(const char* path) {
  if (!path || !*path) return -1;
  StreamFunctionTable* t = dxStreamFunctions();
  const int s = t->open(path, 0, 0, 0);
  if (s == 0 || s == -1) return -1;
  long long size = -1;
  if (t->seek(s, 0, 2) == 0) size = t->tell(s);
  t->close(s);
  return size < 0 ? -1 : size;
}

long long dxReadFile(void* buffer, long long size, int handle) {
  const int s = routedStream(handle);
  if (s == 0 || !buffer || size <= 0) return 0;
  return dxStreamFunctions()->read(buffer, 1, (size_t)size, s);
}

// Closes a routed file; false when the handle is not one.
namespace platform {
bool closeRoutedFile(int handle) {
  int s = 0;
  {
    std::lock_guard<std::mutex> lock(g_routedMutex);
    auto it = routedTable().find(handle);
    if (it == routedTable().end()) return false;
    s = it->second;
    routedTable().erase(it);
  }
  dxStreamFunctions()->close(s);
  return true;
}
}  // namespace platform

namespace platform {

std::string wholeFileRefusal(const unsigned char* head, size_t n, uint64_t size) {
  const bool picture = looksLikePicture(head, n);
  const uint64_t limit = picture ? kMaxPictureFileBytes : kMaxWholeFileBytes;
  if (size > limit) {
    return std::string(picture ? "a picture file" : "a file") + " of " + std::to_string(size) +
           " bytes (more than the " + std::to_string(limit >> 20) + " MiB read)";
  }
  long long w = 0, h = 0;
  if (!picture || !pictureHeaderSize(head, n, w, h)) return std::string();
  if (!pictureSizeAccepted(w, h)) {
    return "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels (more than 4096 x 4096 are not read)";
  }
  // Even stored without compression a picture needs little more than its
  // pixels; a file far larger than that is not the picture it claims.
  const uint64_t need = pictureFileBytesFor(w, h);
  if (size > need) {
    return "a picture file of " + std::to_string(size) + " bytes for " + std::to_string(w) + " x " +
           std::to_string(h) + " pixels (at most " + std::to_string(need) + " read)";
  }
  return std::string();
}

}  // namespace platform

bool dxReadWholeFile(const char* path, std::vector<unsigned char>& out) {
  out.clear();
  if (!path || !*path) return false;
  StreamFunctionTable* t = dxStreamFunctions();
  const int s = t->open(path, 0, 0, 0);
  if (s == 0 || s == -1) return false;
  // The size first (an archive entry tells it without decoding), then the
  // head, which says what the file is: either may refuse it before the rest
  // is read or decoded.
  long long size = -1;
  if (t->seek(s, 0, 2) == 0) size = t->tell(s);
  if (t->seek(s, 0, 0) != 0) size = -1;
  const uint64_t biggest = std::max(platform::kMaxWholeFileBytes, platform::kMaxPictureFileBytes);
  std::string refusal;
  if (size > 0 && static_cast<uint64_t>(size) > biggest) {
    refusal = "a file of " + std::to_string(size) + " bytes (more than the " + std::to_string(biggest >> 20) +
              " MiB read)";
  }
  // Read in chunks until the stream runs dry: a loose file may grow, and a
  // stream's size is not trusted beyond the limit.
  constexpr size_t kChunk = 1 << 16;
  static_assert(kChunk >= platform::kPictureHeaderProbe);
  uint64_t limit = biggest;
  bool ok = refusal.empty();
  bool short_ = false;
  while (ok) {
    const size_t used = out.size();
    if (used > limit) {
      refusal = "a file of more than " + std::to_string(limit) + " bytes";
      ok = false;
      break;
    }
    out.resize(used + kChunk);
    const long long got = t->read(out.data() + used, 1, kChunk, s);
    out.resize(used + (got > 0 ? static_cast<size_t>(std::min<long long>(got, kChunk)) : 0));
    if (used == 0) {
      // The first chunk holds the head.
      const uint64_t claimed = size > 0 ? static_cast<uint64_t>(size) : out.size();
      refusal = platform::wholeFileRefusal(out.data(), out.size(), claimed);
      if (!refusal.empty()) {
        ok = false;
        break;
      }
      limit = platform::looksLikePicture(out.data(), out.size()) ? platform::kMaxPictureFileBytes
                                                                 : platform::kMaxWholeFileBytes;
      if (size > 0) out.reserve(static_cast<size_t>(size));
    }
    if (got <= 0) {
      // A stream that stops short of the size it gave could not be read.
      short_ = size >= 0 && out.size() < static_cast<uint64_t>(size);
      break;
    }
  }
  t->close(s);
  if (!ok) {
    platform::warnOnce("platform: " + dxNativePath(path) + ": " + refusal + "; not read");
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  if (short_) {
    platform::warnOnce("platform: " + dxNativePath(path) + ": cannot be read whole");
    out.clear();
    return false;
  }
  return true;
}

// --------------------------------------------------- writes and listings

namespace {

std::atomic<unsigned> g_tempSerial{0};
std::atomic<void (*)(const char*, const std::string&)> g_writeObserver{nullptr};

void observe(const char* step, const std::string& path) {
  if (auto* f = g_writeObserver.load()) f(step, path);
}

// Beside the file, named for this process and this write: two copies of the
// game saving into one folder never share a temporary.
std::string tempPathFor(const std::string& native, unsigned serial) {
  const std::string suffix = ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial);
  // A long name is cut (on a character boundary) so that the temporary's
  // stays within NAME_MAX; the suffix alone keeps it unique.
  constexpr size_t kNameMax = 255;
  const size_t slash = native.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  size_t keep = native.size() - nameAt;
  if (keep + suffix.size() > kNameMax) {
    keep = kNameMax - suffix.size();
    while (keep > 0 && (static_cast<unsigned char>(native[nameAt + keep]) & 0xC0) == 0x80) --keep;
  }
  return native.substr(0, nameAt + keep) + suffix;
}

// Creates the temporary exclusively, never through a link. A file or link
// already there (left by a copy that died mid-save, or planted) is removed
// and the name made anew; anything else there refuses the write.
int createTemp(const std::string& tmp) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st;
    if (::lstat(tmp.c_str(), &st) != 0) continue;  // gone meanwhile
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return -1;
    // unlink removes a link itself, never what it points at.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The folder's entry of the renamed file reaches the disk only when the
// folder itself is synced.
void syncFolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) == 0) observe("synced folder", folder);
  ::close(fd);
}

// Temporaries of this file left by a save that died half way: the one of
// the old fixed name, and those of processes no longer running. A live
// copy's temporary is left alone.
void removeStaleTemps(const std::string& native) {
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const std::string legacy = native.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp";
  const std::string prefix = legacy + ".";
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != legacy) {
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      char* end = nullptr;
      const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
      if (end == name.c_str() + prefix.size() || *end != '.' || pid <= 0 || pid == ::getpid()) continue;
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    }
    stale.push_back(folder + "/" + name);
  }
  ::closedir(d);
  for (const std::string& path : stale) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      ::unlink(path.c_str());
  }
}

}  // namespace

namespace platform::testing {
std::string nextAtomicTempPath(const char* path) {
  return tempPathFor(dxNativePath(path), g_tempSerial.load() + 1);
}
void setAtomicWriteObserver(void (*observer)(const char* step, const std::string& nativePath)) {
  g_writeObserver = observer;
}
}  // namespace platform::testing

bool dxWriteFileAtomic(const char* path, const void* data, size_t size) {
  if (!path || !*path || (!data && size > 0)) return false;
  const std::string native = dxNativePath(path);
  const std::string tmp = tempPathFor(native, ++g_tempSerial);
  const int fd = createTemp(tmp);
  if (fd < 0) {
    std::fprintf(stderr, "platform: cannot write %s: %s\n", native.c_str(), std::strerror(errno));
    return false;
  }
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    left -= (size_t)w;
  }
  // The bytes are on the disk before the name points at them, so a power
  // cut leaves the old file or the new one, never an empty one.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (ok) observe("synced file", tmp);
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), native.c_str()) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "platform: cannot write %s: %s\n", native.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  observe("renamed", native);
  syncFolderOf(native);
  removeStaleTemps(native);
  return true;
}

bool dxListFolder(const char* folder, std::vector<std::string>& names) {
  names.clear();
  if (!folder) return false;
  std::string dir = dxNativePath(folder);
  if (dir.empty()) dir.assign(1, '.');
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  if (dir.back() != '/') dir += '/';
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;  // hidden, and "." / ".."
    struct stat st;
    if (::stat((dir + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(dxUtf8ToSjis(e->d_name));
  }
  ::closedir(d);
  // std::string compares as unsigned bytes: the Shift-JIS byte order.
  std::sort(names.begin(), names.end());
  return true;
}

// ------------------------------------------------------- memory and lock

void* dxAlloc(size_t size, const char* file, int line) { return std::malloc(size ? size : 1); }

void* dxAllocZeroed(size_t size, const char* file, int line) { return std::calloc(size ? size : 1, 1); }

void dxFree(void* block) { std::free(block); }

namespace {
std::recursive_mutex& platformLock() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

void dxLock() { platformLock().lock(); }
void dxUnlock() { platformLock().unlock(); }

// ------------------------------------------------------------------- log

namespace {
bool logToStderr() {
  static const bool on = std::getenv("BRINDLEWICK_LOG") != nullptr;
  return on;
}
}  // namespace

int dxLogText(const char* text) {
  // The game runs with its log file off; BRINDLEWICK_LOG shows the lines.
  if (text && logToStderr()) std::fprintf(stderr, "%s", dxSjisToUtf8(text).c_str());
  return 0;
}

int dxLogFormat(const char* format, ...) {
  if (!format || !logToStderr()) return 0;
  char buf[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return dxLogText(buf);
}

int dxSetLogFileEnabled(int flag) { return 0; }

namespace platform {

bool warnOnce(const std::string& line) {
  static std::mutex m;
  static auto* said = new std::set<std::string>();  // never destroyed: loaders may still run at exit
  {
    std::lock_guard<std::mutex> lock(m);
    // Bounded: a stream of distinct warnings (a hostile file's decode errors)
    // starts the memory afresh rather than growing it for ever.
    constexpr size_t kRememberedLines = 4096;
    if (said->count(line)) return false;
    if (said->size() >= kRememberedLines) said->clear();
    said->insert(line);
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  return true;
}

}  // namespace platform

void dxDebugString(const char* text) {
  if (text) std::fprintf(stderr, "%s", dxSjisToUtf8(text).c_str());
}
