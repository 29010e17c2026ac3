// The title screen through the real frame loop: logo, fade-in, menu keys,
// the start transition and the entries that open other screens.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "support/headless.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes v most significant byte first, which PNG lengths, sizes and CRCs and the zlib Adler-32
// trailer all need. For example, 0x0102 becomes 00 00 01 02.
void append32be(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

// Bitwise CRC-32 with the reflected polynomial and final inversion that PNG chunks carry. The mask
// 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
// applied without a branch.
uint32_t crc32(const unsigned char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A small one-colour PNG (stored deflate blocks, so no compressor needed).
Bytes solidPng(int w, int h) {
  // Each row is a filter byte 0 (no filtering) followed by w identical RGBA pixels, so an 8 by 8
  // picture is 8 × 33 = 264 bytes.
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) raw.insert(raw.end(), {0x40, 0x80, 0xC0, 0xFF});
  }
  // zlib header bytes. The stream then holds stored blocks of at most 65535 bytes each.
  Bytes z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size();) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // The block header byte is 1 only on the last block, so the 264 bytes of an 8 by 8 picture
    // make a single block flagged 1.
    z.push_back(at + n == raw.size() ? 1 : 0);
    // LEN and then its one's complement NLEN, both little-endian as deflate requires.
    z.insert(z.end(), {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                       static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  }
  // Adler-32 of the uncompressed bytes, taken modulo 65521, closes the zlib stream in big-endian
  // order.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  append32be(z, (b << 16) | a);

  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Each chunk is written as length, type, body, and then a CRC taken over the type and body but
  // not the length.
  auto chunk = [&png](const char* type, const Bytes& body) {
    append32be(png, static_cast<uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    append32be(png, crc32(typed.data(), typed.size()));
  };
  Bytes ihdr;
  append32be(ihdr, static_cast<uint32_t>(w));
  append32be(ihdr, static_cast<uint32_t>(h));
  // Bit depth 8 and colour type 6 (RGBA), then the default compression and filter methods and no
  // interlace.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  return png;
}

// Half a second of a quiet 16-bit mono tone.
Bytes toneWav() {
  // 22050 Hz mono at 16 bits, so half a second is 11025 samples and 22050 data bytes.
  const uint32_t rate = 22050, samples = rate / 2, dataBytes = samples * 2;
  Bytes w;
  auto le = [&w](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
  // data.
  le(36 + dataBytes, 4);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The fmt chunk is 16 bytes: PCM format 1, one channel, the rate, a byte rate of rate × 2, block
  // align 2, and 16 bits per sample.
  le(16, 4);
  le(1, 2);
  le(1, 2);
  le(rate, 4);
  le(rate * 2, 4);
  le(2, 2);
  le(16, 2);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  le(dataBytes, 4);
  for (uint32_t i = 0; i < samples; ++i)
    le(static_cast<uint32_t>(static_cast<int16_t>((i / 50) % 2 ? 800 : -800)), 2);
  return w;
}

// What the entries to other screens were asked to build.
struct Opened {
  std::string screen;
  std::string argument;
  // Goes up on each construction, so tests can tell whether a screen was built and how many were.
  int count = 0;
} opened;

// A minimal controller returned by the factory entries the tests install. It sets game, data and
// draw itself and records in the global opened what it was asked to open.
struct OtherScreen : SceneController {
  explicit OtherScreen(Game* g, const std::string& screen, const std::string& argument) {
    game = g;
    data = new SceneData();
    draw = new SceneDraw(data);
    opened.screen = screen;
    opened.argument = argument;
    ++opened.count;
  }
};

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::useHeadlessDrivers();
    // The clock is set by hand, so frame timing follows the test's iterations and not the host's
    // real time.
    dxtest::useVirtualClock(true);
    dxtest::setClock(1000);
    dxtest::clearKeys();
    dxtest::setJoypad(0);
    dxtest::setWindowActive(true);
    testsupport::resetSession();
    // opened is a global, so each test starts it again from empty.
    opened = Opened();
    // The factory is saved and then emptied, so only the title scene is registered. Any entries a
    // test adds are dropped when TearDown restores the saved factory.
    savedFactory = sceneFactory();
    sceneFactory() = SceneFactory();
    registerTitleScene();

    // Every picture path gets the same 8 by 8 PNG, since the tests compare handles, positions and
    // blend values, not pixels.
    const Bytes png = solidPng(8, 8);
    for (const char* path :
         {"Resource/画像/背景/circle_logo.png", "Resource/画像/背景/title.png",
          "Resource/画像/背景/title_logo.png", "Resource/画像/システム関連/up_light.png",
          "Resource/画像/システム関連/up.png", "Resource/画像/システム関連/down_light.png",
          "Resource/画像/システム関連/down.png", "Resource/画像/システム関連/start.png",
          "Resource/画像/システム関連/collection.png", "Resource/画像/システム関連/option.png",
          "Resource/画像/システム関連/game_end.png"}) {
      dir.write(path, png);
    }
    // Every sound path, the music included, gets the same WAV bytes.
    const Bytes wav = toneWav();
    for (const char* path : {"Resource/音響/SE/cursol01.wav", "Resource/音響/SE/game_start.wav",
                             "Resource/音響/SE/circle_voice.wav", "Resource/音響/BGM/Brindlewick.mp3"}) {
      dir.write(path, wav);
    }
    // Tracing is switched on before startUp, and clearTrace drops anything left from earlier
    // tests.
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    game.startUp();
    ASSERT_EQ(dxProcessMessages(), 0);
  }

  void TearDown() override {
    game.shutDown();
    game.clearScenes();
    sceneFactory() = savedFactory;
    dxtest::clearKeys();
    dxtest::enableTrace(false);
    dxtest::clearTrace();
    testsupport::resetSession();
  }

  // One iteration of the loop with exactly these keys down.
  bool frame(std::initializer_list<int> keys = {}) {
    // Keys are cleared first, so any key not listed is up. Holding a key over several frames means
    // listing it in every call.
    dxtest::clearKeys();
    for (int k : keys) dxtest::setKey(k, true);
    // The trace is cleared before the iteration, so afterwards drawTrace and soundTrace hold only
    // this frame's calls.
    dxtest::clearTrace();
    // The tests expect this to be false once the game has quit.
    return game.iterate();
  }
  // Runs frames until the update about to run sees activeFrameCount == f.
  void runUntil(unsigned f) {
    while (session().activeFrameCount < f) ASSERT_TRUE(frame());
  }
  TitleSceneController* title() const {
    // Slot 0 holds the bottom scene. dynamic_cast yields null once another controller has replaced
    // the title there.
    return dynamic_cast<TitleSceneController*>(game.sceneStack->slots[0]);
  }
  // Valid only while title() is non-null.
  TitleSceneData& titleData() const { return *static_cast<TitleSceneData*>(title()->data); }
  // Space skips the logo; past frame 85 the menu takes input at once.
  void toMenu() {
    // 100 lies past 85, so a single Space frame is enough and no fade-in wait follows.
    runUntil(100);
    ASSERT_TRUE(frame({DIK_SPACE}));
    ASSERT_EQ(title()->mode, TITLE_MENU);
  }
  // The blend parameter of the first draw of that picture this frame.
  int blendOf(int handle) const {
    // Returns -1 when the picture was not drawn this frame, which the tests use to check that
    // something is absent.
    for (const dxtest::DrawCall& c : dxtest::drawTrace()) {
      if (c.handle == handle) return c.blendParam;
    }
    return -1;
  }
  int soundOps(const std::string& op, int handle) const {
    int n = 0;
    // The bool adds as 0 or 1, counting matching calls in this frame's trace only.
    for (const dxtest::SoundCall& c : dxtest::soundTrace()) n += c.op == op && c.handle == handle;
    return n;
  }

  testsupport::TempDir dir;
  // dir is declared before here, so the directory exists before here is given its path.
  testsupport::ChangeDir here{dir.path()};
  SceneFactory savedFactory;
  // game is declared last, so it is destroyed first.
  Game game;
};

