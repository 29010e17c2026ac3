#include "menu_fixture.h"

#include <algorithm>
#include <cstdio>

#include "menus/menus.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace menutest {

namespace {

// Stands in for the title, the story and the battle.
class StandIn : public SceneController {
 public:
  explicit StandIn(Game* g) {
    game = g;
    data = new SceneData();
    draw = new SceneDraw(data);
  }
};

SceneController* standInTitle(Game* g) {
  handOvers().push_back("title");
  return new StandIn(g);
}
SceneController* standInStory(Game* g, const std::string& script) {
  handOvers().push_back("story:" + script);
  return new StandIn(g);
}
SceneController* standInBattle(Game* g, const std::string& stage) {
  handOvers().push_back("battle:" + stage);
  return new StandIn(g);
}

// Standard reflected CRC-32 as PNG chunks need it. Passing an earlier result as crc continues the
// checksum, because the value is inverted both on entry and on exit.
uint32_t crc32(const unsigned char* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // Bitwise form with no table: the mask is all ones when the low bit is set, so the polynomial
    // is XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes big-endian, most significant byte first, as the PNG length, size and checksum fields
// require.
void put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// A PNG chunk: the body length, then the four-byte type, the body, and a CRC taken over type plus
// body; the length does not count the type.
void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body) {
  put32(out, static_cast<uint32_t>(body.size()));
  std::vector<unsigned char> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, crc32(typed.data(), typed.size()));
}

}  // namespace

std::vector<std::string>& handOvers() {
  static std::vector<std::string> seen;
  return seen;
}

// Builds an RGBA PNG whose pixel data is an uncompressed zlib stream. Channels come out of the
// argb word in R, G, B, A order.
std::vector<unsigned char> pngBytes(int w, int h, uint32_t argb) {
  std::vector<unsigned char> raw;
  for (int y = 0; y < h; ++y) {
    // One filter byte starts each row, so an 8 x 8 image holds 8 * (1 + 8 * 4) = 264 raw bytes.
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      raw.push_back(static_cast<unsigned char>(argb >> 16));
      raw.push_back(static_cast<unsigned char>(argb >> 8));
      raw.push_back(static_cast<unsigned char>(argb));
      raw.push_back(static_cast<unsigned char>(argb >> 24));
    }
  }
  // zlib stream of stored blocks.
  std::vector<unsigned char> z = {0x78, 0x01};
  // The do-while writes at least one block even when raw is empty (w or h of 0). That gives a
  // single final block of length 0.
  size_t pos = 0;
  do {
    // A stored deflate block holds at most 65535 bytes. A 264-byte image fits in one block; larger
    // ones are split.
    size_t len = std::min<size_t>(raw.size() - pos, 65535);
    // Block header byte with BFINAL set only on the block that reaches the end of raw, and BTYPE 0
    // (stored). LEN and its one's complement NLEN follow in little-endian order.
    z.push_back(pos + len == raw.size() ? 1 : 0);
    z.push_back(static_cast<unsigned char>(len));
    z.push_back(static_cast<unsigned char>(len >> 8));
    z.push_back(static_cast<unsigned char>(~len));
    z.push_back(static_cast<unsigned char>(~len >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + len));
    pos += len;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, modulo 65521, ends the zlib stream big-endian with the b
  // sum in the high half.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> ihdr;
  put32(ihdr, static_cast<uint32_t>(w));
  put32(ihdr, static_cast<uint32_t>(h));
  // Bit depth 8, colour type 6 (truecolour with alpha), then compression, filter and interlace
  // methods all 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

void MenuTest::SetUp() {
  testsupport::startHeadlessRun();

  // The factory is global, so the one in place is saved and restored in TearDown; later test
  // suites then see the menus' real entries again.
  savedFactory_ = sceneFactory();
  sceneFactory() = SceneFactory{};
  registerMenuScenes();
  // Set after registerMenuScenes so these three entries override whatever the menus registered for
  // them.
  sceneFactory().title = standInTitle;
  sceneFactory().story = standInStory;
  sceneFactory().battle = standInBattle;
  handOvers().clear();

  testsupport::resetSession();

  // The folder change comes before rebuildSave, so the save file it removes and the files it reads
  // are those of the temporary folder.
  dir = std::make_unique<testsupport::TempDir>();
  cd_ = std::make_unique<testsupport::ChangeDir>(dir->path());
  rebuildSave();

  // startUp puts the title stand-in into slot 0; clear the trace of it.
  game = std::make_unique<Game>();
  game->startUp();
  handOvers().clear();
}

// Undoes SetUp in reverse order. The scenes are cleared and the game shut down while the working
// folder is still the temporary one.
void MenuTest::TearDown() {
  game->clearScenes();
  game->shutDown();
  game.reset();
  // The previous working folder is restored before the temporary folder is destroyed.
  cd_.reset();
  dir.reset();

  sceneFactory() = savedFactory_;
  testsupport::resetSession();
  dxtest::clearKeys();
  dxtest::enableTrace(false);
  dxtest::clearTrace();
}

void MenuTest::rebuildSave() {
  // Without this, the defaults would be built after a save written by an earlier case in the same
  // test.
  std::remove("SYSTEM_DATA.bin");  // the defaults, not what an earlier case saved
  systemData = makeDefaultSystemData();
}

void MenuTest::frames(int n) {
  for (int i = 0; i < n; ++i) game->iterate();
}

void MenuTest::press(int key) { hold(key, 1); }

// Each call ends with the key released for one frame, so the next key press starts as a new press.
// press(key) therefore takes two frames.
void MenuTest::hold(int key, int n) {
  dxtest::setKey(key, true);
  frames(n);
  dxtest::setKey(key, false);
  frames(1);
}

}  // namespace menutest
