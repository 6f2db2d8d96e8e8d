#pragma once
// the file system behind a small C-like contract: descriptors are ints, every failure
// is a return value (-1 or false) and errno is left as the failing call set it.
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// creates a new file for writing with mode 0666 less the umask; -1 when anything (a file,
// a link, a folder) already has that name, so a save never writes through a planted link
int fileCreateNew(const char* path);

// writes all bytes, retrying short writes and interruptions; false on any error
bool fileWriteAll(int fd, const char* data, std::size_t size);

// flushes the file's data to the device, then closes it; false if either step fails.
// the descriptor is closed in every case.
bool fileSyncClose(int fd);

// opens a regular file for reading; -1 when it cannot be opened or is anything else (a
// folder, a FIFO, a device), which *notRegular then tells. a FIFO is never waited on.
int fileOpenRead(const char* path, bool* notRegular = nullptr);

// reads at most size bytes: the count read, 0 at the end of the file, -1 on an error
long fileRead(int fd, char* buffer, std::size_t size);

// the size of an open file in bytes; 0 when it has none (a pipe, a device) or on an error
unsigned long long fileSize(int fd);

void fileClose(int fd);

// removes a file (a link itself, never its target); false when it cannot be removed
bool fileRemove(const char* path);

// puts a finished file in place of another in one step; false when it cannot
bool fileReplace(const char* from, const char* to);

// gives a file a second name that nothing has yet: a hard link, so it also stays under its
// own name until a save replaces it (on a file system without links it is renamed).
// false (errno EEXIST) when the name is taken, so nothing is ever overwritten.
bool fileKeepAs(const char* from, const char* to);

// whether two names are the same file (the same inode on the same device)
bool fileSame(const char* a, const char* b);

// what tells one version of a file from another: a file replaced by a rename has another
// inode, one rewritten in place another size or modification time
struct FileIdentity {
  unsigned long long device = 0, inode = 0, size = 0;
  long long modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modifiedSeconds == o.modifiedSeconds && modifiedNanoseconds == o.modifiedNanoseconds;
  }
};

// the identity of the file at path (not through a link); false when there is none
bool fileIdentity(const char* path, FileIdentity& id);

// whether a name exists (a link counts, whatever it points to)
bool fileExists(const char* path);

// what a name stands for, following links: nothing (or a dangling link), a regular file, a
// folder, a FIFO, a device, or a socket; with id, the identity of that file
enum class FileKind { missing, regular, folder, fifo, device, socket };
FileKind fileKind(const char* path, FileIdentity* id = nullptr);

// opens something that already exists (a device, a FIFO) for writing, neither creating
// nor truncating it; -1 on failure
int fileOpenWriteExisting(const char* path);

// gives a file this process made and holds open (fd) the permission bits of the regular
// file at path (not through a link), when there is one; a file about to replace it then takes its
// place without opening it to others. changes nothing else, so the observer is not told
void fileCopyPermissions(const char* path, int fd);

// the modification time of a regular file (not through a link); false for anything else
bool fileModificationTime(const char* path, std::time_t& when);
// the same to the nanosecond the file system keeps: saves a moment apart still differ
bool fileModificationNanoseconds(const char* path, long long& when);

// creates one directory level; false when it does not exist afterwards as a directory.
// *created tells whether this call made it.
bool folderCreate(const char* path, bool* created = nullptr);

// makes the folder's entries (a rename, a new file or folder) reach the device. a file
// system that cannot sync a folder is not an error; false only when the device reported
// a failure.
bool folderSync(const char* path);

// the entries of a folder ("." and ".." left out), each with whether it is a folder (a
// link to a folder counts), in no particular order; false when the folder cannot be read
struct FolderEntry {
  std::string name;
  bool isFolder;
};
bool folderEntries(const char* path, std::vector<FolderEntry>& entries);

// every call above that changes the disk or syncs it is told to the observer first, with
// its name ("create", "sync", "rename", "keep", "remove", "mkdir", "syncFolder") and
// path; tests see the order of the calls through it. nullptr for none.
using FileIoObserver = void (*)(const char* operation, const char* path);
void setFileIoObserver(FileIoObserver observer);
