// Packed archives: the match decoder against zlib's inflate and LZ4 on the
// same bytes (what the packer compresses: scripts, stage files, sounds; it
// stores pictures, music and the movie as they are), each output checked
// byte for byte, and whole-file reads through the router from an archive
// against the same reads of loose files.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tools/pack/pack_policy.h"
#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "archive/file_router.h"
#include "platform/dx.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Story-script-like Shift-JIS text.
Bytes textBytes() {
  // The fixed seed gives the same text on every run, so ratios and times compare between runs.
  std::mt19937 rng(3);
  const char* lines[] = {"@背景 Resource/画像/背景/森.png\r\n", "ペムリン「はい、わかりました」\r\n",
                         "@BGM Resource/音楽/battle.mp3\r\n",   "@待機 60\r\n",
                         "ゴーレムが動き出した……！\r\n",        "@立ち絵 左 Resource/画像/立ち絵/"};
  std::string s;
  // The size is checked before each line is added, so the text ends somewhat past 300000 bytes.
  while (s.size() < 300000) {
    // Each pick is followed by a number and a CRLF. After the five lines that already end in CRLF,
    // the number stands on a line of its own; the unfinished last line takes it as a suffix.
    s += lines[rng() % 6];
    s += std::to_string(rng() % 1000);
    s += "\r\n";
  }
  return Bytes(s.begin(), s.end());
}

