// Text pieces the Volume-1 and Volume-2 end-to-end tests build their files and expectations from.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace record_text {

// Ten 8-column fields to a line, each right-aligned, as a record file holds them.
inline std::string ten(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) line += std::string(f.size() < 8 ? 8 - f.size() : 0, ' ') + f;
  return line;
}

// The blocks of all components in file order; `block_lines(c, i)` numbers them from 1.
template <class Component, class Block>
std::vector<std::string> file_lines(const std::vector<Component>& components, Block block_lines) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < components.size(); ++i) {
    std::vector<std::string> b = block_lines(components[i], static_cast<int>(i) + 1);
    lines.insert(lines.end(), b.begin(), b.end());
  }
  return lines;
}

// Lines ended alternately by CR LF and a bare LF; the last one optionally by nothing.
inline std::string join(const std::vector<std::string>& lines, bool last_end = true) {
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    if (k + 1 < lines.size() || last_end) text += k % 2 == 0 ? "\r\n" : "\n";
  }
  return text;
}

// A CSV data row: fields widened on the left to 12 columns, joined by commas.
inline std::string row(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& f : fields) {
    if (!text.empty()) text += ',';
    text += std::string(f.size() < 12 ? 12 - f.size() : 0, ' ') + f;
  }
  return text + "\r\n";
}

// The console line of the n-th accepted file: count, two blanks, the 30-column stem.
inline std::string progress(int n, const std::string& stem) {
  return "\r\n" + std::to_string(n) + "  " + stem + std::string(30 - stem.size(), ' ');
}

inline std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

}  // namespace record_text
