#pragma once
// the seven GLUT callbacks: each only translates the event and calls the shell.
void registerCallbacks();
