// Every input kept in fuzz/corpus/<target>/ (what the fuzzer found) and
// fuzz/regressions/<target>/ (reproducers and hand-made hostile inputs, kept
// by name) is run through the entry its fuzz target uses: an input that once crashed a reader, leaked or
// broke one of the entry's promises (a saved stage that reads back different, a typed name that leaves its
// folder ...) fails here, in the normal and the sanitizer runs, long after the fuzzer found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

struct Target {
  const char* name;
  int (*entry)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"archive", fuzz::archive}, {"archive_block", fuzz::archiveBlock},
    {"save", fuzz::save},       {"stage", fuzz::stage},
    {"script", fuzz::script},   {"picture", fuzz::picture},
    {"movie", fuzz::movie},     {"sound", fuzz::sound},
    {"font", fuzz::font},       {"stage_name", fuzz::stageName},
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

std::vector<fs::path> corpusFiles(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kept : {"corpus", "regressions"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(FUZZ_DIR) / kept / target, ec)) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void run(const Target& t, const std::string& bytes) {
  t.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class CorpusReplay : public testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryKeptInputKeepsTheReadersPromises) {
  const Target& t = GetParam();
  const std::vector<fs::path> files = corpusFiles(t.name);
  ASSERT_FALSE(files.empty()) << "no corpus in " << FUZZ_DIR << "/corpus/" << t.name;
  fuzz::setFaultHandler([](const std::string& what) { ADD_FAILURE() << what; });
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = readAll(file);
    run(t, bytes);
    // The corpus scripts are UTF-8 like the fuzz build's command words; this
    // build's are Shift-JIS, so the script runs once more converted.
    if (fuzz::kSjisLiterals && std::string(t.name) == "script") {
      const std::string converted = fuzz::inLiteralCharset(bytes);
      if (!converted.empty() && converted != bytes) run(t, converted);
    }
  }
  fuzz::setFaultHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
