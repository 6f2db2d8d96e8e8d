#pragma once
// writes stylus corrections into a tip-offset file (SVTIP.DAT). the file's other lines
// stay as they were; the settings it held are replaced where the first of them stood (at
// the end for a new file). the old file is kept as "<path>.bak". both files go through
// the crash-safe save of the point files, so a failure never leaves a half-written one. a
// symbolic link as the path is replaced by the new file, never written through; a FIFO,
// a device or a folder there is refused before anything is written.
#include <string>

#include "arm/tip_offset_file.h"

// true when the new file is in place; otherwise `error` says why and the file is as it was
bool writeTipOffsetFile(const std::string& path, const TipOffsets& inches, std::string& error);
