// Handle rules: typed, never 0, never reused; -1, 0, stale and wrong-typed
// handles do nothing.
#include <png.h>

#include <cstdio>
#include <set>

#include "fixtures.h"
#include "platform/internal.h"

using namespace fixtures;

namespace {

class HandleTest : public PlatformTest {};

// Three rounds each make one picture, font, file and text-field handle, so twelve values in all.
// Every one must be positive and none may repeat across rounds, even though each round ends by
// releasing them singly and then clearing the picture and font tables.
TEST_F(HandleTest, HandlesAreTypedNeverZeroNeverReused) {
  ASSERT_TRUE(writePng(dir + "a.png", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)));
  writeBytes(dir + "f.bin", "abc");
  std::set<int> seen;
  for (int round = 0; round < 3; ++round) {
    const int pic = dxLoadImage(game(dir + "a.png").c_str());
    const int font = dxCreateFont(nullptr, 16, 3, FONT_ANTIALIAS);
    const int file = dxOpenFile(game(dir + "f.bin").c_str());
    const int field = dxCreateTextInput(30, 1, 0, 0, 0);
    for (int h : {pic, font, file, field}) {
      EXPECT_GT(h, 0);
      // set::insert gives false in .second when the value is already present, so any handle number
      // that comes back fails here and is printed.
      EXPECT_TRUE(seen.insert(h).second) << "reused " << h;
    }
    EXPECT_EQ(platform::handleType(pic), platform::HANDLE_PICTURE);
    EXPECT_EQ(platform::handleType(font), platform::HANDLE_FONT);
    EXPECT_EQ(platform::handleType(file), platform::HANDLE_FILE);
    EXPECT_EQ(platform::handleType(field), platform::HANDLE_TEXT_INPUT);
    dxDeleteImage(pic);
    dxDeleteHandle(font);
    dxDeleteHandle(file);
    dxDeleteTextInput(field);
    // The bulk clears run after the single deletes, so reuse is checked after both kinds of
    // release.
    dxDeleteAllImages();
    dxResetFonts();
  }
}

// A long session loads thousands of pictures and sounds: the path kept for
// each handle goes with it, whichever way it is deleted.
TEST_F(HandleTest, ADeletedHandleForgetsItsPath) {
  // A 4 x 2 picture, so the sheet call below can split it into two 2 x 2 pieces.
  ASSERT_TRUE(writePng(dir + "a.png", 4, 2, std::vector<uint32_t>(8, 0xFFFFFFFF)));
  const std::string path = game(dir + "a.png");
  const int one = dxLoadImage(path.c_str());
  int pieces[2] = {0, 0};
  // Judging by the calls in these tests, the arguments after the path are the piece count,
  // columns, rows, piece width and height, and the array that receives the pieces.
  ASSERT_EQ(dxLoadImageSheet(path.c_str(), 2, 2, 1, 2, 2, pieces), 0);
  const int kept = dxLoadImage(path.c_str());
  // All four handles, whether from a single load or a sheet, keep the same path.
  for (int h : {one, pieces[0], pieces[1], kept}) EXPECT_EQ(dxtest::handlePath(h), path) << h;
  dxDeleteImage(one);
  // Deleting the sheet through its first piece also clears the path of the second piece, as the
  // check below shows.
  dxDeleteImageSheet(pieces[0]);
  for (int h : {one, pieces[0], pieces[1]}) EXPECT_EQ(dxtest::handlePath(h), "") << h;
  EXPECT_EQ(dxtest::handlePath(kept), path);
  // The bulk delete reaches the one picture that was still live.
  dxDeleteAllImages();
  EXPECT_EQ(dxtest::handlePath(kept), "");
}

