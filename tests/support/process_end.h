#pragma once
// waiting on a process's end with a deadline, without reaping it (its owner still does)
#include <sys/types.h>

// true when the process has ended (or is a zombie) within ms milliseconds
bool endsWithin(pid_t pid, int ms);
