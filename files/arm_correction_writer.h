#pragma once
// writes the arm's kinematic corrections file (SVARM.DAT) whole, through the crash-safe
// save of the point files; the file it replaces is kept as "<path>.bak".
#include <string>

#include "arm/arm_correction_file.h"

bool writeArmCorrectionFile(const std::string& path, const ArmCorrections& c,
                            const std::string& comment, std::string& error);