// The bad values are -1, 0, a deleted picture, a live font of the wrong type, a bare sound handle
// with nothing loaded behind it, and a number never handed out.
TEST_F(HandleTest, BadHandlesDoNothing) {
  ASSERT_TRUE(writePng(dir + "a.png", 3, 2, std::vector<uint32_t>(6, 0xFFFFFFFF)));
  const int live = dxLoadImage(game(dir + "a.png").c_str());
  const int stale = dxLoadImage(game(dir + "a.png").c_str());
  ASSERT_EQ(dxDeleteImage(stale), 0);
  const int font = dxCreateFont(nullptr, 16, 3, FONT_ANTIALIAS);
  const int sound = platform::newHandle(platform::HANDLE_SOUND);
  // With tracing on, any draw that gets through is recorded, and the check after the loop needs
  // the trace to be empty.
  dxtest::enableTrace(true);
  for (int bad : {-1, 0, stale, font, sound, 12345}) {
    // Both start at 7, so the checks below show that the call writes 0 rather than leaving them
    // untouched.
    int w = 7, h = 7;
    dxGetImageSize(bad, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    dxDrawImage(0, 0, bad, 1);
    dxDrawImageQuad(0, 0, 1, 0, 1, 1, 0, 1, bad, 1);
    // The second picture in the wipe is live, so only the bad handle can be the reason nothing is
    // drawn.
    dxDrawImageRuleWipe(0, 0, bad, 0, live, 10, 255);
    EXPECT_EQ(dxApplyImageFilter(bad, FILTER_HSB, 0, 10, 0, 0), -1);
    EXPECT_EQ(dxDeleteImage(bad), -1);
    EXPECT_EQ(dxDeleteImageSheet(bad), -1);
    EXPECT_EQ(dxGetTextInputState(bad), TEXT_INPUT_NONE);
    EXPECT_EQ(dxReadFile(&w, 4, bad), 0);
  }
  EXPECT_TRUE(dxtest::drawTrace().empty());
  // A font handle given to dxDeleteImage stayed alive.
  EXPECT_EQ(dxDrawTextWithFont(0, 0, "a", 0, font), 0);
  int w = 0, h = 0;
  // The live 3 x 2 picture is untouched by the stale delete and by every call in the loop.
  dxGetImageSize(live, &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
}

// The five names cover a PNG signature followed by junk, a zero-byte file, a JPEG marker followed
// by junk, a file never written and a name with no extension.
TEST_F(HandleTest, FailedLoadsGiveMinusOne) {
  writeBytes(dir + "garbage.png", "\x89PNG\r\n\x1a\nnot really");
  writeBytes(dir + "empty.png", "");
  writeBytes(dir + "text.jpg", "\xFF\xD8\xFF garbage");
  for (const char* name : {"garbage.png", "empty.png", "text.jpg", "missing.png", "none"}) {
    EXPECT_EQ(dxLoadImage(game(dir + name).c_str()), -1) << name;
  }
  EXPECT_EQ(dxLoadImage(nullptr), -1);
  EXPECT_EQ(dxLoadImage(""), -1);
  // Opening a file that does not exist gives 0, while a failed picture load gives -1 and a failed
  // size query also gives -1.
  EXPECT_EQ(dxOpenFile(game(dir + "missing.bin").c_str()), 0);
  EXPECT_EQ(dxGetFileSize(game(dir + "missing.bin").c_str()), -1);
}

// Counts the lines on stderr that contain a piece of text.
int linesWith(const std::string& err, const std::string& piece) {
  int n = 0;
  // Each search restarts one character past the previous hit, and n counts the hits.
  for (size_t at = err.find(piece); at != std::string::npos; at = err.find(piece, at + 1)) ++n;
  return n;
}

// Three rounds repeat the same failing calls, including an asynchronous load of a missing path.
// Each failing path may be reported only once over the whole capture.
TEST_F(HandleTest, EachFailureIsReportedOnceARun) {
  writeBytes(dir + "garbage.png", "\x89PNG\r\n\x1a\nnot really");
  writeBytes(dir + "garbage.wav", "RIFF garbage");
  writeBytes(dir + "garbage.ttf", "not a font");
  ::testing::internal::CaptureStderr();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(dxLoadImage(game(dir + "missing.png").c_str()), -1);
    EXPECT_EQ(dxLoadImage(game(dir + "garbage.png").c_str()), -1);
    EXPECT_EQ(dxLoadImage(game(dir + "missing.ogv").c_str()), -1);
    EXPECT_EQ(dxLoadSound(game(dir + "garbage.wav").c_str(), 3, -1), -1);
    EXPECT_EQ(dxAddFontFile(game(dir + "missing.ttf").c_str()), 0);
    EXPECT_EQ(dxAddFontFile(game(dir + "garbage.ttf").c_str()), 0);
    // The asynchronous load of an already failed path still returns -1 at once, and it shares that
    // path's single report.
    dxSetAsyncLoad(1);
    EXPECT_EQ(dxLoadImage(game(dir + "missing.png").c_str()), -1);
    dxSetAsyncLoad(0);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  for (const char* name : {"missing.png", "garbage.png", "missing.ogv", "garbage.wav", "garbage.ttf"}) {
    // On a mismatch the whole capture is printed, to show what was reported.
    EXPECT_EQ(linesWith(err, dir + name), 1) << name << "\n" << err;
  }
  // The original fonts are not shipped: a missing font file is expected.
  EXPECT_EQ(linesWith(err, dir + "missing.ttf"), 0) << err;
  // Another path still gets its own line.
  ::testing::internal::CaptureStderr();
  // A path not seen before is still reported after all the earlier failures, so reports are held
  // back per path and not all at once.
  EXPECT_EQ(dxLoadImage(game(dir + "other.png").c_str()), -1);
  EXPECT_EQ(linesWith(::testing::internal::GetCapturedStderr(), dir + "other.png"), 1);
}

TEST_F(HandleTest, TruncatedPicturesFailSafely) {
  std::vector<uint32_t> px(32 * 32);
  // Opaque pixels whose colour is spread from the index, so the compressed files are large enough
  // for the cuts below to land inside picture data.
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
  ASSERT_TRUE(writePng(dir + "full.png", 32, 32, px));
  ASSERT_TRUE(writeJpeg(dir + "full.jpg", 32, 32, px));
  for (const char* name : {"full.png", "full.jpg"}) {
    const std::string bytes = readBytes(dir + name);
    ASSERT_GT(bytes.size(), 100u);
    // Each file is cut at a quarter, at half, and three bytes short of its end.
    for (size_t cut : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 3}) {
      writeBytes(dir + "cut.bin", bytes.substr(0, cut));
      const int h = dxLoadImage(game(dir + "cut.bin").c_str());
      if (h != -1) dxDrawImage(0, 0, h, 1);  // libjpeg may pad a cut file: still safe
    }
    // Flipped bytes in the middle.
    std::string bad = bytes;
    // Every seventh byte from offset 40 is XORed, so the file still begins as its format while the
    // data after it is damaged.
    for (size_t i = 40; i < bad.size(); i += 7) bad[i] = (char)(bad[i] ^ 0x5A);
    writeBytes(dir + "bad.bin", bad);
    // The test passes as long as loading and drawing complete, whether the load is refused or
    // gives a handle.
    const int h = dxLoadImage(game(dir + "bad.bin").c_str());
    if (h != -1) dxDrawImage(0, 0, h, 1);
  }
}

TEST_F(HandleTest, HeadersClaimingHugePicturesAreRefused) {
  // A PNG whose header says 16000 x 16000, cut after its first row.
  {
    FILE* fp = std::fopen((dir + "huge.png").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, fp);
    // 16000 x 16000 RGBA would take 16000 * 16000 * 4 = 1,024,000,000 bytes if it were decoded.
    png_set_IHDR(png, info, 16000, 16000, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(16000 * 4, 0);
    // Only the first row is written and png_write_end is never called, so the file stops partway
    // through its picture data.
    png_write_row(png, row.data());
    png_write_flush(png);
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
  }
  EXPECT_EQ(dxLoadImage(game(dir + "huge.png").c_str()), -1);

  // A small JPEG whose frame header is patched to 16000 x 16000.
  ASSERT_TRUE(writeJpeg(dir + "small.jpg", 8, 8, std::vector<uint32_t>(64, 0xFF808080)));
  std::string bytes = readBytes(dir + "small.jpg");
  // Under the JPEG standard, the baseline frame marker FF C0 is followed by a two-byte length and
  // a precision byte, then big-endian height at +5 and width at +7.
  const size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // 16000 is 0x3E80, so the high byte is 62 and the low byte is 128, and 62 * 256 + 128 = 16000.
  bytes[sof + 5] = bytes[sof + 7] = (char)(16000 >> 8);
  bytes[sof + 6] = bytes[sof + 8] = (char)(16000 & 0xFF);
  writeBytes(dir + "huge.jpg", bytes);
  EXPECT_EQ(dxLoadImage(game(dir + "huge.jpg").c_str()), -1);
  int pieces[4];
  // Each of these requests on the 8 x 8 JPEG is refused: pieces of 1 << 20 = 1,048,576 pixels a
  // side, four pieces asked of a 1 x 1 grid, a count of zero, and no output array.
  EXPECT_EQ(dxLoadImageSheet(game(dir + "small.jpg").c_str(), 4, 2, 2, 1 << 20, 1 << 20, pieces), -1);
  EXPECT_EQ(dxLoadImageSheet(game(dir + "small.jpg").c_str(), 4, 1, 1, 4, 4, pieces), -1);
  EXPECT_EQ(dxLoadImageSheet(game(dir + "small.jpg").c_str(), 0, 1, 1, 4, 4, pieces), -1);
  EXPECT_EQ(dxLoadImageSheet(game(dir + "small.jpg").c_str(), 1, 1, 1, 4, 4, nullptr), -1);
}

// A plain test with no fixture, so dxStart never runs.
TEST(HandleBeforeStart, FilesColoursAndLogWorkWithoutAWindow) {
  const std::string dir = makeTempDir();
  writeBytes(dir + "save.bin", "12345");
  // 255 and 20 become the bytes 0xFF and 0x14, packed here as red, green, blue from high to low.
  EXPECT_EQ(dxGetColor(255, 20, 20), 0xFF1414);
  EXPECT_EQ(dxGetFileSize(game(dir + "save.bin").c_str()), 5);
  const int f = dxOpenFile(game(dir + "save.bin").c_str());
  ASSERT_GT(f, 0);
  // Six zeroed bytes with only five read, so the sixth stays 0 and ends the string for
  // EXPECT_STREQ.
  char* buf = static_cast<char*>(dxAllocZeroed(6));
  EXPECT_EQ(dxReadFile(buf, 5, f), 5);
  EXPECT_STREQ(buf, "12345");
  dxFree(buf);
  EXPECT_EQ(dxDeleteHandle(f), 0);
  // A second delete of the same file handle returns -1.
  EXPECT_EQ(dxDeleteHandle(f), -1);
  dxLogText("log line\n");
  // Two locks in a row on one thread must not block, and each is matched by its own unlock.
  dxLock();
  dxLock();
  dxUnlock();
  dxUnlock();
  // Not started: the loop is told to stop.
  EXPECT_NE(dxProcessMessages(), 0);
  EXPECT_NE(dxClearScreen(), 0);
}

// Three complete start and end cycles, each loading, drawing and checking a frame.
TEST(Lifecycle, StartAndEndSeveralTimes) {
  const std::string dir = makeTempDir();
  ASSERT_TRUE(writePng(dir + "a.png", 2, 2, std::vector<uint32_t>(4, 0xFFFF0000)));
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(dxStart(), 0);
    EXPECT_EQ(dxProcessMessages(), 0);
    // Alpha blending is set before the load and replaced by no blending before the draw. The 2 x 2
    // red picture must then give full red at pixel (0, 0).
    dxSetBlendMode(BLEND_ALPHA, 100);
    const int h = dxLoadImage(game(dir + "a.png").c_str());
    ASSERT_GT(h, 0);
    dxClearScreen();
    dxSetBlendMode(BLEND_NONE, 255);
    dxDrawImage(0, 0, h, 1);
    dxDrawText(0, 10, "abc", 0xFFFFFF);
    dxFlipScreen();
    std::vector<uint32_t> frame;
    ASSERT_TRUE(dxtest::readFrame(frame));
    EXPECT_EQ(red(pixelAt(frame, 0, 0)), 255);
    // Window mode switches keep the pictures.
    dxSetWindowMode(0);
    EXPECT_EQ(dxIsWindowed(), 0);
    dxSetWindowMode(1);
    int w = 0, hh = 0;
    dxGetImageSize(h, &w, &hh);
    EXPECT_EQ(w, 2);
    dxEnd();
    // Everything was released.
    dxGetImageSize(h, &w, &hh);
    EXPECT_EQ(w, 0);
  }
}

// The hook receives the number of completed frames and returns whether to go on. It returns true
// for 0, 1 and 2 and false for 3, so the loop ends with frames at 3.
TEST(Lifecycle, FrameHookCountsCompletedFramesAndStopsTheLoop) {
  ASSERT_EQ(dxStart(), 0);
  std::vector<int> calls;
  dxtest::setFrameHook([&](int done) {
    calls.push_back(done);
    return done < 3;
  });
  int frames = 0;
  if (dxProcessMessages() == 0) {
    while (dxClearScreen() == 0) {
      dxFlipScreen();
      ++frames;
      if (dxProcessMessages() != 0) break;
    }
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
  dxEnd();
  // dxEnd clears the hook.
  ASSERT_EQ(dxStart(), 0);
  EXPECT_EQ(dxProcessMessages(), 0);
  EXPECT_EQ(calls.size(), 4u);
  dxEnd();
}

}  // namespace
