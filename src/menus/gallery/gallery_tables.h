// The gallery's fixed tables (chapters, titles, music, pictures, characters,
// golems) and the rules that read the save data to decide what is shown.
// The rules are pure functions of SystemData, so they can be checked without
// a scene.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "shell/system_data.h"

namespace gallery {

using Lines = std::vector<std::string>;

// Gallery chapters are numbered 0..11 (chapter c is saved as chapter c + 1).
constexpr int kTitleCount = 12;
constexpr int kTrackCount = 22;
constexpr int kPictureCount = 15;
constexpr int kCharacterCount = 16;
constexpr int kGolemCount = 8;
// Unlocked from the start, whatever the save holds.
constexpr int kAlways = -1;

struct ChapterEntry {
  std::string label;
  std::string subtitle;
};

struct TitleEntry {
  std::string name;
  Lines conditions;
  Lines comments;
};

struct TrackEntry {
  std::string name;
  std::string composer;
  int chapter;  // cleared, it opens the track; kAlways
  Lines comments;
};

enum PictureUnlock { UNLOCK_BY_CLEAR, UNLOCK_BY_GAME_OVER };

struct PictureEntry {
  std::string thumbnail;  // in the gallery's folder
  std::string picture;    // full size, in the backgrounds folder
  PictureUnlock rule;
  int chapter;
};

struct CharacterEntry {
  std::string name;
  int chapter;    // cleared, it shows the profile; kAlways
  Lines profile;  // age, race, two lines of hobbies and skills
  Lines texts;    // four description lines
};

struct GolemEntry {
  std::string name;
  Lines stats;  // HP, attack, move, attack range, special ability
  Lines texts;
};

const std::vector<ChapterEntry>& chapterTable();
const std::vector<TitleEntry>& titleTable();
const std::vector<TrackEntry>& trackTable();
const std::vector<PictureEntry>& pictureTable();
const std::vector<CharacterEntry>& characterTable();
const std::vector<GolemEntry>& golemTable();

// "Resource/音響/BGM/" + name + ".mp3".
std::string trackPath(const TrackEntry& track);

// Per gallery chapter 0..11: cleared (mark 1) or a game over counted, in
// some difficulty.
struct ChapterProgress {
  std::array<bool, kChapterCount> cleared{};
  std::array<bool, kChapterCount> gameOver{};
};
ChapterProgress chapterProgress(const SystemData& data);

// Playable tracks; debug opens them all.
std::array<bool, kTrackCount> trackUnlocks(const ChapterProgress& progress, bool debug);
// Viewable pictures (0 or 1); debug does not open pictures.
std::array<int, kPictureCount> pictureUnlocks(const ChapterProgress& progress);
std::array<bool, kCharacterCount> characterUnlocks(const ChapterProgress& progress);
// At least one golem of that gallery entry's kind has been made.
bool golemShown(const GameStatistics& statistics, int golem);

// Title k is won when its flag is exactly 1.
bool titleWon(const SystemData& data, int title);
int titlesWonCount(const SystemData& data);
// Percent of the titles won, rounded down.
int titleCompletion(const SystemData& data);
// A title's conditions are shown for the first three titles, and for any
// other once it or a neighbour is won.
bool titleConditionsShown(const SystemData& data, int title);

// One row per stage record: the chapters' labels, then "エクストラステージ"
// with the record's name for every extra stage.
std::vector<ChapterEntry> evaluationRows(const SystemData& data);

// Pages of n entries shown perPage at a time, rounded up.
int pageCount(int entries, int perPage);
// Three pages of four chapters, then one per four extra stages.
int evaluationPageCount(int rows);
// The row (= stage record) that card 0..3 of a page shows; -1 for an empty
// place on the last extra-stage page.
int evaluationRow(int page, int card, int difficulty, int rows);

}  // namespace gallery
