// The result screen of a won battle: a window whose lines fade in one after
// another with the grades of the battle's record, then, in the story mode,
// the titles first won in this battle. The battle owns it; the record it
// shows keeps only the counters and the evaluation.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Layer;
struct StageRecord;

enum ResultPhase { RESULT_LINES = 0, RESULT_TITLES = 1, RESULT_DONE = 2 };

class ResultScreen {
 public:
  // The record is the battle's own, which outlives the screen's use of it.
  explicit ResultScreen(StageRecord* record);
  ~ResultScreen();
  ResultScreen(const ResultScreen&) = delete;
  ResultScreen& operator=(const ResultScreen&) = delete;

  // The window layer, invisible until the sequence begins; the battle lists
  // it among its layers so its tweens run.
  void createResultWindow();
  // One frame of the sequence; 1 once it is complete (the caller then stops
  // running it), else 0.
  int updateResult();
  // The current step of the sequence, in the battle's two result fonts.
  void drawResult(int smallFont, int largeFont) const;

  StageRecord* record;  // not owned
  int textColour;
  int lineAlphas[6] = {};  // the five lines and the total grade letter
  int gradeShake = 0;
  int resultStartFrame = 0;  // activeFrameCount at the start; 0 not begun
  int resultElapsed = 0;
  std::unique_ptr<Layer> resultWindow;
  int resultPhase = RESULT_LINES;
  std::vector<std::string> titlesWon;  // in award order
  std::vector<int> titleAlphas;
  std::vector<int> titleXs;
  std::vector<int> titleYs;
  int titleFrameImage = -1;  // owned picture
};
