/*
 * wraps the POSIX file calls behind plain ints and bools, retrying opens, reads and writes that a
 * signal interrupts. the calls that create, sync, rename, link, remove or make folders first pass
 * their name and path to the one observer kept here, so their order can be watched. the queries
 * use lstat where a link itself counts and stat where its target does.
 */
#include "files/file_io.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
// one observer for the whole process; with nullptr, tell does nothing.
FileIoObserver observer = nullptr;

void tell(const char* operation, const char* path) {
  if (observer) observer(operation, path);
}

FileIdentity identityOf(const struct stat& st) {
  FileIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = static_cast<unsigned long long>(st.st_size);
  // st_mtim carries the nanoseconds, so two writes within one second still give different
  // identities on a file system that keeps them.
  id.modifiedSeconds = st.st_mtim.tv_sec;
  id.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return id;
}
}  // namespace

void setFileIoObserver(FileIoObserver o) { observer = o; }

int fileCreateNew(const char* path) {
  tell("create", path);
  int fd;
  // O_EXCL with O_NOFOLLOW fails on any name that already exists, a symbolic link included, rather
  // than opening it or following it.
  do fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool fileWriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // a write of 0 bytes for a nonzero size would loop forever; it is taken as a full device, so
    // the caller sees ENOSPC.
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

bool fileSyncClose(int fd) {
  tell("sync", "");
  const bool synced = fdatasync(fd) == 0;
  // errno is saved before close can overwrite it, so a failed sync reports its own error whatever
  // close then does.
  const int syncError = errno;
  // close is not retried on EINTR: on Linux the descriptor is gone either way
  const bool closed = close(fd) == 0;
  if (!synced) errno = syncError;
  return synced && closed;
}

int fileOpenRead(const char* path, bool* notRegular) {
  if (notRegular) *notRegular = false;
  int fd;
  // non-blocking, so that opening a FIFO does not wait for a writer
  do fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  // fstat checks the file actually opened, not a name that could change after the open; anything
  // not regular is closed and reported as EINVAL.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (notRegular) *notRegular = true;
    close(fd);
    errno = EINVAL;
    return -1;
  }
  // once it is known to be a regular file, the descriptor goes back to blocking reads.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

long fileRead(int fd, char* buffer, std::size_t size) {
  ssize_t n;
  do n = read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return long(n);
}

void fileClose(int fd) { close(fd); }

bool fileRemove(const char* path) {
  tell("remove", path);
  return unlink(path) == 0;
}

bool fileReplace(const char* from, const char* to) {
  tell("rename", to);
  return std::rename(from, to) == 0;
}

bool fileKeepAs(const char* from, const char* to) {
  tell("keep", to);
  // link fails with EEXIST on a taken name, so an existing file is never replaced; errors other
  // than the no-links ones are returned as they are.
  if (link(from, to) == 0) return true;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
  // a file system without hard links: the exclusive rename fails on a taken name too
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}

bool fileSame(const char* a, const char* b) {
  struct stat sa, sb;
  return lstat(a, &sa) == 0 && lstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool fileIdentity(const char* path, FileIdentity& id) {
  struct stat st;
  if (lstat(path, &st) != 0) return false;
  id = identityOf(st);
  return true;
}

bool fileExists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

bool fileModificationTime(const char* path, std::time_t& when) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  when = st.st_mtime;
  return true;
}

bool fileModificationNanoseconds(const char* path, long long& when) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // seconds times 10^9 plus the nanoseconds: 5 s and 250 ns give 5000000250.
  when = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

bool folderEntries(const char* path, std::vector<FolderEntry>& entries) {
  DIR* dir = opendir(path);
  if (!dir) return false;
  const std::string base = std::string(path) + "/";
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder; an entry stat cannot read
    // counts as not a folder.
    const bool isFolder = stat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({name, isFolder});
  }
  closedir(dir);
  return true;
}

bool folderCreate(const char* path, bool* created) {
  tell("mkdir", path);
  if (created) *created = false;
  if (mkdir(path, 0777) == 0) {
    if (created) *created = true;
    return true;
  }
  const int error = errno;
  struct stat st;
  // errno is kept from mkdir before stat runs. an existing folder is success; a name taken by
  // something else turns EEXIST into ENOTDIR, and other errors stay as mkdir set them.
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = error == EEXIST ? ENOTDIR : error;
  return false;
}

bool folderSync(const char* path) {
  tell("syncFolder", path);
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing to sync through; the save itself went through
  const bool synced = fsync(fd) == 0;
  const int error = errno;
  close(fd);
  // only the device's own failures count; EINVAL and the like mean it cannot sync folders
  if (!synced && (error == EIO || error == ENOSPC || error == EDQUOT)) {
    errno = error;
    return false;
  }
  return true;
}

unsigned long long fileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return static_cast<unsigned long long>(st.st_size);
}

FileKind fileKind(const char* path, FileIdentity* id) {
  struct stat st;
  if (stat(path, &st) != 0) return FileKind::missing;
  if (id) *id = identityOf(st);
  if (S_ISREG(st.st_mode)) return FileKind::regular;
  if (S_ISDIR(st.st_mode)) return FileKind::folder;
  if (S_ISFIFO(st.st_mode)) return FileKind::fifo;
  if (S_ISSOCK(st.st_mode)) return FileKind::socket;
  return FileKind::device;
}

int fileOpenWriteExisting(const char* path) {
  int fd;
  do fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

void fileCopyPermissions(const char* path, int fd) {
  struct stat st;
  // st_mode & 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type
  // bits.
  if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
}
