// fuzz_seeds <dir>: writes the seeds that no generated file gives as is:
// small archives of every version (stored and compressed, with and without
// the key, a folder and a file of the same name), save files, a stage with
// units, crystals and names, small JPEG and PNG pictures, sounds of each
// kind, a short movie with sound, fonts (TrueType, a collection, a bitmap
// font) and typed stage names.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "battle/stage/stage_file.h"
#include "platform/encode.h"
#include "shell/system_data.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders and writes the bytes in binary, replacing any file already there.
void put(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The string's bytes, without a terminating zero.
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// --- a TrueType font of three glyphs, built table by table ------------------

struct Bytes {
  // Big-endian writer, as TrueType stores its numbers. u8 keeps the low 8 bits, so negative values
  // come out in two's complement: u16(-100) writes 0xFF 0x9C.
  std::vector<uint8_t> b;
  void u8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void u16(int v) {
    u8(v >> 8);
    u8(v);
  }
  void u32(uint32_t v) {
    u16(static_cast<int>(v >> 16));
    u16(static_cast<int>(v & 0xFFFF));
  }
  // Writes exactly four characters and no terminator, so the tag must have at least four.
  void tag(const char* t) {
    for (int i = 0; i < 4; ++i) u8(t[i]);
  }
  void append(const std::vector<uint8_t>& o) { b.insert(b.end(), o.begin(), o.end()); }
  void pad4() {
    while (b.size() % 4) u8(0);
  }
};

// One closed contour of on-curve points.
std::vector<uint8_t> glyph(const std::vector<std::pair<int, int>>& pts) {
  // A simple glyph: one contour, its bounding box, the last point's index, no instructions, and
  // one flag per point. The coordinates follow as 16-bit deltas, all x values first, then all y
  // values. For the square {50,0} {50,700} {450,700} {450,0}, the x deltas are 50, 0, 400, 0 and
  // the y deltas are 0, 700, 0, -700.
  Bytes g;
  int x0 = 10000, y0 = 10000, x1 = -10000, y1 = -10000;
  for (auto [x, y] : pts) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  g.u16(1);
  g.u16(x0);
  g.u16(y0);
  g.u16(x1);
  g.u16(y1);
  g.u16(static_cast<int>(pts.size()) - 1);
  g.u16(0);  // no instructions
  // Flag 1 marks an on-curve point. With the short-vector bits clear, every coordinate takes the
  // 16-bit form written below.
  for (size_t i = 0; i < pts.size(); ++i) g.u8(1);
  int px = 0, py = 0;
  for (auto [x, y] : pts) {
    g.u16(x - px);
    px = x;
  }
  for (auto [x, y] : pts) {
    g.u16(y - py);
    py = y;
  }
  // The short loca stores offset/2, so each glyph must have an even length. A glyph takes 14 + 5n
  // bytes: three points give 29, padded to 30, while four give 34.
  if (g.b.size() % 2) g.u8(0);
  return g.b;
}

// The font's bytes, its tables placed as if the font began at `base` (a
// collection puts its header first).
std::vector<uint8_t> trueTypeFont(const std::string& family, uint32_t base) {
  const std::vector<std::vector<uint8_t>> glyphs = {
      glyph({{50, 0}, {50, 700}, {450, 700}, {450, 0}}), glyph({{100, 0}, {300, 700}, {500, 0}}),
      glyph({{50, -100}, {50, 750}, {900, 750}, {900, -100}, {475, 300}})};
  const int n = static_cast<int>(glyphs.size());
  std::vector<std::pair<std::string, std::vector<uint8_t>>> tables;

  // Short-format loca (indexToLocFormat 0 in head): n+1 half-offsets, the last marking the end.
  // The glyphs take 34, 30 and 40 bytes, so loca holds 0, 17, 32 and 52.
  Bytes glyf, loca;
  for (const auto& g : glyphs) {
    loca.u16(static_cast<int>(glyf.b.size() / 2));
    glyf.append(g);
  }
  loca.u16(static_cast<int>(glyf.b.size() / 2));

  // Header: version 0, one subtable for platform 3 encoding 1, at offset 12 (the 4-byte header
  // plus one 8-byte record).
  Bytes cmap;  // format 4: ASCII to glyph 1, hiragana to glyph 2
  const int ranges[2][3] = {{0x20, 0x7E, 1}, {0x3041, 0x3093, 2}};
  // Three segments: the two ranges and the closing 0xFFFF segment the format requires.
  const int segs = 3;
  cmap.u16(0);
  cmap.u16(1);
  cmap.u16(3);
  cmap.u16(1);
  cmap.u32(12);
  Bytes sub;
  int arrayLen = 0;
  for (auto& r : ranges) arrayLen += r[1] - r[0] + 1;
  sub.u16(4);
  // The length is the 16 fixed bytes, plus four arrays of segs words (8 bytes per segment), plus
  // glyphIdArray. Here arrayLen is 95 + 83 = 178, giving 16 + 24 + 356 = 396.
  sub.u16(16 + segs * 8 + arrayLen * 2);
  sub.u16(0);
  sub.u16(segs * 2);
  // searchRange 4, entrySelector 1 and rangeShift 6 - 4 = 2, as the binary-search fields are
  // derived for three segments.
  sub.u16(4);
  sub.u16(1);
  sub.u16(segs * 2 - 4);
  for (auto& r : ranges) sub.u16(r[1]);
  sub.u16(0xFFFF);
  sub.u16(0);
  for (auto& r : ranges) sub.u16(r[0]);
  sub.u16(0xFFFF);
  // idDelta is 0 for both ranges, since they use glyphIdArray. It is 1 for the last segment, so
  // 0xFFFF wraps to glyph 0.
  sub.u16(0);
  sub.u16(0);
  sub.u16(1);
  // idRangeOffset is the byte distance from a segment's own word to its first glyphIdArray entry:
  // the remaining idRangeOffset words times 2, plus the entries used by earlier ranges. That gives
  // 6 for the ASCII range and 4 + 190 = 194 for the hiragana one.
  int before = 0;
  for (int i = 0; i < 2; ++i) {
    sub.u16(2 * (segs - i) + 2 * before);
    before += ranges[i][1] - ranges[i][0] + 1;
  }
  // The closing segment's offset is 0, so its idDelta alone gives its glyph.
  sub.u16(0);
  // One glyphIdArray entry per code, each the range's glyph.
  for (auto& r : ranges) {
    for (int c = r[0]; c <= r[1]; ++c) sub.u16(r[2]);
  }
  cmap.append(sub.b);

  // Version and revision are 1.0, checksumAdjustment stays 0, then the format's fixed magic value,
  // flags, and 1000 units per em. After those come zeroed dates and a box of 50, -100, 900, 750
  // that holds all three glyphs. It ends with macStyle 0, smallest size 8, direction hint 2, short
  // loca, and glyph format 0.
  Bytes head;
  head.u32(0x00010000);
  head.u32(0x00010000);
  head.u32(0);
  head.u32(0x5F0F3CF5);
  head.u16(0x000B);
  head.u16(1000);
  for (int i = 0; i < 4; ++i) head.u32(0);
  head.u16(50);
  head.u16(static_cast<uint16_t>(-100));
  head.u16(900);
  head.u16(750);
  head.u16(0);
  head.u16(8);
  head.u16(2);
  head.u16(0);
  head.u16(0);

  // Ascender 800, descender -200, widest advance 1000, largest x extent 900, an upright caret
  // (rise 1, run 0), and one metric per glyph (numberOfHMetrics n).
  Bytes hhea;
  hhea.u32(0x00010000);
  hhea.u16(800);
  hhea.u16(static_cast<uint16_t>(-200));
  hhea.u16(0);
  hhea.u16(1000);
  hhea.u16(0);
  hhea.u16(0);
  hhea.u16(900);
  hhea.u16(1);
  hhea.u16(0);
  hhea.u16(0);
  for (int i = 0; i < 4; ++i) hhea.u16(0);
  hhea.u16(0);
  hhea.u16(n);

  // Glyph 2, whose shape reaches x 900, advances 1000; the others advance 550.
  Bytes hmtx;
  for (int i = 0; i < n; ++i) {
    hmtx.u16(i == 2 ? 1000 : 550);
    hmtx.u16(50);
  }

  // Version 1.0: n glyphs, at most 5 points and 1 contour, no composites, two zones, then seven
  // zeroed limits and a component depth of 0.
  Bytes maxp;
  maxp.u32(0x00010000);
  maxp.u16(n);
  maxp.u16(5);
  maxp.u16(1);
  maxp.u16(0);
  maxp.u16(0);
  maxp.u16(2);
  for (int i = 0; i < 7; ++i) maxp.u16(0);
  maxp.u16(0);

  // Four records of 12 bytes after a 6-byte header, so the strings start at 54. Each character
  // becomes one UTF-16BE unit with a zero high byte, which holds only for ASCII names such as
  // "Seedface".
  Bytes name;  // family, style, full name, PostScript name; Windows Unicode
  const std::string strings[4] = {family, "Regular", family + " Regular", family + "-Regular"};
  const int ids[4] = {1, 2, 4, 6};
  name.u16(0);
  name.u16(4);
  name.u16(6 + 4 * 12);
  int at = 0;
  for (int i = 0; i < 4; ++i) {
    name.u16(3);
    name.u16(1);
    name.u16(0x409);
    name.u16(ids[i]);
    name.u16(static_cast<int>(strings[i].size() * 2));
    name.u16(at);
    at += static_cast<int>(strings[i].size() * 2);
  }
  for (const auto& str : strings) {
    for (char c : str) name.u16(static_cast<unsigned char>(c));
  }

  // Listed in ascending tag order, as the table directory is searched by tag.
  tables = {{"cmap", cmap.b}, {"glyf", glyf.b}, {"head", head.b}, {"hhea", hhea.b},
            {"hmtx", hmtx.b}, {"loca", loca.b}, {"maxp", maxp.b}, {"name", name.b}};
  Bytes out;
  const int count = static_cast<int>(tables.size());
  // searchRange 128, entrySelector 3 and rangeShift 0 are the values for exactly eight tables;
  // they would change if the table count did.
  out.u32(0x00010000);
  out.u16(count);
  out.u16(128);
  out.u16(3);
  out.u16(count * 16 - 128);
  // The first table follows the 12-byte header and eight 16-byte records (140 bytes). Offsets
  // count from the start of the file, so a collection passes base 16.
  uint32_t offset = base + 12 + 16 * static_cast<uint32_t>(count);
  for (const auto& [tag, data] : tables) {
    Bytes padded;
    padded.append(data);
    padded.pad4();
    // The checksum sums the zero-padded table as big-endian 32-bit words, wrapping mod 2^32.
    uint32_t sum = 0;
    for (size_t i = 0; i < padded.b.size(); i += 4)
      sum += static_cast<uint32_t>(padded.b[i]) << 24 | padded.b[i + 1] << 16 | padded.b[i + 2] << 8 |
             padded.b[i + 3];
    out.tag(tag.c_str());
    out.u32(sum);
    out.u32(offset);
    // The recorded length is unpadded, while the offset advances by the padded size, matching the
    // pad4 after each table in the loop below.
    out.u32(static_cast<uint32_t>(data.size()));
    offset += static_cast<uint32_t>(padded.b.size());
  }
  for (const auto& [tag, data] : tables) {
    out.append(data);
    out.pad4();
  }
  return out.b;
}

// A 16-byte collection header (tag, version 1.0, one font, its offset 16), followed by the font
// built for base 16 so its table offsets land right.
std::vector<uint8_t> collection(const std::string& family) {
  Bytes out;
  out.tag("ttcf");
  out.u32(0x00010000);
  out.u32(1);
  out.u32(16);
  out.append(trueTypeFont(family, 16));
  return out.b;
}

// A BDF bitmap font of two 8 x 8 glyphs.
std::string bitmapFont() {
  // An 8 x 8 cell; the two glyphs are one ASCII and one hiragana code.
  std::string s =
      "STARTFONT 2.1\nFONT -fuzz-Seedbits-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"
      "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 3\nFAMILY_NAME \"Seedbits\"\n"
      "FONT_ASCENT 7\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n";
  for (int c : {0x41, 0x3042}) {
    s += "STARTCHAR u" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
         "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n";
    // row % 7 is 0 only for rows 0 and 7, so the first and last rows are full and the rows between
    // set only their edge bits: a hollow box.
    for (int row = 0; row < 8; ++row) s += row % 7 ? "81\n" : "FF\n";
    s += "ENDCHAR\n";
  }
  return s + "ENDFONT\n";
}

// Alpha sits in the top byte. With alpha, it ramps across the columns: for w = 5, it is 0, 63,
// 127, 191, 255. Without alpha, every pixel is opaque. max(1, w - 1) avoids dividing by zero when
// w is 1.
std::vector<uint32_t> gradient(int w, int h, bool alpha) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t a = alpha ? static_cast<uint32_t>((x * 255) / std::max(1, w - 1)) : 255u;
      px[static_cast<size_t>(y) * w + x] = a << 24 | static_cast<uint32_t>(x * 17 & 255) << 16 |
                                           static_cast<uint32_t>(y * 29 & 255) << 8 |
                                           static_cast<uint32_t>((x ^ y) * 5 & 255);
    }
  }
  return px;
}

