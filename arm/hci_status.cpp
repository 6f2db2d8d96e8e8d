/*
 * Maps each link status to its fixed message text, which is the only form in which a status is
 * shown.
 */
#include "arm/hci_status.h"

const char* hciStatusText(HciStatus s) {
  switch (s) {
    case HciStatus::ok: return "Success";
    case HciStatus::packetIncomplete: return "Current packet not yet complete";
    case HciStatus::retryOperation: return "Try this HCI operation again";
    case HciStatus::packetTimeout: return "Timed out waiting for packet";
    case HciStatus::portOutOfRange: return "Port number out of range";
    case HciStatus::corruptPacket: return "Corrupted packet";
    case HciStatus::moduleNotFound: return "Unable to find HCI";
    case HciStatus::sessionRefused: return "Found HCI but can't begin session";
    case HciStatus::portOpenFailed: return "Unable to open serial port";
    case HciStatus::passwordRejected: return "Password rejected during config command";
    case HciStatus::firmwareTooOld: return "Firmware version does not support this feature";
    case HciStatus::parameterFormatUnknown: return "Unknown firmware parameter format";
  }
  // Reached only by a value that matches no case, such as an out-of-range integer cast to
  // HciStatus; the caller then gets empty text rather than a null pointer.
  return "";
}
