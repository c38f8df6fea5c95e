#pragma once

#include <cstdio>
#include <string>

// Files read and written whole.

// Reads the stream to its end into `bytes`, but no further than one byte past
// `limit`: false when it cannot be read or holds more than `limit` bytes
// (then `bytes` is longer than the limit, which tells the two apart).
bool readWholeFile(std::FILE* in, size_t limit, std::string& bytes);

// The same of the file at `path`, opened and closed here; false too where it
// cannot be opened (an empty path among them).
bool readWholeFile(const std::string& path, size_t limit, std::string& bytes);

// Hands all the bytes to the open file, through short writes and signals;
// false, with errno saying why, when the system takes no more.
bool writeAll(int fd, const char* bytes, size_t size);

// Sends what was written to the open file to the disk; true too where the
// file has no disk to reach (a pipe, a terminal, the browser's memory),
// false with errno saying why where the disk did not take it.
bool syncToDisk(int fd);

// The neighbouring file a file is written to before it takes its name:
// PATH.PID.partial, one of this process's own, so that two games saving into
// one folder at once never write into each other's.
std::string partialPath(const std::string& path);

// Writes the bytes as the file at `path`, whole or not at all: they go to a
// neighbouring file first (partialPath), which reaches the disk and only then takes the
// name, so that a crash, a full disk or a failing disk never leaves half a
// file where a good one was. False, with errno saying why, when it cannot;
// the file under the name is then the one that was there before. A file
// that need not outlast a crash (a copy kept for speed, that can be had
// again) is not made to wait for the disk: `lasting` false.
bool writeWholeFile(const std::string& path, const std::string& bytes, bool lasting = true);

// Gives the file at `from`, already on the disk, the name `to` in the same
// folder, in place of any file of that name, and makes the new name last;
// false, with errno saying why, when it cannot.
bool renameWhole(const std::string& from, const std::string& to);
