#pragma once
// the window loop: events and frames as they come, then sleep until the X server, the
// arm's thread or a signal has news. never returns (closing the window ends the process).
void runMainLoop();
