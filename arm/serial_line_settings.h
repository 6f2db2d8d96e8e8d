#pragma once
// line settings of an open serial device, kept apart because the kernel's termios2
// header cannot share a file with the C library's termios.

// raw 8 data bits, no parity, one stop bit, no flow control, receiver on, modem lines
// ignored, reads never block in the driver; any rate, standard or not. true on success.
bool applyLineSettings(int fd, int rate);
