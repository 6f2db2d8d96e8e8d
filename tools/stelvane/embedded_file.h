/*
 * Embeds a file in the program at build time and exposes its bytes as a string_view. SV_EMBED_FILE
 * writes GNU assembler directives that place the file in read-only data between a start label and
 * an end label. It then declares both labels to C++ and defines a function that returns the span
 * between them.
 */
#pragma once
// a file's bytes assembled into the program at build time, as they are on disk: `path` a
// string literal (a compile definition), the bytes then `name`(), a zero byte after them
#include <cstddef>
#include <string_view>

// The .incbin bytes sit between sv_NAME_start and sv_NAME_end, and the extra .byte 0 comes after
// the end label. The view's length (end minus start) therefore leaves out the zero, while the data
// in memory is still zero-terminated. .hidden keeps the labels out of the linked object's exported
// symbols, and .previous returns the assembler to the section it was in. The macro defines an
// ordinary, non-inline function and global labels, so each name may be used once in the program,
// at namespace scope.
#define SV_EMBED_FILE(name, path)                                                 \
  asm(".section .rodata\n"                                                        \
      ".global sv_" #name                                                         \
      "_start\n"                                                                  \
      ".hidden sv_" #name                                                         \
      "_start\n"                                                                  \
      "sv_" #name                                                                 \
      "_start:\n"                                                                 \
      ".incbin \"" path                                                           \
      "\"\n"                                                                      \
      ".global sv_" #name                                                         \
      "_end\n"                                                                    \
      ".hidden sv_" #name                                                         \
      "_end\n"                                                                    \
      "sv_" #name                                                                 \
      "_end:\n"                                                                   \
      ".byte 0\n"                                                                 \
      ".previous\n");                                                             \
  extern "C" const char sv_##name##_start[];                                      \
  extern "C" const char sv_##name##_end[];                                        \
  std::string_view name() {                                                       \
    return {sv_##name##_start, std::size_t(sv_##name##_end - sv_##name##_start)}; \
  }
