/*
 * Decides whether a command's output path may be written, then writes it. Readers call
 * rememberInput for each input, recording its file identity; writeOutput first runs outputAllowed,
 * which compares the output's device and inode with those identities and its kind with the
 * --stream flag. It then takes one of three routes: standard output for "-", a direct descriptor
 * write for a FIFO or device, and a SafeFileWriter for a regular or missing file. Inputs
 * remembered after the check are not compared, so every input must be read before an output is
 * checked.
 */
#include "tools/stelvane/output_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/file_io.h"
#include "files/safe_file_writer.h"
#include "tools/stelvane/command_line.h"

namespace {
constexpr int kStandardOutput = 1;

struct Input {
  std::string path;
  FileIdentity id;
};

// one command runs per process: its inputs, as they were when read
std::vector<Input>& inputs() {
  // a function-local static, built on first use and kept for the whole process
  static std::vector<Input> read;
  return read;
}

// set through the flag addStreamOption registers; outputAllowed reads it
bool streamAllowed = false;

const char* kindText(FileKind kind) {
  switch (kind) {
    case FileKind::fifo: return "a FIFO";
    case FileKind::device: return "a device";
    case FileKind::socket: return "a socket";
    // outputAllowed calls this only for kinds that are not missing, folder or regular, so the
    // default covers any other kind
    default: return "no file";
  }
}

// standard output, a device or a pipe: the bytes go straight to the descriptor
bool writeThrough(int fd, const std::function<void(TextOutput&)>& write, int& error) {
  // the sink returns false when a block cannot be written in full, keeping errno in error so the
  // caller can report it
  TextOutput out([fd, &error](std::string_view block) {
    if (fileWriteAll(fd, block.data(), block.size())) return true;
    error = errno;
    return false;
  });
  write(out);
  return out.finish();
}

bool writeToStandardOutput(const std::function<void(TextOutput&)>& write) {
  int error = 0;
  if (writeThrough(kStandardOutput, write, error)) return true;
  reportError("standard output", std::strerror(error));
  return false;
}

bool writeToStream(const std::string& path, const std::function<void(TextOutput&)>& write) {
  const int fd = fileOpenWriteExisting(path.c_str());
  if (fd < 0) {
    reportError(path, std::strerror(errno));
    return false;
  }
  int error = 0;
  const bool written = writeThrough(fd, write, error);
  // the descriptor is closed whether or not the write succeeded; the error reported is the
  // write's, not the close's
  fileClose(fd);
  if (!written) reportError(path, std::strerror(error));
  return written;
}

bool writeToFile(const std::string& path, const std::function<void(TextOutput&)>& write) {
  // the name itself is replaced: a link there gives way to the new file, and whatever it
  // pointed at stays as it was. the temporary name is one nobody has, since the folder is
  // the user's and nothing in it may be removed
  SafeFileWriter out(path, SafeFileWriter::Temporary::unique);
  if (!out.open()) {
    reportError(path, std::strerror(out.error()));
    return false;
  }
  // write has no way to fail here; a failure of its writes shows up when commit returns false,
  // with the error taken from out
  write(out);
  if (!out.commit()) {
    reportError(path, std::strerror(out.error()));
    return false;
  }
  return true;
}
}  // namespace

void rememberInput(const std::string& path) {
  Input input{path, {}};
  // a path that does not exist is not recorded: it has no identity for an output to be compared
  // with
  if (fileKind(path.c_str(), &input.id) != FileKind::missing) inputs().push_back(input);
}

void addStreamOption(CLI::App& command) {
  command.add_flag("--stream", streamAllowed,
                   "the output may be a FIFO or a device (a terminal, /dev/null): written to as "
                   "it stands; without it only a file is written, or - for standard output");
}

bool outputAllowed(const std::string& path) {
  // "-" is standard output and is never compared with the inputs
  if (path == "-") return true;
  FileIdentity id;
  const FileKind kind = fileKind(path.c_str(), &id);
  // a missing output cannot be one of the inputs or a folder, so it goes through unchecked
  if (kind == FileKind::missing) return true;
  for (const Input& input : inputs()) {
    // matched by device and inode, not by name, so a hard or symbolic link to an input is caught
    // under any name
    if (input.id.device != id.device || input.id.inode != id.inode) continue;
    reportError(path, "is the same file as the input " + input.path + "; nothing written");
    return false;
  }
  if (kind == FileKind::folder) {
    reportError(path, "is a folder; nothing written");
    return false;
  }
  if (kind != FileKind::regular && !streamAllowed) {
    reportError(path, std::string("is ") + kindText(kind) +
                          ", not a file; nothing written (- writes to standard output, "
                          "--stream to a FIFO or device)");
    return false;
  }
  return true;
}

bool writeOutput(const std::string& path, const std::function<void(TextOutput&)>& write) {
  if (!outputAllowed(path)) return false;
  if (path == "-") return writeToStandardOutput(write);
  // the kind is asked again here; a FIFO or device, allowed only with --stream, is written
  // through, and a regular or missing file is replaced
  const FileKind kind = fileKind(path.c_str());
  if (kind != FileKind::regular && kind != FileKind::missing) return writeToStream(path, write);
  return writeToFile(path, write);
}