TEST_F(TitleTest, LogoFadesInHoldsAndFadesOutWithTheVoiceOnce) {
  ASSERT_NE(title(), nullptr);
  EXPECT_EQ(theGame, &game);
  const int logo = titleData().logoImage;
  ASSERT_GT(logo, 0);
  // (frame, opacity of the logo)
  const std::pair<unsigned, int> steps[] = {{0, 0},     {40, 120}, {85, 255}, {150, 255},
                                            {170, 155}, {201, 0},  {259, 0}};
  // The table reads as 3 per frame up to 255 at frame 85, then held, then 5 per frame down from
  // 150: frame 170 gives 255 − 5 × 20 = 155 and frame 201 gives 0. The voice is counted on every
  // frame, including the frames between the checked ones.
  int voices = 0;
  for (auto [f, alpha] : steps) {
    SCOPED_TRACE(f);
    while (session().activeFrameCount < f) {
      ASSERT_TRUE(frame());
      for (const dxtest::SoundCall& c : dxtest::soundTrace()) voices += c.op == "music";
    }
    ASSERT_TRUE(frame());
    for (const dxtest::SoundCall& c : dxtest::soundTrace()) voices += c.op == "music";
    EXPECT_EQ(title()->mode, TITLE_LOGO);
    EXPECT_EQ(blendOf(logo), alpha);
    EXPECT_EQ(blendOf(titleData().titleImage), -1) << "only the logo is drawn";
  }
  EXPECT_EQ(voices, 1);

  // The fade-in begins on frame 261, once the logo is over.
  runUntil(261);
  ASSERT_TRUE(frame());
  EXPECT_EQ(title()->mode, TITLE_FADE_IN);
  // phaseStart holds the frame count that the first fade-in update saw.
  EXPECT_EQ(title()->phaseStart, 261u);
  EXPECT_EQ(soundOps("play", titleData().bgm), 1) << "the music starts with the fade-in";
  // 40 frames in, the title is at 3 × 40 = 120, the same rate as the logo's fade-in, and the Down
  // press is ignored.
  runUntil(261 + 40);
  ASSERT_TRUE(frame({DIK_DOWN}));
  EXPECT_EQ(blendOf(titleData().titleImage), 120);
  EXPECT_EQ(titleData().cursor, MENU_START) << "no menu input while fading in";
  // The menu opens on the 86th frame of the fade-in, one past the 85 frames that reach 255.
  runUntil(261 + 86);
  ASSERT_TRUE(frame());
  EXPECT_EQ(title()->mode, TITLE_MENU);
  EXPECT_EQ(blendOf(titleData().titleImage), 255);

  // A title built later skips the logo and the voice.
  game.changeScene(new TitleSceneController(&game), 1, 0);
  ASSERT_TRUE(frame());
  EXPECT_EQ(title()->mode, TITLE_FADE_IN);
  // One frame has run since then, so its phaseStart is the current count minus one.
  EXPECT_EQ(title()->phaseStart, session().activeFrameCount - 1);
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(frame());
    for (const dxtest::SoundCall& c : dxtest::soundTrace()) EXPECT_NE(c.op, "music");
  }
}

