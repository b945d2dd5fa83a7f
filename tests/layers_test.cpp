// The layers' shape, read from the sources: the frame's modules point one way, and no run's
// state hides in a static.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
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

// The text of a source without its comments and the contents of its string and
// character literals (raw ones too), lines kept where they were.
std::string code_only(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      for (std::size_t k = i; k < std::min(end + 2, text.size()); ++k)
        if (text[k] == '\n') out += '\n';
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"') {
      const std::size_t open = text.find('(', i);
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = text.find(close, open);
      for (std::size_t k = i; k < std::min(end, text.size()); ++k)
        if (text[k] == '\n') out += '\n';
      out += "\"\"";
      i = end == std::string::npos ? text.size() : end + close.size();
    } else if (c == '"' || c == '\'') {
      std::size_t k = i + 1;
      while (k < text.size() && text[k] != c) k += text[k] == '\\' ? 2u : 1u;
      out += c;
      out += c;
      i = k + 1;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The variables of static storage that a run could change: `static` or
// `thread_local` ones in a function or class, and those at namespace scope
// (written from the first column here), unless const.
std::vector<std::string> mutable_statics(const std::string& code) {
  static const std::regex local(
      R"(^\s*(static|thread_local)\s+[\w:<>,\s\*&]*?\b\w+\s*(\[[^\]]*\]\s*)*(=|;|\{))");
  static const std::regex global(R"(^[A-Za-z_][\w:<>,\s\*&]*?\b\w+\s*(\[[^\]]*\]\s*)*(=|;|\{))");
  static const std::regex not_a_variable(
      R"(^\s*(using|namespace|typedef|class|struct|union|enum|template|return|friend|extern|case|default|public|private|protected|else|do)\b)");
  static const std::regex constant(R"(\b(const|constexpr)\b)");
  std::vector<std::string> found;
  std::istringstream lines(code);
  for (std::string line; std::getline(lines, line);) {
    const bool candidate = std::regex_search(line, local) ||
                           (!line.empty() && line[0] != ' ' && std::regex_search(line, global));
    if (candidate && !std::regex_search(line, not_a_variable) &&
        !std::regex_search(line, constant))
      found.push_back(line);
  }
  return found;
}

TEST(layers, the_check_for_static_state_sees_what_it_must) {
  struct row {
    const char* code;
    bool flagged;
  };
  const row rows[] = {
      {"component_record esv2c;", true},
      {"text_record esv2a{};", true},
      {"  static frame::series values;", true},
      {"    static float discarded[max_periods];", true},
      {"  static std::vector<HANDLE> table;", true},
      {"kept_block kept[most_kept];", true},
      {"std::size_t kept_count = 0;", true},
      {"thread_local int depth = 0;", true},
      {"  static const frame::layout text = frame::parse_layout(\"(A)\");", false},
      {"constexpr int record_unit = 40;", false},
      {"static constexpr std::size_t most_kept = 16;", false},
      {"void esin1c(frame::run_context& ctx, int unit) {", false},
      {"  static vi load(const char* p) { return p; }", false},
      {"int exit_status(failure_class c);", false},
      {"using fk = failure_kind;", false},
      {"const char* s = \"x; static int n;\";", false},
      {"// static int n;", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(!mutable_statics(code_only(r.code)).empty(), r.flagged);
  }
}

TEST(layers, no_run_state_lives_in_statics) {
  // The one process-wide choice: the vector path for this processor, set once.
  const std::set<std::string> allowed = {
      "std::atomic<paths::reader> chosen_reader{read_first};",
      "std::atomic<paths::writer> chosen_writer{write_first};"};
  const std::filesystem::path root(TRESK_SOURCE_DIR);
  int files = 0;
  for (const char* folder : {"frame", "volume1", "volume2", "volume3", "motion", "viewer"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      ++files;
      for (const std::string& line : mutable_statics(code_only(text.str())))
        if (allowed.count(line) == 0)
          ADD_FAILURE() << entry.path().string() << ": a run's state in a static: " << line;
    }
  }
  EXPECT_GT(files, 30);
}

}  // namespace
