/*
 * Names each input file distinctly for a study's pages and plots. addLabelOption registers a
 * repeatable --label. inputLabels either checks the given labels against the files or derives
 * labels from the paths. Derived labels are file names; where two names clash they become the full
 * paths, and where the same path repeats they get a running number.
 */
#include "tools/stelvane/input_labels.h"

#include <algorithm>

#include "tools/stelvane/command_line.h"
#include "tools/stelvane/muscle_file.h"

namespace {
// The text after the last '/'. A path ending in '/' keeps itself whole: "a/b.raw" gives "b.raw",
// "dir/" gives "dir/".
std::string fileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? path : name;
}

std::size_t count(const std::vector<std::string>& v, const std::string& s) {
  return std::size_t(std::count(v.begin(), v.end(), s));
}
}  // namespace

void addLabelOption(CLI::App& command, std::vector<std::string>& labels) {
  command
      .add_option("--label", labels,
                  "the specimen's name on the page and in its plots, one per file in the "
                  "files' order (repeat for several; default: the file's name)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->option_text("TEXT");
}

bool inputLabels(const std::vector<std::string>& files, const std::vector<std::string>& given,
                    std::vector<std::string>& labels) {
  // Given labels replace derivation entirely: one per file, none empty and no two equal. The first
  // empty or repeated label found is reported.
  if (!given.empty()) {
    if (given.size() != files.size()) {
      reportError("--label", "give one label per file, in the files' order (" +
                                 std::to_string(files.size()) + " file" +
                                 (files.size() == 1 ? "" : "s") + ", " +
                                 std::to_string(given.size()) + " label" +
                                 (given.size() == 1 ? "" : "s") + ")");
      return false;
    }
    for (const std::string& l : given)
      if (l.empty() || count(given, l) > 1) {
        reportError("--label", l.empty() ? "a label is empty"
                                         : "\"" + printableName(l) + "\" labels two files");
        return false;
      }
    labels = given;
    return true;
  }
  labels.clear();
  for (const std::string& f : files) labels.push_back(fileName(f));
  // A copy taken before any change, so every count sees the original names. For example, a/m.raw
  // and b/m.raw both become their paths.
  std::vector<std::string> names = labels;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (count(names, names[i]) > 1) labels[i] = files[i];
  // the same path given twice: numbered in the order given
  const std::vector<std::string> paths = labels;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (count(paths, paths[i]) > 1)
      labels[i] = paths[i] + " (" +
                  std::to_string(std::count(paths.begin(), paths.begin() + long(i) + 1, paths[i])) +
                  ")";
  return true;
}