TEST_F(TitleTest, SpaceSkipsTheLogo) {
  // Within the first 85 frames the fade-in goes on from 3 x f.
  runUntil(40);
  ASSERT_TRUE(frame({DIK_SPACE}));
  EXPECT_EQ(title()->mode, TITLE_FADE_IN);
  // The fade-in keeps the logo's frame count: it shows 3 × 40 = 120 at once rather than restarting
  // from 0.
  EXPECT_EQ(blendOf(titleData().titleImage), 120);
  // So the menu still opens at 86, the same frame as without the skip.
  runUntil(86);
  ASSERT_TRUE(frame());
  EXPECT_EQ(title()->mode, TITLE_MENU);
}

TEST_F(TitleTest, SpaceLateInTheLogoOpensTheMenuAtOnce) {
  runUntil(100);
  ASSERT_TRUE(frame({DIK_SPACE}));
  // Past 85 the fade-in would already be complete, so the title is fully opaque at once and the
  // music starts once.
  EXPECT_EQ(title()->mode, TITLE_MENU);
  EXPECT_EQ(blendOf(titleData().titleImage), 255);
  EXPECT_EQ(soundOps("play", titleData().bgm), 1);
}

TEST_F(TitleTest, MenuDrawsAtItsPlacesAndMovesWithTheRepeatRule) {
  toMenu();
  ASSERT_TRUE(frame());
  const TitleSceneData& d = titleData();
  struct Place {
    int handle, x, y;
  };
  const Place places[] = {{d.titleImage, 0, 0},
                          {d.titleLogoImage, 0, 0},
                          {d.menuImages[0], 285, 500},
                          {d.upArrowImages[0], 380, 480},
                          {d.downArrowImages[0], 380, 560}};
  // The menu frame draws exactly five pictures, in this order. Only the first corner of each is
  // compared.
  ASSERT_EQ(dxtest::drawTrace().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(dxtest::drawTrace()[i].handle, places[i].handle) << i;
    EXPECT_EQ(dxtest::drawTrace()[i].x[0], places[i].x) << i;
    EXPECT_EQ(dxtest::drawTrace()[i].y[0], places[i].y) << i;
  }
  // 75 % of the 0..255 scale, set on every drawn frame.
  std::vector<int> volumes;
  for (const dxtest::SoundCall& c : dxtest::soundTrace()) {
    if (c.op == "volume" && c.handle == d.bgm) volumes.push_back(c.arg);
  }
  // 191 is 255 × 75 / 100 = 191.25, truncated, and this frame makes exactly one volume call.
  EXPECT_EQ(volumes, std::vector<int>{191});

  // Down held: moves on hold frames 1, 15, 20, 25 and wraps to start.
  std::vector<int> moves;
  // Down stays held for 25 consecutive frames. The first move comes on the press, the next after a
  // 14-frame wait, and then one every 5 frames.
  for (int hold = 1; hold <= 25; ++hold) {
    ASSERT_TRUE(frame({DIK_DOWN}));
    if (titleData().downMoved) {
      moves.push_back(hold);
      EXPECT_EQ(blendOf(d.downArrowImages[1]), 255) << "the plain arrow shows on a move";
    }
  }
  EXPECT_EQ(moves, (std::vector<int>{1, 15, 20, 25}));
  // Four moves from start lead back to start, so the menu has four entries and wraps at the
  // bottom.
  EXPECT_EQ(titleData().cursor, MENU_START);
  // A frame with no keys releases Down, so the following Up counts as a new press and wraps from
  // start to game end.
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame({DIK_UP}));
  EXPECT_EQ(titleData().cursor, MENU_GAME_END);
  EXPECT_EQ(titleData().upMoved, 1);
  // The cursor sound plays once, on that move frame.
  EXPECT_EQ(soundOps("play", d.cursorSound), 1);
}

