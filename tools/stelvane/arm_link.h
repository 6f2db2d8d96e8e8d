#pragma once
// what the arm commands share: the port and rate as the digitiser takes them, the
// connection with the digitiser's own session and console prompts, the geometry report,
// and sampling that ends on Ctrl-C.
#include <CLI/CLI.hpp>
#include <string>

#include "arm/arm_session.h"

struct ArmLinkOptions {
  int port = 1;
  int baud = 19200;
  const CLI::Option* portGiven = nullptr;
  const CLI::Option* baudGiven = nullptr;
};

// the optional positional PORT BAUD (the digitiser's defaults: port 1, 19200 baud)
void addPortAndBaud(CLI::App& command, ArmLinkOptions& options);

// connects as the digitiser does (armConnectInMillimetres). false,
// with the reason reported as "stelvane: COMMAND: ...", when no arm could be reached
bool connectArm(const std::string& command, const ArmLinkOptions& options, ArmSession& session);

// the module's identity texts, the geometry in force and SVTIP.DAT's part in it
void printArmDescription(const ArmSession& session);
// what SVTIP.DAT applied (inches and mm) and the lines it ignored, with their reasons
void printTipOffsets(const TipOffsetReading& reading);

// Ctrl-C (and a terminal hang-up or kill) asks the loop to stop instead of ending the
// process, so the session is closed properly
void stopOnInterrupt();
bool stopRequested();

// asks for a sample and waits up to waitMs for it; true when a fresh one was read.
// failures have been told by the console handlers already
bool nextSample(ArmSession& session, int waitMs);
