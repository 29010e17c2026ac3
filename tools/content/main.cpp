// make_content <root>: writes the whole placeholder content tree into root.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "content.h"

namespace content {
namespace {
// A function-local static, so the ContentPart constructors that run during static initialisation
// of other files always find the vector already built.
std::vector<std::pair<const char*, ContentFn>>& registry() {
  static std::vector<std::pair<const char*, ContentFn>> parts;
  return parts;
}
}  // namespace

ContentPart::ContentPart(const char* name, ContentFn fn) { registry().emplace_back(name, fn); }

const std::string& sourceDir() {
  static const std::string dir = CONTENT_SOURCE_DIR;
  return dir;
}
}  // namespace content

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_content <output folder>\n");
    return 2;
  }
  content::ContentWriter writer(argv[1]);
  // Each registered part writes into the same writer, in the order its ContentPart was
  // constructed.
  for (auto& [name, fn] : content::registry()) fn(writer);
  return 0;
}