TEST_F(TitleTest, ConfirmNeedsTheSecondFrameOfHolding) {
  toMenu();
  ASSERT_TRUE(frame({DIK_UP}));  // game end
  // Z and Return are each tried with three separate one-frame presses, each followed by a release.
  for (int key : {DIK_Z, DIK_RETURN}) {
    // Taps never confirm.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(frame({key}));
      ASSERT_TRUE(frame());
    }
    EXPECT_EQ(game.quit, 0);
  }
  ASSERT_TRUE(frame({DIK_RETURN}));
  EXPECT_EQ(game.quit, 0);
  // The second consecutive held frame confirms game end and sets quit.
  ASSERT_TRUE(frame({DIK_RETURN}));
  EXPECT_EQ(game.quit, 1);
  EXPECT_FALSE(frame({DIK_RETURN})) << "the loop ends on its next test";
}

TEST_F(TitleTest, StartWavesOutIntoTheStageSelect) {
  toMenu();
  // Without a stage select the entry does nothing.
  ASSERT_TRUE(frame({DIK_Z}));
  ASSERT_TRUE(frame({DIK_Z}));
  EXPECT_EQ(title()->mode, TITLE_MENU);

  sceneFactory().stageSelect = [](Game* g) -> SceneController* {
    return new OtherScreen(g, "stageSelect", "");
  };
  // A release frame, so the next two Z frames form a fresh hold.
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame({DIK_Z}));
  // The count read before the confirming frame is the one that frame's update sees, and phaseStart
  // must equal it.
  const unsigned start = session().activeFrameCount;
  ASSERT_TRUE(frame({DIK_Z}));
  TitleSceneData& d = titleData();
  EXPECT_EQ(title()->mode, TITLE_STARTING);
  EXPECT_EQ(title()->phaseStart, start);
  // On confirm the music stops and the start sound plays, each once, within that same frame.
  EXPECT_EQ(soundOps("stop", d.bgm), 1);
  EXPECT_EQ(soundOps("play", d.startSound), 1);

  // The wave: 299 even rows, amplitude growing by 2 a frame.
  ASSERT_TRUE(frame());
  std::vector<dxtest::DrawCall> rows;
  for (const dxtest::DrawCall& c : dxtest::drawTrace()) {
    if (c.op == "part") rows.push_back(c);
  }
  // 299 rows at y = 0, 2, …, 596, each drawn as a part of a picture.
  ASSERT_EQ(rows.size(), 299u);
  // Every 37th row is checked: r = 0, 37, …, 296, which is nine rows. i = 2r serves as both the
  // row's y and the cosine's input.
  for (size_t r = 0; r < rows.size(); r += 37) {
    const int i = static_cast<int>(2 * r);
    EXPECT_EQ(rows[r].y[0], i);
    // On this first frame after the confirm the amplitude is 2, and the angle uses pi at float
    // precision. For i = 0, 2 × cos(3/180 × pi) ≈ 1.997, which truncates to 1.
    EXPECT_EQ(rows[r].x[0], static_cast<int>(2 * std::cos((1 + i) / 180.0 * 3.1415927410125732 * 3))) << i;
    EXPECT_EQ(rows[r].blendParam, 255) << "still for 120 frames";
  }
  while (session().activeFrameCount < start + 150) ASSERT_TRUE(frame());
  // The last update saw start + 149, so the opacity is 3 × (205 − 149) = 168. It falls by 3 a
  // frame and reaches 0 at 205.
  EXPECT_EQ(blendOf(d.titleImage), 3 * (205 - 149)) << "then fading out";
  // The bound makes the test fail, rather than loop forever, if the stage select is never built.
  while (opened.count == 0) {
    ASSERT_LE(session().activeFrameCount, start + 221);
    ASSERT_TRUE(frame());
  }
  EXPECT_EQ(session().activeFrameCount, start + 222) << "replaced on the 221st frame after the confirm";
  EXPECT_EQ(opened.screen, "stageSelect");
  // The stage select took slot 0, so no title is found there.
  EXPECT_EQ(title(), nullptr);
}

