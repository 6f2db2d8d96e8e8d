/*
 * four fifths of each screen side, raised to the minimum but capped at the screen: 1920 gives
 * 1536, 900 gives 800, and 700 gives 700.
 */
#include "app/window_size.h"

#include <algorithm>

namespace {
constexpr int kShareNumerator = 4, kShareDenominator = 5;
constexpr int kMinWidth = 800, kMinHeight = 600;
constexpr WindowSize kUnknownScreen{1024, 768};

int share(int screen, int least) {
  return std::min(screen, std::max(least, screen * kShareNumerator / kShareDenominator));
}
}  // namespace

WindowSize startWindowSize(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return kUnknownScreen;
  return {share(screenWidth, kMinWidth), share(screenHeight, kMinHeight)};
}
