#pragma once
// writes a file so that a failed or interrupted save never costs the previous copy: the
// bytes go to "<path>.tmp" in the same folder, created new (a stray one from an earlier
// crash, or a planted link, is removed, never written through), are flushed to the device
// and only then renamed over the path; then the folder is synced, so the rename survives
// a power cut. a file it replaces keeps its permission bits. every failure on the way (no
// room, a write or close error, a folder that cannot be written) makes commit() false,
// with error() telling why, and leaves the old file untouched.
//
// the text itself goes through TextOutput, the one buffer every file and output shares.
#include <string>

#include "files/text_output.h"

class SafeFileWriter : public TextOutput {
 public:
  // fixed: "<path>.tmp", the digitiser's own name in its own folder (a stray one is an
  // earlier save's and is removed). unique: a name no file has yet ("<path>.<pid>-<n>.tmp"),
  // for a path in someone else's folder, where nothing already there may be removed
  enum class Temporary { fixed, unique };

  explicit SafeFileWriter(const std::string& path, Temporary temporary = Temporary::fixed);
  ~SafeFileWriter();  // an unfinished temporary file is removed
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  bool open();  // false when the temporary file cannot be created

  // writes the rest, flushes, closes and renames; true only when all of it succeeded
  bool commit();

  const std::string& temporaryPath() const { return temporary_; }
  int error() const { return error_; }  // errno of the first failure, 0 before one

 private:
  bool take(std::string_view block);

  std::string path_;
  Temporary kind_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
};
