/*
 * Keeps one process-wide weak handle to the current sheet library, so forBattle can hand a new
 * battle the library that a standing battle still holds. Each library maps a key made of the path
 * and the cut to its piece handles: pieces loads a sheet on its first request and returns the same
 * vector afterwards, and the destructor deletes every handle that is not -1.
 */
#include "battle/units/unit_sheets.h"

#include "platform/dx.h"

namespace {
// Only a weak reference: the battles own the library.
std::weak_ptr<UnitSheets>& standing() {
  static std::weak_ptr<UnitSheets> library;
  return library;
}
}  // namespace

UnitSheets::~UnitSheets() {
  for (auto& [key, handles] : sheets)
    for (int h : handles)
      if (h != -1) dxDeleteImage(h, 0);
}

std::shared_ptr<UnitSheets> UnitSheets::forBattle() {
  std::shared_ptr<UnitSheets> library = standing().lock();
  if (!library) {
    library = std::make_shared<UnitSheets>();
    standing() = library;
  }
  return library;
}

const std::vector<int>& UnitSheets::pieces(const std::string& path, int count, int perRow, int rows,
                                           int pieceW, int pieceH) {
  // The key joins the path with all five cut numbers, so one file cut two ways is held as two
  // entries.
  const std::string key = path + '\n' + std::to_string(count) + ' ' + std::to_string(perRow) + ' ' +
                          std::to_string(rows) + ' ' + std::to_string(pieceW) + ' ' + std::to_string(pieceH);
  auto it = sheets.find(key);
  if (it != sheets.end()) return it->second;
  // A count of zero or less stores an empty vector and loads nothing; a load that fails is stored
  // as well, so it is not tried again.
  std::vector<int> handles(static_cast<size_t>(count > 0 ? count : 0), -1);
  if (count > 0) dxLoadImageSheet(path.c_str(), count, perRow, rows, pieceW, pieceH, handles.data(), 0);
  return sheets.emplace(key, std::move(handles)).first->second;
}