TEST_F(TitleTest, OptionOpensOverTheTitleAndCollectionReplacesIt) {
  sceneFactory().option = [](Game* g, int fromBattle) -> SceneController* {
    // fromBattle is recorded as text, and coming from the title it reads as 0.
    return new OtherScreen(g, "option", std::to_string(fromBattle));
  };
  sceneFactory().collection = [](Game* g) -> SceneController* {
    return new OtherScreen(g, "collection", "");
  };
  toMenu();
  ASSERT_TRUE(frame({DIK_DOWN}));
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame({DIK_DOWN}));  // option
  ASSERT_TRUE(frame());
  // Two held Z frames confirm the option entry.
  ASSERT_TRUE(frame({DIK_Z}));
  ASSERT_TRUE(frame({DIK_Z}));
  EXPECT_EQ(opened.screen, "option");
  EXPECT_EQ(opened.argument, "0");
  // The option sits in slot 1, above the title that stays in slot 0.
  ASSERT_NE(game.sceneStack->slots[1], nullptr);
  EXPECT_TRUE(session().overlayActive) << "the overlay keeps the title's sounds";
  EXPECT_EQ(title()->updateFlag, 0);
  ASSERT_TRUE(frame({DIK_UP}));
  EXPECT_EQ(titleData().cursor, MENU_OPTION) << "the title stops updating below the overlay";
  EXPECT_EQ(blendOf(titleData().titleImage), 255) << "and is still drawn";

  // The music plays on under the overlay and follows the volume at once.
  EXPECT_EQ(soundOps("stop", titleData().bgm), 0);
  // At 40 the volume call carries 255 × 40 / 100 = 102.
  session().bgmVolume = 40;
  ASSERT_TRUE(frame());
  std::vector<int> volumes;
  for (const dxtest::SoundCall& c : dxtest::soundTrace()) {
    if (c.op == "volume" && c.handle == titleData().bgm) volumes.push_back(c.arg);
  }
  EXPECT_EQ(volumes, std::vector<int>{102});
  // Set back to 75 before the overlay is removed.
  session().bgmVolume = 75;

  // With the overlay gone the title updates again, so the Up press moves the cursor from option to
  // collection.
  game.popOverlay();
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame({DIK_UP}));  // collection
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame({DIK_RETURN}));
  ASSERT_TRUE(frame({DIK_RETURN}));
  EXPECT_EQ(opened.screen, "collection");
  EXPECT_EQ(title(), nullptr);
}

