#include "tools/stelvane/plot_library.h"

#include <cstddef>

// the library's bytes, assembled in as they came from the registry
asm(".section .rodata\n"
    ".global sv_plot_library_start\n"
    ".hidden sv_plot_library_start\n"
    "sv_plot_library_start:\n"
    ".incbin \"" SV_PLOT_LIBRARY
    "\"\n"
    ".global sv_plot_library_end\n"
    ".hidden sv_plot_library_end\n"
    "sv_plot_library_end:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const char sv_plot_library_start[];
extern "C" const char sv_plot_library_end[];

std::string_view plotLibrary() {
  return {sv_plot_library_start, std::size_t(sv_plot_library_end - sv_plot_library_start)};
}

std::string_view plotLibraryName() { return SV_PLOT_LIBRARY_NAME; }
