/*
 * Replaces the arm corrections file in two saves: an existing file is copied to "<path>.bak"
 * first, then the new text is written, each through SafeFileWriter.
 */
#include "files/arm_correction_writer.h"

#include <cerrno>
#include <cstring>

#include "arm/settings_file.h"
#include "files/safe_file_writer.h"

namespace {
bool save(const std::string& path, const std::string& text, std::string& error) {
  SafeFileWriter out(path);
  if (out.open()) {
    out.text(text);
    if (out.commit()) return true;
  }
  // Reached when either open or commit fails; out.error() supplies the errno behind the message.
  error = "cannot write " + path + ": " + std::strerror(out.error());
  return false;
}
}  // namespace

bool writeArmCorrectionFile(const std::string& path, const ArmCorrections& c,
                            const std::string& comment, std::string& error) {
  std::string old, refused;
  if (readSettingsFile(path.c_str(), kMaxArmCorrectionFileBytes, old, refused)) {
    // A failed backup stops everything, so the old file is never replaced without its copy.
    if (!save(path + ".bak", old, error)) return false;
  } else if (!refused.empty()) {
    error = "cannot replace " + path + ": " + refused;
    return false;
  }
  return save(path, armCorrectionText(c, comment), error);
}