// Stage-file-like: 80 x 80 int layers of terrain patches, heights, sparse
// objects (-1 for none) and a few unit records.
Bytes stageBytes() {
  std::mt19937 rng(5);
  std::vector<int32_t> v;
  // Four layers of 80 x 80 ints, x outer, y inner. Layer 0 gives 9 x 7 patches of 0..5 (x=10, y=3
  // gives 1), layer 1 gives diagonal bands of 0..7 ((79+79)/20 = 7), layer 2 gives a value 0..39
  // in about one cell of 23, and layer 3 is all zero.
  for (int layer = 0; layer < 4; ++layer) {
    for (int x = 0; x < 80; ++x) {
      for (int y = 0; y < 80; ++y) {
        switch (layer) {
          case 0:
            v.push_back((x / 9 + y / 7) % 6);
            break;
          case 1:
            v.push_back((x + y) / 20);
            break;
          case 2:
            v.push_back(rng() % 23 == 0 ? static_cast<int32_t>(rng() % 40) : -1);
            break;
          default:
            v.push_back(0);
            break;
        }
      }
    }
  }
  // 60 records of 24 ints: four random values 0..79, then the same f*3 tail in every record.
  for (int u = 0; u < 60; ++u) {
    for (int f = 0; f < 24; ++f) v.push_back(f < 4 ? static_cast<int32_t>(rng() % 80) : f * 3);
  }
  // (4 * 6400 + 60 * 24) * 4 = 108160 bytes, copied in the host's byte order.
  Bytes b(v.size() * 4);
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

// A generated sound effect: a 44-byte header and 16-bit samples of a decaying tone.
Bytes wavBytes() {
  // 44 zero bytes, the first 16 then overwritten with the tags; the size and format fields stay
  // zero.
  Bytes b(44, 0);
  std::memcpy(b.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
  // 22050 samples of a 660 Hz tone whose amplitude falls from 12000 by e^-3t (to about 600 at the
  // end), each stored low byte first: 44144 bytes in all.
  for (int i = 0; i < 22050; ++i) {
    const double t = i / 22050.0;
    const auto s = static_cast<int16_t>(12000 * std::exp(-3 * t) * std::sin(2 * 3.14159265 * 660 * t));
    b.push_back(static_cast<uint8_t>(s));
    b.push_back(static_cast<uint8_t>(s >> 8));
  }
  return b;
}

// Every file of the generated content the packer compresses, back to back.
Bytes contentBytes() {
  const std::filesystem::path resource = std::filesystem::path(CONTENT_DIR) / "Resource";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With no Resource folder, ec is set and the loop does nothing, so the corpus is empty and
  // BM_Decode skips it.
  for (const auto& e : std::filesystem::recursive_directory_iterator(resource, ec)) {
    if (e.is_regular_file() && pack::worthCompressing(e.path())) files.push_back(e.path());
  }
  // The sort fixes the order of concatenation, whatever order the directory listing gives.
  std::sort(files.begin(), files.end());
  Bytes all;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    all.insert(all.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

// One input and its three compressed forms.
struct Corpus {
  Bytes raw;
  Bytes packed;    // our compressed block
  Bytes deflated;  // zlib, default level
  Bytes lz4;       // LZ4 HC, default level (the best ratio LZ4 offers at full decoding speed)
};

// All compression is done here, once, so the benchmarks time decoding alone.
Corpus makeCorpus(Bytes raw) {
  Corpus c;
  c.raw = std::move(raw);
  c.packed = archive::encodeArchiveData(c.raw.data(), c.raw.size());
  // compressBound is zlib's worst-case size; compress2 writes the real size back into n, and the
  // buffer is then shrunk to it.
  uLongf n = compressBound(c.raw.size());
  c.deflated.resize(n);
  compress2(c.deflated.data(), &n, c.raw.data(), c.raw.size(), Z_DEFAULT_COMPRESSION);
  c.deflated.resize(n);
  c.lz4.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(c.raw.size()))));
  const int m =
      LZ4_compress_HC(reinterpret_cast<const char*>(c.raw.data()), reinterpret_cast<char*>(c.lz4.data()),
                      static_cast<int>(c.raw.size()), static_cast<int>(c.lz4.size()), LZ4HC_CLEVEL_DEFAULT);
  // A failed LZ4 compression (m <= 0) leaves lz4 empty, so its decode cannot return the raw size.
  c.lz4.resize(static_cast<size_t>(m > 0 ? m : 0));
  return c;
}

// What an archive of this game compresses.
const Corpus& corpus(int which) {
  // The function-local static builds and compresses all four corpora on the first call only,
  // reading the content tree once per process.
  static const Corpus all[] = {
      makeCorpus(textBytes()),
      makeCorpus(stageBytes()),
      makeCorpus(wavBytes()),
      makeCorpus(contentBytes()),
  };
  return all[which];
}
// These names follow the order of all[] and the benchmark argument 0..3.
const char* kCorpusNames[] = {"text", "stage", "wav", "generated content"};
constexpr int kCorpora = 4;

enum Decoder { OURS, ZLIB, LZ4 };

// Decodes one corpus with one decoder into out; the decoded size, -1 on failure.
int64_t decode(Decoder d, const Corpus& c, Bytes& out) {
  // Each branch yields the byte count written into out, whose size is both the limit and the
  // expected result.
  switch (d) {
    case OURS:
      return archive::decodeArchiveData(c.packed.data(), c.packed.size(), out.data(), out.size());
    case ZLIB: {
      // n goes in as the room in out and comes back as the bytes written.
      uLongf n = out.size();
      return uncompress(out.data(), &n, c.deflated.data(), c.deflated.size()) == Z_OK
                 ? static_cast<int64_t>(n)
                 : -1;
    }
    // The safe LZ4 decoder never writes past out.size() and returns a negative count on bad input.
    case LZ4:
      return LZ4_decompress_safe(reinterpret_cast<const char*>(c.lz4.data()),
                                 reinterpret_cast<char*>(out.data()), static_cast<int>(c.lz4.size()),
                                 static_cast<int>(out.size()));
  }
  // Reached only for a value outside the enum.
  return -1;
}

template <Decoder D>
void BM_Decode(benchmark::State& state) {
  const Corpus& c = corpus(static_cast<int>(state.range(0)));
  if (c.raw.empty()) {
    state.SkipWithError("empty corpus (no generated content)");
    return;
  }
  // The output buffer is allocated once, outside the timed loop.
  Bytes out(c.raw.size());
  for (auto _ : state) {
    // Only the size is checked in the loop; the byte comparison below runs once, so it is not
    // timed.
    if (decode(D, c, out) != static_cast<int64_t>(c.raw.size())) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != c.raw) state.SkipWithError("decoded bytes differ from the original");
  // The ratio is compressed size over raw size: 30 KiB from 100 KiB gives 0.3, and lower is
  // better.
  const size_t packed = D == OURS ? c.packed.size() : D == ZLIB ? c.deflated.size() : c.lz4.size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.raw.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(c.raw.size());
  state.SetLabel(std::string(kCorpusNames[state.range(0)]) + ", " + std::to_string(c.raw.size() / 1024) +
                 " KiB");
}
// Each decoder runs over all four corpora, 12 runs in all.
BENCHMARK(BM_Decode<OURS>)->Name("BM_ArchiveDecode")->DenseRange(0, kCorpora - 1);
BENCHMARK(BM_Decode<ZLIB>)->Name("BM_ZlibInflate")->DenseRange(0, kCorpora - 1);
BENCHMARK(BM_Decode<LZ4>)->Name("BM_Lz4Decode")->DenseRange(0, kCorpora - 1);

// ------------------------------------------------------------ routed reads

constexpr int kTextCopies = 8;  // more than the archive keeps decoded

// A folder with Resource.dat (stored and compressed files) and the same
// files loose under Loose/. Absolute paths: the benchmarks never chdir.
struct ReadFixture {
  std::string root;
  ReadFixture() {
    // mkdtemp fills in the XXXXXX of tmpl in place; root keeps the created folder's path.
    char tmpl[] = "/tmp/archive-bench-XXXXXX";
    root = mkdtemp(tmpl);
    archive::ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
    // Sizes 65536 and 4194304 give the names stored/x65536 and stored/x4194304 that fixturePaths
    // rebuilds.
    for (int size : {64 << 10, 4 << 20}) {
      // Random bytes are added with the compress flag false, so they are stored; the same bytes go
      // loose.
      const Bytes raw = randomish(static_cast<size_t>(size));
      std::string name = "stored/x";  // (not "x" + ...: GCC 12 warns falsely at -O3)
      name += std::to_string(size);
      w.addFile(name, raw, false);
      write("Loose/" + name, raw);
    }
    const Bytes text = textBytes();
    for (int i = 0; i < kTextCopies; ++i) {
      std::string name = "packed/text";
      name += std::to_string(i);
      // Each copy is its own compressed entry under its own name, with the same bytes as the
      // others.
      w.addFile(name, text, true);
      write("Loose/" + name, text);
    }
    // Nothing exists on disk under root/Resource/, so reads of those paths can only be answered
    // from this archive.
    write("Resource.dat", w.build());
    // The router is set up after the archive exists, with the extension of Resource.dat and the
    // key the writer used.
    installFileRouter();
    dxSetArchiveExtension("dat");
    dxSetArchiveKey(BRINDLEWICK_ARCHIVE_KEY);
  }
  // Runs at process exit, as the fixture is a function-local static.
  ~ReadFixture() { std::filesystem::remove_all(root); }
  static Bytes randomish(size_t n) {
    // Every call restarts seed 9, so the 64 KiB file is the first 64 KiB of the 4 MiB one.
    std::mt19937 rng(9);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
  }
  void write(const std::string& rel, const Bytes& b) const {
    const std::filesystem::path p = root + "/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
};

const ReadFixture& readFixture() {
  // Built on first use, by either routed read benchmark or by ContentFixture.
  static const ReadFixture f;
  return f;
}

// The game's whole-file read: the size, then open, read and close.
bool wholeFileRead(const std::string& path, std::vector<unsigned char>& buf) {
  const long long size = dxGetFileSize(path.c_str());
  const int h = dxOpenFile(path.c_str(), 0);
  // Fails if either the size or the open failed.
  if (size < 0 || h == 0) return false;
  buf.resize(static_cast<size_t>(size));
  // Reads exactly the reported size into the resized buffer.
  dxReadFile(buf.data(), size, h);
  dxDeleteHandle(h);
  benchmark::DoNotOptimize(buf.data());
  return true;
}

// Each iteration reads one whole file, going round the paths in turn; with eight texts, the ninth
// iteration reads text0 again. Bytes add up the real sizes, so throughput holds for mixed sizes.
void readFiles(benchmark::State& state, const std::vector<std::string>& paths) {
  std::vector<unsigned char> buf;
  int64_t bytes = 0;
  size_t next = 0;
  for (auto _ : state) {
    const std::string& path = paths[next++ % paths.size()];
    if (!wholeFileRead(path, buf)) {
      state.SkipWithError(("cannot read " + path).c_str());
      // Stops at the first failed read; the bytes read so far are still reported.
      break;
    }
    bytes += static_cast<int64_t>(buf.size());
  }
  state.SetBytesProcessed(bytes);
}

// which is the benchmark argument 0..2, in the order of kReadNames; folder is Resource or Loose,
// under the same relative names.
std::vector<std::string> fixturePaths(const char* folder, int which) {
  const std::string base = readFixture().root + "/" + folder + "/";
  if (which == 0) return {base + "stored/x65536"};
  if (which == 1) return {base + "stored/x4194304"};
  std::vector<std::string> texts;
  for (int i = 0; i < kTextCopies; ++i) texts.push_back(base + "packed/text" + std::to_string(i));
  return texts;
}
const char* kReadNames[] = {"stored 64 KiB", "stored 4 MiB", "compressed text 300 KB"};

void BM_RoutedReadArchive(benchmark::State& state) {
  readFiles(state, fixturePaths("Resource", static_cast<int>(state.range(0))));
  state.SetLabel(kReadNames[state.range(0)]);
}
BENCHMARK(BM_RoutedReadArchive)->DenseRange(0, 2);

void BM_RoutedReadLoose(benchmark::State& state) {
  readFiles(state, fixturePaths("Loose", static_cast<int>(state.range(0))));
  state.SetLabel(kReadNames[state.range(0)]);
}
BENCHMARK(BM_RoutedReadLoose)->DenseRange(0, 2);

// Every file of the generated content, packed as the packer packs it, against
// the loose tree (skipped before the content has been generated).
struct ContentFixture {
  std::string root;
  // Parallel lists: entry i of each names the same file, loose and through the archive.
  std::vector<std::string> loose, packed;
  ContentFixture() {
    const std::filesystem::path resource = std::filesystem::path(CONTENT_DIR) / "Resource";
    std::error_code ec;
    // Without content, root and both lists stay empty, the benchmarks skip, and the destructor
    // does nothing.
    if (!std::filesystem::is_directory(resource, ec)) return;
    char tmpl[] = "/tmp/archive-bench-content-XXXXXX";
    root = mkdtemp(tmpl);
    archive::ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
    for (const auto& e : std::filesystem::recursive_directory_iterator(resource, ec)) {
      if (!e.is_regular_file()) continue;
      // The relative path, converted to Shift-JIS, is the entry name and the tail of both read
      // paths.
      const std::string rel = dxUtf8ToSjis(std::filesystem::relative(e.path(), resource).generic_string());
      std::ifstream in(e.path(), std::ios::binary);
      Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Compressed or stored by the same test the packer uses.
      w.addFile(rel, std::move(data), pack::worthCompressing(e.path()));
      // Loose reads go to the real content tree, not a copy.
      loose.push_back(dxUtf8ToSjis(resource.string()) + "/" + rel);
      packed.push_back(dxUtf8ToSjis(root) + "/Resource/" + rel);
    }
    const Bytes image = w.build();
    std::ofstream(root + "/Resource.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    readFixture();  // installs the router
  }
  ~ContentFixture() {
    // Removes only a folder this fixture made.
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

const ContentFixture& contentFixture() {
  // Built on first use, once per process.
  static const ContentFixture f;
  return f;
}

void BM_RoutedReadContentArchive(benchmark::State& state) {
  if (contentFixture().packed.empty()) {
    state.SkipWithError("no generated content");
    return;
  }
  // Reads every content file in turn, as readFiles goes round the list.
  readFiles(state, contentFixture().packed);
}
BENCHMARK(BM_RoutedReadContentArchive);

void BM_RoutedReadContentLoose(benchmark::State& state) {
  if (contentFixture().loose.empty()) {
    state.SkipWithError("no generated content");
    return;
  }
  // The same files and order as the archive run, read from the content tree.
  readFiles(state, contentFixture().loose);
}
BENCHMARK(BM_RoutedReadContentLoose);

}  // namespace
