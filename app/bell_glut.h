#pragma once
// the window system's bell, rung through the window's own display connection
void ringWindowBell(int times);
