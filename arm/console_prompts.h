#pragma once
// the console handlers of link failures: each prints a heading line with the status text,
// the port and the rate, and (except the time-out notice) asks the operator what to do.
// a typed number that is not one is asked for again; when standard input ends, a prompt
// gives up and returns the status it handles.
#include <iosfwd>

#include "arm/hci_link.h"

// opens /dev/null on standard input, output or error when the process started with one of
// them closed, so that no window-system socket or serial device opened later takes its
// number and the prompts never read or write that instead of the console. call first thing.
void reserveStandardStreams();

// seam for tests: where prompts read and write. nullptr restores std::cin / std::cout.
void setConsoleStreams(std::istream* in, std::ostream* out);

HciStatus timeoutNotice(HciLink& link, HciStatus status);
HciStatus portOutOfRangePrompt(HciLink& link, HciStatus status);
HciStatus corruptPacketPrompt(HciLink& link, HciStatus status);
HciStatus moduleNotFoundPrompt(HciLink& link, HciStatus status);
HciStatus sessionRefusedPrompt(HciLink& link, HciStatus status);
HciStatus portOpenFailedPrompt(HciLink& link, HciStatus status);
