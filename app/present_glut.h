#pragma once
// shows the frame drawn in the back buffer. where the GL can copy the back buffer to the
// window (GLX_MESA_copy_sub_buffer) the frame is copied and the back buffer keeps it, so
// the next frame need only draw what changed over it; elsewhere the buffers are swapped
// and what the back buffer holds after is undefined.
#include "render/pixel_rect.h"

// before a frame at a new window size: the buffers take the window's size (a swap makes
// the GL look at the window's size again, a copy does not). backHoldsLastFrame: the back
// buffer still holds the frame on show, which the swap then shows again; otherwise the
// window shows its ground for that moment
void followWindowSize(bool backHoldsLastFrame);

// the window's exposures are heard on a connection of their own, which may hear one after
// the window system's handler has had its frame: the window loop waits on this descriptor
// too (-1 when there is none) and asks for a frame when exposurePending says one was just
// heard; that frame's copy is whole
int exposureConnection();
bool exposurePending();

// changed: where this frame differs from the last one shown (an empty rectangle for
// nothing); the whole window is copied when it was uncovered since. returns whether the
// back buffer still holds the frame shown
bool presentFrame(int width, int height, PixelRect changed);
