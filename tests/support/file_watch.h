#pragma once
// waiting for a file to appear without sleeping: inotify on the nearest folder that exists.
#include <string>

// true once path exists; false when timeoutMs pass first. folders on the way that do not
// exist yet are followed as they are created.
bool waitForFile(const std::string& path, int timeoutMs);

// true once the file (which exists) holds text at least `times` times; false when
// timeoutMs pass first. for a child's standard error, written as it goes
bool waitForText(const std::string& path, const std::string& text, int times, int timeoutMs);
