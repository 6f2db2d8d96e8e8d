#pragma once
// large blocks go back to the system when they are freed. the software renderer allocates
// a whole window's picture for a moment on many frames (pixels drawn or read back); once
// such a block has been freed, the C library's default would take the next ones from the
// main heap, where the small allocations the model makes between frames pin them, so the
// heap grew by about a window's picture per fibre traced and never shrank.
void returnLargeBlocksToTheSystem();
