#pragma once
// outcomes of every link operation. a status is only ever shown by its text,
// never sent or stored as a number.

enum class HciStatus {
  ok,
  packetIncomplete,
  retryOperation,
  packetTimeout,
  portOutOfRange,
  corruptPacket,
  moduleNotFound,
  sessionRefused,
  portOpenFailed,
  passwordRejected,
  firmwareTooOld,
  parameterFormatUnknown,
};

// the fixed message text of a status ("Success", "Unable to find HCI", ...)
const char* hciStatusText(HciStatus s);
