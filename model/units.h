#pragma once
// units of measure and the tolerances that more than one part shares, each written once.
// header only and free of any library, so every room may include it (the arm's link too).

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double kMmPerInch = 25.4;

// two touches of the same spot with the stylus land within about a millimetre of each
// other (arm accuracy plus the width of the tip), so reference points closer than that,
// or a third point closer than that to the line through the first two, cannot give a
// sound frame: the digitiser refuses them at entry, and `stelvane check` reports them
constexpr double kTouchToleranceMm = 1.0;

// the stylus tip moved by less than this shows no change on screen: the window draws no
// frame for it, and the sampler does not wake the window for it
constexpr double kVisibleMoveMm = 0.05;
