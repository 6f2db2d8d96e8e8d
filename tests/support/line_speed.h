#pragma once
// the line rate set on a serial device (or pseudo-terminal), standard or not; -1 on error
int lineSpeed(int fd);
