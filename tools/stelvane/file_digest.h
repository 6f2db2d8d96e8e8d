#pragma once
// the SHA-256 of a file's bytes in lowercase hex, "" when it cannot be read
#include <string>

std::string fileSha256(const std::string& path);
