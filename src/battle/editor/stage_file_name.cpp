#include "battle/editor/stage_file_name.h"

#include "platform/dx.h"

const char* const EDITOR_STAGE_FOLDER = "ExStageData/";

namespace {
// NAME_MAX of the file systems the game runs on, less ".bin" and a little
// room (the atomic write cuts its temporary's name to fit).
constexpr size_t kMaxNameBytes = 255 - 8;
}  // namespace

bool editorStagePath(const std::string& sjisName, std::string& path, std::string& why) {
  path.clear();
  if (sjisName.empty()) {
    why = "ファイル名が空です。書き出しませんでした。";
    return false;
  }
  // Judged on whole characters: a Shift-JIS second byte may be 0x5C.
  const std::string utf8 = dxSjisToUtf8(sjisName);
  if (dxUtf8ToSjis(utf8) != sjisName) {
    why = "ファイル名に読めない文字があります。";
    return false;
  }
  for (unsigned char c : utf8) {
    if (c < 0x20 || c == 0x7F) {
      why = "ファイル名に制御文字は使えません。";
      return false;
    }
  }
  if (utf8.find('/') != std::string::npos || utf8.find('\\') != std::string::npos) {
    why = "ファイル名に「/」「\\」は使えません（ExStageData の外には書けません）。";
    return false;
  }
  // A leading "." hides the file: the game would never list the stage.
  if (utf8[0] == '.') {
    why = "ファイル名を「.」で始めることはできません。";
    return false;
  }
  if (utf8.find("..") != std::string::npos) {
    why = "ファイル名に「..」は使えません。";
    return false;
  }
  if (utf8.size() > kMaxNameBytes) {
    why = "ファイル名が長すぎます。";
    return false;
  }
  path = EDITOR_STAGE_FOLDER + sjisName + ".bin";
  return true;
}
