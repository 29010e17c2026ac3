// Placeholder pictures and sounds of the battle effects: every attacker's
// effect sheet or numbered pictures, the crystal-break frames of crystal
// magic, the golem-creation sheet, and the effect sounds. Pieces are drawn
// for additive blending: a glow that grows and fades over the frames, with
// the set's name and the frame number.
#include <algorithm>
#include <cstdint>
#include <string>

#include "content.h"

namespace {

using content::Canvas;
using content::ContentWriter;

const std::string kEffects = "Resource/画像/効果/";
const std::string kSounds = "Resource/音響/SE/";

uint32_t withAlpha(uint32_t colour, int alpha) {
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

// One frame k of n: rings that widen as the effect goes on.
Canvas effectPiece(int w, int h, uint32_t colour, const std::string& label, int k, int n) {
  Canvas c(w, h);
  const int maxR = std::min(w, h) / 2 - 2;
  const int r = std::max(4, maxR * (k + 1) / std::max(n, 1));
  const int fade = 230 - 120 * k / std::max(n, 1);
  c.circle(w / 2, h / 2, r, withAlpha(colour, fade / 3));
  c.circle(w / 2, h / 2, std::max(2, r * 2 / 3), withAlpha(colour, fade / 2));
  c.circle(w / 2, h / 2, std::max(1, r / 3), withAlpha(colour, fade));
  c.label(4, 4, label + std::to_string(k), 0xFFFFFFFF, 1);
  return c;
}

void sheet(ContentWriter& out, const char* file, int count, int perRow, int w, int h, uint32_t colour,
           const std::string& label) {
  const int rows = (count + perRow - 1) / perRow;
  Canvas s(perRow * w, rows * h);
  for (int i = 0; i < count; ++i)
    s.blit(effectPiece(w, h, colour, label, i, count), (i % perRow) * w, (i / perRow) * h);
  out.picture((kEffects + file).c_str(), s);
}

// Files name(first) .. name(last), one picture each.
void numbered(ContentWriter& out, const std::string& name, int first, int last, int w, int h, uint32_t colour,
              const std::string& label) {
  for (int n = first; n <= last; ++n) {
    out.picture((kEffects + name + "(" + std::to_string(n) + ").png").c_str(),
                effectPiece(w, h, colour, label, n - first, last - first + 1));
  }
}

void effects(ContentWriter& out) {
  // The heroine's fire ball: a ball in the middle of a 240 x 240 frame.
  numbered(out, "火の玉/efe", 2, 30, 240, 240, 0xFFFF7020, "FIREBALL ");
  // Crystal magic: stretched over the whole screen, so faint.
  for (int n = 80; n >= 2; n -= 2) {
    Canvas c(200, 150);
    const int k = (80 - n) / 2;
    c.circle(100, 75, 10 + k * 2, withAlpha(0xFF60C0FF, 90 - k * 2));
    c.circle(100, 75, 4 + k, withAlpha(0xFFFFFFFF, 110 - k * 2));
    c.label(4, 4, "CRYSTAL BREAK " + std::to_string(n), 0xFFFFFFFF, 1);
    out.picture((kEffects + "クリスタル/crystalBreak(" + std::to_string(n) + ").png").c_str(), c);
  }
  sheet(out, "golemCreate.png", 10, 10, 120, 120, 0xFF80FF80, "CREATE ");
  sheet(out, "golemAttack.png", 7, 7, 120, 120, 0xFFC0A060, "GOLEM ");
  sheet(out, "rabbitAttack.png", 8, 8, 120, 120, 0xFFE0E0E0, "RABBIT ");
  sheet(out, "beeAttack.png", 9, 9, 120, 120, 0xFFFFE040, "BEE ");
  sheet(out, "darkMagic.png", 10, 10, 120, 120, 0xFF9040FF, "DARK ");
  numbered(out, "氷/氷魔法", 1, 30, 480, 400, 0xFF80E0FF, "ICE ");
  sheet(out, "pornAttack.png", 5, 5, 64, 80, 0xFFB0B0B0, "PAWN ");
  numbered(out, "炎/炎", 1, 27, 480, 400, 0xFFFF5010, "FIRE ");
  sheet(out, "pipo-btleffect102a.png", 10, 10, 240, 240, 0xFFFF4060, "DRAGON ");
  sheet(out, "pipo-btleffect003.png", 5, 5, 120, 120, 0xFF4040C0, "KING ");
  sheet(out, "sword.png", 20, 5, 240, 240, 0xFFE0F0FF, "SWORD ");
  sheet(out, "pipo-btleffect050.png", 10, 10, 120, 120, 0xFF6030A0, "SHADOW ");
  sheet(out, "pipo-btleffect001.png", 5, 5, 120, 120, 0xFFFF6060, "SOLDIER ");
  sheet(out, "pipo-btleffect016.png", 8, 8, 120, 120, 0xFFFF40A0, "QUEEN ");
  sheet(out, "promi_star_anime120.png", 10, 5, 120, 120, 0xFFFFD060, "STAR ");
  sheet(out, "pipo-btleffect100.png", 9, 9, 180, 180, 0xFF8080FF, "KNIGHT ");

  struct Sound {
    const char* file;
    int hz, ms;
  };
  const Sound sounds[] = {
      {"クリスタル破壊.mp3", 1320, 500}, {"golemAttack.wav", 180, 250},
      {"fireBall.wav", 440, 300},        {"rabbitAttack.mp3", 700, 150},
      {"beeAttack.mp3", 900, 200},       {"darkMagic.mp3", 220, 400},
      {"kori1.wav", 1500, 300},          {"fire01.wav", 260, 400},
      {"ジャック特技.wav", 150, 800},    {"kingAttack.wav", 200, 300},
      {"tetraAttack.wav", 1100, 250},    {"miriaAttack.wav", 1000, 200},
      {"shadowAttack.wav", 160, 300},    {"soldierAttack.wav", 600, 200},
      {"queenAttack.wav", 520, 350},     {"harinezumiAttack.wav", 1250, 150},
      {"knightAttack.wav", 330, 250},
  };
  for (const Sound& s : sounds) out.tone((kSounds + s.file).c_str(), s.hz, s.ms);
}

const content::ContentPart part("battle effects", effects);

}  // namespace
