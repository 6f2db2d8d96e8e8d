#pragma once
// the size the window opens at: most of the screen, so the muscle and the overlay have
// room, whatever the screen; -geometry given on the command line wins over it.

struct WindowSize {
  int width = 0, height = 0;
};

// four fifths of the screen each way, at least 800 x 600 (the smallest size the overlay is
// laid out for) but never more than the screen; a screen of unknown size gets 1024 x 768
WindowSize startWindowSize(int screenWidth, int screenHeight);
