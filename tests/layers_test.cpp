// The frame's modules point one way: no module includes another that includes it back,
// however far round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A module is a header, its sources and their siblings: failure.h and failure.cpp are
// "failure", platform_posix.cpp is "platform", numeric_simd.cpp is "numeric".
std::string module_of(const std::string& file) { return file.substr(0, file.find_first_of("._")); }

TEST(layers, frame_modules_include_each_other_one_way_only) {
  const std::filesystem::path dir = std::filesystem::path(TRESK_SOURCE_DIR) / "frame";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".h" || ext == ".cpp") files.push_back(entry.path().filename().string());
  }
  ASSERT_GE(files.size(), 10u);
  std::map<std::string, std::set<std::string>> uses;
  for (const std::string& f : files) {
    std::ifstream in(dir / f);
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