TEST_F(TitleTest, DebugStageJumpsOnlyOnTheOptionEntry) {
  sceneFactory().battle = [](Game* g, const std::string& stage) -> SceneController* {
    return new OtherScreen(g, "battle", stage);
  };
  toMenu();
  // Debug mode is on but the cursor is on start, so the 3 key opens nothing.
  session().debugMode = true;
  ASSERT_TRUE(frame({DIK_3}));
  EXPECT_EQ(opened.count, 0) << "the cursor is on start";
  ASSERT_TRUE(frame({DIK_DOWN}));
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame({DIK_DOWN}));
  // The cursor is now on option but debug mode is off, so 3 opens nothing here either.
  session().debugMode = false;
  ASSERT_TRUE(frame({DIK_3}));
  EXPECT_EQ(opened.count, 0) << "only in debug mode";
  session().debugMode = true;
  // With debug mode on and the cursor on option, E opens the battle with "STAGE13" in this frame.
  // It replaces the title and stops the music once.
  ASSERT_TRUE(frame({DIK_E}));
  EXPECT_EQ(opened.screen, "battle");
  EXPECT_EQ(opened.argument, "STAGE13");
  EXPECT_EQ(title(), nullptr);
  int stops = 0;
  for (const dxtest::SoundCall& c : dxtest::soundTrace()) stops += c.op == "stopmusic";
  EXPECT_EQ(stops, 1);
}

TEST_F(TitleTest, DebugJumpNeverReplacesTheOptionJustOpened) {
  sceneFactory().battle = [](Game* g, const std::string& stage) -> SceneController* {
    return new OtherScreen(g, "battle", stage);
  };
  sceneFactory().option = [](Game* g, int fromBattle) -> SceneController* {
    return new OtherScreen(g, "option", std::to_string(fromBattle));
  };
  toMenu();
  ASSERT_TRUE(frame({DIK_DOWN}));
  ASSERT_TRUE(frame());
  ASSERT_TRUE(frame({DIK_DOWN}));  // option
  session().debugMode = true;
  ASSERT_TRUE(frame({DIK_Z}));
  ASSERT_TRUE(frame({DIK_Z, DIK_3}));  // Z confirms on its second frame, 3 is pressed
  EXPECT_EQ(opened.screen, "option");
  EXPECT_EQ(opened.count, 1);
  // The option overlay opened and the title remains in slot 0, so no battle replaced it on the
  // frame that 3 was pressed.
  EXPECT_NE(title(), nullptr);
  EXPECT_NE(game.sceneStack->slots[1], nullptr);
}

}  // namespace
