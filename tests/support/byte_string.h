#pragma once
// wire bytes written as numbers: bytes({0xC0, 36}) is the two-byte string C0 24
#include <initializer_list>
#include <string>

inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int b : values) s += char(b);
  return s;
}
