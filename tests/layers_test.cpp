// The frame's modules point one way: no module includes another that includes it back,
// however far round.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A module is a header and its sources: failure.h and failure.cpp are "failure", and both
// platform files are "platform".
std::string module_of(std::string file) {
  file = file.substr(0, file.find('.'));
  return file.rfind("platform", 0) == 0 ? "platform" : file;
}

TEST(layers, frame_modules_include_each_other_one_way_only) {
  const std::string dir = std::string(TRESK_SOURCE_DIR) + "/frame/";
  const char* files[] = {"codec.h",    "codec.cpp",          "console.h",          "console.cpp",
                         "driver.h",   "driver.cpp",         "failure.h",          "failure.cpp",
                         "layout.h",   "layout.cpp",         "numeric.h",          "numeric.cpp",
                         "platform.h", "platform_posix.cpp", "platform_win32.cpp", "series.h",
                         "units.h",    "units.cpp"};
  std::map<std::string, std::set<std::string>> uses;
  for (const char* f : files) {
    std::ifstream in(dir + f);
    ASSERT_TRUE(in) << f;
    for (std::string line; std::getline(in, line);) {
      const std::string mark = "#include \"frame/";
      if (line.rfind(mark, 0) != 0) continue;
      const std::string used =
          module_of(line.substr(mark.size(), line.find('"', mark.size()) - mark.size()));
      if (used != module_of(f)) uses[module_of(f)].insert(used);
    }
  }
  // Depth-first walk: a module met again while still on the path closes a cycle.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& m) {
    state[m] = 1;
    path.push_back(m);
    for (const std::string& next : uses[m]) {
      if (state[next] == 1) {
        std::string cycle;
        for (const std::string& p : path) cycle += p + " -> ";
        ADD_FAILURE() << "include cycle: " << cycle << next;
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[m] = 2;
  };
  for (const auto& entry : uses)
    if (state[entry.first] == 0) visit(entry.first);
  // The bottom stays the bottom.
  EXPECT_TRUE(uses["platform"].empty());
  EXPECT_EQ(uses["failure"], std::set<std::string>{"platform"});
}

}  // namespace