// Interleaved 16-bit samples of amplitude 8000, each channel a step of 0.03 rad per sample faster.
// The frame count truncates: 44100 at 0.01 s gives 441 frames, or 882 samples in stereo.
std::vector<int16_t> tone(int rate, int channels, double seconds) {
  std::vector<int16_t> pcm;
  const int frames = static_cast<int>(rate * seconds);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c)
      pcm.push_back(static_cast<int16_t>(8000 * std::sin(i * (0.05 + 0.03 * c))));
  }
  return pcm;
}

}  // namespace

// Writes each target's seeds under its own subfolder of dir; a wrong argument count returns 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <dir>\n");
    return 2;
  }
  const fs::path dir = argv[1];

  // 300 lines cycling through seven variants, so the entries have repeats to compress.
  std::string repetitive;
  for (int i = 0; i < 300; ++i) repetitive += "line " + std::to_string(i % 7) + " of the demo\n";
  // Every version from 0 to kMaxVersion inclusive, keyed and not, named like "v0k.dat". The
  // entries are the names fuzz_archive opens, including "Dup" beside the folder "dup".
  for (int version = 0; version <= archive::kMaxVersion; ++version) {
    for (bool keyed : {true, false}) {
      archive::ArchiveWriter w(version, keyed ? BRINDLEWICK_ARCHIVE_KEY : nullptr);
      w.addFile("a.txt", text("hello"), false);
      w.addFile("B.BIN", text(repetitive), true);
      w.addFile("sub/c.txt", text(repetitive.substr(0, 200)), true);
      w.addFile("SUB/DEEP/d.bin", text(std::string(64, '\x7f')), true);
      w.addFile("Dup", text("file beside a folder"), false);
      w.addFile("dup/e.txt", text("in the folder"), false);
      put(dir / "archive" / ("v" + std::to_string(version) + (keyed ? "k" : "n") + ".dat"), w.build());
      // encodeArchiveData takes neither version nor key, so the block seeds are written only once.
      if (version == archive::kMaxVersion && keyed) {
        const std::vector<uint8_t> block = archive::encodeArchiveData(
            reinterpret_cast<const uint8_t*>(repetitive.data()), repetitive.size());
        put(dir / "archive_block" / "text.bin", block);
        std::vector<uint8_t> bytes;
        // 4000 bytes of (i*i) >> 3, each truncated to 8 bits.
        for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<uint8_t>((i * i) >> 3));
        put(dir / "archive_block" / "bytes.bin", archive::encodeArchiveData(bytes.data(), bytes.size()));
      }
    }
  }

  // Thirty-six records in the order STAGE1, STAGE1_HARD, STAGE1_NIGHTMARE, STAGE2 and so on,
  // written untouched as default.bin.
  SystemData save;
  static const char* const kSuffixes[3] = {"", "_HARD", "_NIGHTMARE"};
  for (int c = 1; c <= 12; ++c) {
    for (int k = 0; k < 3; ++k) save.stageRecords.emplace_back("STAGE" + std::to_string(c) + kSuffixes[k]);
  }
  put(dir / "save" / "default.bin", savefile::encode(save));
  // Index 29 = 9*3 + 2 is STAGE10_NIGHTMARE. Ex1 is added only to this second save.
  save.stageRecords[29].cleared = 1;
  save.stageRecords[0].scores[4] = 24;
  save.flags[SAVE_FLAG_ENDING_SEEN] = 1;
  save.stageRecords.emplace_back("Ex1");
  put(dir / "save" / "played.bin", savefile::encode(save));

  StageFile stage;
  stage.crystals = {{3, 3}, {3, 9}, {10, 3}};
  stage.units.push_back({"ペムリン", 10, 5, 5, 3, 5, 5, 1, 1, 5, 2, 4});
  stage.units.push_back({"骨兎", 20, 20, 20, 1, 3, 2, 0, 1, 4, 1, 1});
  stage.settings.targetNames[0] = "骨兎";
  stage.settings.defendedNames[0] = "ペムリン";
  stage.settings.cursorStartX = 5;
  stage.settings.cursorStartY = 5;
  std::vector<unsigned char> bytes;
  std::string fault;
  // If encoding fails, no stage seed is written and the fault text is dropped.
  if (encodeStageFile(stage, bytes, fault)) put(dir / "stage" / "units.bin", bytes);

  // Pictures: JPEG at a few sizes and qualities (odd sizes cross the
  // decoder's block edges), and a PNG with and without alpha.
  const fs::path pictures = dir / "picture";
  fs::create_directories(pictures);
  // 8 x 8 fills one block exactly; the qualities drop from 90 to 50 to 10.
  encode::writeJpeg((pictures / "j8.jpg").string(), 8, 8, gradient(8, 8, false), 90);
  encode::writeJpeg((pictures / "j17x9.jpg").string(), 17, 9, gradient(17, 9, false), 50);
  encode::writeJpeg((pictures / "j33x20.jpg").string(), 33, 20, gradient(33, 20, false), 10);
  encode::writePng((pictures / "p5x3.png").string(), 5, 3, gradient(5, 3, true));
  encode::writePng((pictures / "p9x9.png").string(), 9, 9, gradient(9, 9, false));

  // Sounds: WAV at the mixing rate and off it, mono and stereo; MP3.
  const fs::path sounds = dir / "sound";
  fs::create_directories(sounds);
  // These come to 441, 441 and 400 frames.
  encode::writeWav((sounds / "s44k2.wav").string(), 44100, 2, tone(44100, 2, 0.01));
  encode::writeWav((sounds / "s22k1.wav").string(), 22050, 1, tone(22050, 1, 0.02));
  encode::writeWav((sounds / "s8k1.wav").string(), 8000, 1, tone(8000, 1, 0.05));
  encode::writeMp3((sounds / "m44k1.mp3").string(), 44100, 1, tone(44100, 1, 0.05));
  encode::writeMp3((sounds / "m22k2.mp3").string(), 22050, 2, tone(22050, 2, 0.05));

  // A movie of a few small pictures with sound; the sound target gets it too
  // (its Vorbis stream is what an Ogg sound holds).
  const fs::path movies = dir / "movie";
  fs::create_directories(movies);
  // Opaque pixels whose green byte varies with the pixel index and the picture number; red and
  // blue stay zero.
  auto frame = [](int i, std::vector<uint32_t>& rgba) {
    for (size_t p = 0; p < rgba.size(); ++p)
      rgba[p] = 0xFF000000u | static_cast<uint32_t>((p * 7 + i * 40) & 255) << 8;
  };
  encode::writeOgv((movies / "m16.ogv").string(), 16, 16, 10, 4, frame, 22050, tone(22050, 1, 0.3));
  encode::writeOgv((movies / "m24x8.ogv").string(), 24, 8, 30, 3, frame, 8000, tone(8000, 1, 0.1));
  // Overwriting lets a rerun into the same folder succeed, since copy_file refuses an existing
  // target otherwise.
  fs::copy_file(movies / "m16.ogv", sounds / "m16.ogg", fs::copy_options::overwrite_existing);

  // A script that runs every command once (the fuzz build's words are
  // UTF-8), jumping to one of the game's scripts at the end; the fuzz
  // target keeps ASCII-named copies of them ("j0.txt" ...) in its folder.
  put(dir / "script" / "every_command.txt",
      text("@コモンスイッチオン 3\r\n@コモンスイッチオフ 3\r\n@フレームロード\r\n@メッセージフレーム表示\r\n"
           "@背景 a.png\r\n@キャラ追加 3\r\n@立ち絵 0 b.png\r\n@名前 0 ミリア\r\n@キャラ位置 0 420 10\r\n"
           "@加速度 1\r\n@キャラ拡大率 0 1.1\r\n@キャラズーム 0 1.2 400\r\n@移動 0 60 0 500\r\n@反転 1\r\n"
           "@ウェイト -1 "
           "600\r\n@メッセージスピードスロー\r\n[ミリア]ここまで@p\r\n@メッセージスピードファスト\r\n"
           "[]語り@r\r\n行@l\r\n@c\r\n@メッセージフェードアウト 300\r\n@メッセージフェードイン 300\r\n"
           "@はいけい 300\r\n@フォント 16\r\n@音楽 c.mp3\r\n@効果音 d.wav\r\n@ＳＥ停止\r\n@音消去\r\n"
           "@システムセーブ 試験\r\n@メッセージフレーム非表示\r\n@ノベルシーン消去\r\n@ジャンプ j0.txt\r\n"));
  // Commands that leave the story, then a jump to fuzz.txt, the name fuzz_script writes each input
  // under, so that jump lands on the running script.
  put(dir / "script" / "ends.txt",
      text("@エンディング\r\n@タイトルへ戻る\r\n@戦闘開始 13\r\n@ステージセレクト\r\n"
           "@シミュレーションシーン\r\n@ジャンプ fuzz.txt\r\n"));

  // Three font kinds, each with its own family name.
  const fs::path fonts = dir / "font";
  put(fonts / "seed.ttf", trueTypeFont("Seedface", 0));
  put(fonts / "seed.ttc", collection("Seedface Two"));
  put(fonts / "seed.bdf", text(bitmapFont()));

  // Typed stage names (Shift-JIS, as the keyboard gives them), good and bad.
  const fs::path names = dir / "stage_name";
  // Plain ASCII names, dot and separator names, a control character, and byte sequences beyond
  // ASCII.
  const char* const kNames[] = {"mystage",  "Ex2",      "..",
                                "a/b",      "a\\b",     ".",
                                ".hidden",  "\x95\x5C", "\x83\x41\x83\x43",
                                "name\x01", "\x82",     "ab\x81\x40\x63\x64"};
  int i = 0;
  // Files n0 to n11 in list order, each holding the name's bytes without a terminator.
  for (const char* n : kNames) put(names / ("n" + std::to_string(i++)), text(n));
  return 0;
}
