// The units' sprite sheets of a battle: each sheet is decoded once and its
// pieces shared by every unit that shows it. The library deletes its pictures
// when the last battle holding it goes; a battle built while the previous one
// still stands (a restart) takes over the same library, so the sheets both use
// are not decoded again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class UnitSheets {
 public:
  UnitSheets() = default;
  ~UnitSheets();
  UnitSheets(const UnitSheets&) = delete;
  UnitSheets& operator=(const UnitSheets&) = delete;

  // The library of the battle being built: the one a standing battle holds,
  // or a new one.
  static std::shared_ptr<UnitSheets> forBattle();

  // The pieces of the sheet at this path cut this way (count handles, each -1
  // when the sheet cannot be loaded or cut), loaded on first use.
  const std::vector<int>& pieces(const std::string& path, int count, int perRow, int rows, int pieceW,
                                 int pieceH);
  // Sheets held (loaded or failed).
  size_t sheetCount() const { return sheets.size(); }

 private:
  std::map<std::string, std::vector<int>> sheets;  // by path and cut
};
