#include "tools/stelvane/plot_library.h"

#include "tools/stelvane/embedded_file.h"

// the library's bytes, assembled in as they came from the registry
SV_EMBED_FILE(plotLibrary, SV_PLOT_LIBRARY)

std::string_view plotLibraryName() { return SV_PLOT_LIBRARY_NAME; }
