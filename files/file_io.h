#pragma once
// the file system behind a small C-like contract: descriptors are ints, every failure
// is a return value (-1 or false) and errno is left as the failing call set it.
#include <cstddef>

// creates (or truncates) a file for writing with mode 0666 less the umask; -1 on failure
int fileCreate(const char* path);

// writes all bytes, retrying short writes and interruptions; false on any error
bool fileWriteAll(int fd, const char* data, std::size_t size);

// flushes the file's data to the device, then closes it; false if either step fails.
// the descriptor is closed in every case.
bool fileSyncClose(int fd);

// opens an existing file for reading; -1 when it cannot be opened or is a directory
int fileOpenRead(const char* path);

// reads at most size bytes: the count read, 0 at the end of the file, -1 on an error
long fileRead(int fd, char* buffer, std::size_t size);

// the size of an open file in bytes; 0 when it has none (a pipe, a device) or on an error
unsigned long long fileSize(int fd);

void fileClose(int fd);

// removes a file; false when it cannot be removed
bool fileRemove(const char* path);

// puts a finished file in place of another in one step; false when it cannot
bool fileReplace(const char* from, const char* to);

// creates one directory level; false when it does not exist afterwards as a directory
bool folderCreate(const char* path);
