// A crystal on the field. It begins with the fields of MapObject so walking
// and drawing treat it like any other thing on the map.
#pragma once

#include <memory>
#include <vector>

#include "battle/map/map_object.h"

constexpr int CRYSTAL_MAX_DURABILITY = 3;

// An ordered set of crystal indices, ascending. Every member of a link group
// holds the same set, so the barrier rebuild gives them one shared list (a
// field of a thousand linked crystals would otherwise hold a million
// entries); a change copies the list first, so a copy taken earlier never
// changes under its holder.
class LinkSet {
 public:
  using const_iterator = std::vector<int>::const_iterator;

  LinkSet() = default;
  // The set of these indices, which must be ascending and distinct.
  static LinkSet sharing(std::shared_ptr<const std::vector<int>> sorted) {
    LinkSet s;
    s.members = std::move(sorted);
    return s;
  }

  const_iterator begin() const { return list().begin(); }
  const_iterator end() const { return list().end(); }
  size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  bool contains(int k) const;
  size_t count(int k) const { return contains(k) ? 1 : 0; }
  void clear() { members.reset(); }
  void insert(int k);
  bool operator==(const LinkSet& other) const { return list() == other.list(); }

 private:
  const std::vector<int>& list() const {
    static const std::vector<int> none;
    return members ? *members : none;
  }
  std::shared_ptr<const std::vector<int>> members;
};

struct Crystal : MapObject {
  int maxDurability = CRYSTAL_MAX_DURABILITY;
  int durability = CRYSTAL_MAX_DURABILITY;
  unsigned char targeted = 0;
  LinkSet links;  // indices of its link group, itself included

  Crystal(int x, int y, int durability);
};
