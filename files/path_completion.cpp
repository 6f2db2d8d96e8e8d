/*
 * Splits the typed path at its last "/", lists that folder, keeps the names that begin with the
 * typed part and extends the text to the start they all share.
 */
#include "files/path_completion.h"

#include <algorithm>

#include "files/file_io.h"

PathCompletion completePath(const std::string& typed) {
  PathCompletion out{typed, {}};
  const std::size_t slash = typed.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
  const std::string part = slash == std::string::npos ? typed : typed.substr(slash + 1);
  std::vector<FolderEntry> entries;
  // A folder that cannot be listed leaves the text unchanged, with no candidates.
  if (!folderEntries(folder.empty() ? "." : folder.c_str(), entries)) return out;
  std::vector<FolderEntry> fits;
  for (const FolderEntry& e : entries) {
    if (e.name.compare(0, part.size(), part) != 0) continue;
    if (e.name[0] == '.' && (part.empty() || part[0] != '.')) continue;
    fits.push_back(e);
  }
  if (fits.empty()) return out;
  // Sorting here also puts the candidates in name order.
  std::sort(fits.begin(), fits.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  if (fits.size() == 1) {
    out.text = folder + fits[0].name + (fits[0].isFolder ? "/" : "");
    return out;
  }
  // as far as every name that fits agrees
  std::string common = fits[0].name;
  for (const FolderEntry& e : fits) {
    std::size_t n = 0;
    while (n < common.size() && n < e.name.size() && common[n] == e.name[n]) ++n;
    // Each name cuts the shared start to where it first differs: "report1" and "report2" leave
    // "report".
    common.resize(n);
  }
  out.text = folder + common;
  for (const FolderEntry& e : fits) out.candidates.push_back(e.name + (e.isFolder ? "/" : ""));
  return out;
}
