// every command's file output over the places that cost data when written carelessly: the
// input itself, links to it, a link to another file, a FIFO, a read-only folder and a full
// file system. the companion runs as a program; the files on disk are the judge.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/stelvane/stelvane_run.h"
#include "tests/support/temp_dir.h"

namespace {
const std::string kEarlier = "an earlier output\n";

// the names in a folder, sorted
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool isLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// the command line of one command writing its output to OUT
struct Command {
  const char* name;
  std::function<std::vector<std::string>(const std::string& in, const std::string& out)> args;
};

const Command kCommands[] = {
    {"convert",
     [](auto& in, auto& out) -> std::vector<std::string> {
       return {"convert", in, out, "--format", "csv"};
     }},
    {"measure --csv",
     [](auto& in, auto& out) -> std::vector<std::string> {
       return {"measure", in, "--csv", out};
     }},
    {"report -o",
     [](auto& in, auto& out) -> std::vector<std::string> {
       return {"report", in, "-o", out};
     }},
};

// how the program is started: as it is, under a file size limit of 1 KiB (a full file
// system, the write fails with EFBIG), or without the powers that let root write into any
// folder, so that a read-only folder is one for root too
enum class Start { plain, fullDisk, noPrivileges };

ProgramResult start(Start how, std::vector<std::string> args) {
  args.insert(args.begin(), builtBinary("stelvane"));
  if (how == Start::fullDisk)
    args.insert(args.begin(), {"/bin/sh", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\""});
  if (how == Start::noPrivileges && geteuid() == 0)
    args.insert(args.begin(), {"/usr/bin/setpriv", "--bounding-set=-all", "--inh-caps=-all"});
  return runProgram(args);
}

struct Place {
  const char* name;
  Start start;
  // makes the output's place in dir beside the input m.raw; the output's path
  std::function<std::string(const TempDir& dir)> make;
  int status;
  std::string message;  // a part of standard error; empty: nothing there
  // the files on disk afterwards (the input is checked for every case)
  std::function<void(const TempDir& dir, const std::string& out)> check;
};

int fifoReader = -1;

const std::string kSameFile = "is the same file as the input";

const Place kPlaces[] = {
    {"the input itself", Start::plain, [](const TempDir& d) { return d.file("m.raw"); }, 2,
     kSameFile, nullptr},
    {"a symbolic link to the input", Start::plain,
     [](const TempDir& d) {
       EXPECT_EQ(symlink("m.raw", d.file("out.csv").c_str()), 0);
       return d.file("out.csv");
     },
     2, kSameFile, [](const TempDir&, const std::string& out) { EXPECT_TRUE(isLink(out)); }},
    {"a hard link to the input", Start::plain,
     [](const TempDir& d) {
       EXPECT_EQ(link(d.file("m.raw").c_str(), d.file("out.csv").c_str()), 0);
       return d.file("out.csv");
     },
     2, kSameFile, nullptr},
    // the link itself is replaced; what it pointed at stays as it was
    {"a symbolic link to another file", Start::plain,
     [](const TempDir& d) {
       writeFile(d.file("other.csv"), kEarlier);
       EXPECT_EQ(symlink("other.csv", d.file("out.csv").c_str()), 0);
       return d.file("out.csv");
     },
     0, "",
     [](const TempDir& d, const std::string& out) {
       EXPECT_FALSE(isLink(out));
       EXPECT_GT(readFile(out).size(), kEarlier.size());
       EXPECT_EQ(readFile(d.file("other.csv")), kEarlier);
     }},
    // refused without being opened: a FIFO with no reader would block the writer for ever.
    // a reader is there all the same, so that a writer that opens it shows, not hangs
    {"a FIFO", Start::plain,
     [](const TempDir& d) {
       EXPECT_EQ(mkfifo(d.file("out.csv").c_str(), 0600), 0);
       fifoReader = open(d.file("out.csv").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
       EXPECT_GE(fifoReader, 0);
       return d.file("out.csv");
     },
     2, "is a FIFO, not a file; nothing written",
     [](const TempDir&, const std::string& out) {
       char byte;
       EXPECT_LE(read(fifoReader, &byte, 1), 0) << "written to the FIFO";
       close(fifoReader);
       struct stat st;
       ASSERT_EQ(lstat(out.c_str(), &st), 0);
       EXPECT_TRUE(S_ISFIFO(st.st_mode));
     }},
    {"a device", Start::plain, [](const TempDir&) { return std::string("/dev/null"); }, 2,
     "is a device, not a file; nothing written", nullptr},
    {"a folder", Start::plain, [](const TempDir& d) { return d.path(); }, 2,
     "is a folder; nothing written", nullptr},
    {"a read-only folder", Start::noPrivileges,
     [](const TempDir& d) {
       std::filesystem::create_directory(d.file("locked"));
       writeFile(d.file("locked/out.csv"), kEarlier);
       EXPECT_EQ(chmod(d.file("locked").c_str(), 0555), 0);
       return d.file("locked/out.csv");
     },
     2, "Permission denied",
     [](const TempDir& d, const std::string& out) {
       EXPECT_EQ(readFile(out), kEarlier);
       EXPECT_EQ(namesIn(d.file("locked")), std::vector<std::string>{"out.csv"});
       chmod(d.file("locked").c_str(), 0755);  // so that the folder can be removed
     }},
    {"a full file system", Start::fullDisk,
     [](const TempDir& d) {
       writeFile(d.file("out.csv"), kEarlier);
       return d.file("out.csv");
     },
     2, "File too large",
     [](const TempDir& d, const std::string& out) {
       EXPECT_EQ(readFile(out), kEarlier);
       EXPECT_EQ(namesIn(d.path()), (std::vector<std::string>{"m.raw", "out.csv"}));
     }},
};
}  // namespace

TEST(StelvaneOutputs, NoOutputCostsAnInputOrAnEarlierFile) {
  const std::string sample = readFile(kSample);
  for (const Command& command : kCommands) {
    for (const Place& place : kPlaces) {
      SCOPED_TRACE(std::string(command.name) + " to " + place.name);
      TempDir dir;
      writeFile(dir.file("m.raw"), sample);
      const std::string out = place.make(dir);
      const ProgramResult r = start(place.start, command.args(dir.file("m.raw"), out));
      EXPECT_EQ(r.status, place.status) << r.err;
      if (place.message.empty()) {
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_TRUE(contains(r.err, "stelvane: " + out + ": ") && contains(r.err, place.message))
            << r.err;
      }
      // a refused output is refused before the summary is printed
      if (place.status != 0 && place.start == Start::plain) {
        EXPECT_EQ(r.out, "");
      }
      EXPECT_EQ(readFile(dir.file("m.raw")), sample);
      if (place.check) place.check(dir, out);
    }
  }
}

// --stream asks for the bytes to go to a FIFO or device as it stands: a reader at the
// other end gets the whole table
TEST(StelvaneOutputs, StreamWritesThroughAFifo) {
  TempDir dir;
  const std::string fifo = dir.file("table.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // opened first without waiting, so the writer finds a reader however the two are timed
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const ProgramResult r = stelvane({"convert", kSample, fifo, "--format", "csv", "--stream"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
  close(reader);
  EXPECT_EQ(got, stelvane({"convert", kSample, "-", "--format", "csv"}).out);
}
