/*
 * Registers a --space option whose callback writes into the caller's PointSpace, which must
 * outlive parsing: "arm" gives PointSpace::arm and "stored" (the only other name the check
 * accepts) gives stored.
 */
#pragma once
// the --space option shared by the commands that give coordinates
#include <CLI/CLI.hpp>

#include "model/point_space.h"

inline void addSpaceOption(CLI::App& command, PointSpace& space) {
  command
      .add_option_function<std::string>(
          "--space",
          [&space](const std::string& name) {
            space = name == "arm" ? PointSpace::arm : PointSpace::stored;
          },
          "stored (the default): each layer's points in its reference frame, as the file "
          "holds them; arm: mapped back through each layer's frame into the arm's axes")
      ->check(CLI::IsMember({"stored", "arm"}))
      ->option_text("stored|arm");
}
