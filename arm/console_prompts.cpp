#include "arm/console_prompts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "arm/serial_port.h"
#include "model/formatted_text.h"

namespace {
std::istream* consoleIn = nullptr;
std::ostream* consoleOut = nullptr;

std::istream& in() { return consoleIn ? *consoleIn : std::cin; }
std::ostream& out() { return consoleOut ? *consoleOut : std::cout; }

void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  out() << formatTextV(format, args) << std::flush;
  va_end(args);
}

// what went wrong, in the words the user guide uses: the box between the arm and the
// serial cable is "the arm's electronics module" there
const char* headingText(HciStatus status) {
  switch (status) {
    case HciStatus::moduleNotFound: return "Unable to find the arm's electronics module";
    case HciStatus::sessionRefused:
      return "Found the arm's electronics module but can't begin session";
    default: return hciStatusText(status);
  }
}

void heading(const HciLink& link, HciStatus status) {
  print("\n%s: port %d, %ld baud\n", headingText(status), link.port, long(link.baud));
}

// the first character of the next word; 0 when input has ended
char readChoice() {
  std::string word;
  if (!(in() >> word)) return 0;
  return word[0];
}

// a decimal integer (the whole word) into target, asking with `prompt`; a word that is
// not one is a typo and is asked for again. false only when input has ended.
bool readNumber(const char* prompt, int& target) {
  for (;;) {
    print("%s", prompt);
    std::string word;
    if (!(in() >> word)) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end != word.c_str() && *end == '\0' && errno != ERANGE && value >= INT_MIN &&
        value <= INT_MAX) {
      target = int(value);
      return true;
    }
    print("\"%s\" is not a number.\n", word.c_str());
  }
}

// asks for a new port and rate; false when input ended first
bool readPortAndRate(HciLink& link) {
  return readNumber("Type the new port -> ", link.port) &&
         readNumber("Type the new baud rate -> ", link.baud);
}

HciStatus retrying() {
  print("Retrying...\n");
  return HciStatus::retryOperation;
}
}  // namespace

void reserveStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // the lowest free number is fd itself, since the lower ones are open by now
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) close(opened);
  }
}

void setConsoleStreams(std::istream* input, std::ostream* output) {
  consoleIn = input;
  consoleOut = output;
}

HciStatus timeoutNotice(HciLink& link, HciStatus status) {
  heading(link, status);
  recoverFromTimeout(link);
  return status;
}

HciStatus portOutOfRangePrompt(HciLink& link, HciStatus status) {
  heading(link, status);
  print("   Type 'p' to try a different PORT,\n");
  print("   Type any other key to ABORT.\n");
  const char c = readChoice();
  if (c != 'p' && c != 'P') return status;
  return readNumber("Type a new port to try -> ", link.port) ? HciStatus::retryOperation : status;
}

HciStatus corruptPacketPrompt(HciLink& link, HciStatus status) {
  heading(link, status);
  print("   Type 'f' to FLUSH host serial buffer.\n");
  print("   Type any other key to ABORT.\n");
  const char c = readChoice();
  if (c == 'f' || c == 'F') flushModule(link);
  return status;
}

HciStatus moduleNotFoundPrompt(HciLink& link, HciStatus status) {
  heading(link, status);
  print("Check that the electronics module is plugged in and turned on.\n");
  print("   Type 'c' to change baud rate or port number and RETRY,\n");
  print("   Type 'a' to ABORT,\n");
  print("   Type any other key to retry at same baud rate on same port.\n");
  const char c = readChoice();
  if (c == 0 || c == 'a' || c == 'A') return HciStatus::moduleNotFound;
  hciDisconnect(link);
  if ((c == 'c' || c == 'C') && !readPortAndRate(link)) return HciStatus::moduleNotFound;
  return retrying();
}

HciStatus sessionRefusedPrompt(HciLink& link, HciStatus status) {
  heading(link, status);
  print("You must reset the electronics module and check all connections.\n");
  print("   Type 'a' to ABORT,\n");
  print("   Type any other key to restart.\n");
  const char c = readChoice();
  if (c == 0 || c == 'a' || c == 'A') return HciStatus::sessionRefused;
  hciDisconnect(link);
  return retrying();
}

HciStatus portOpenFailedPrompt(HciLink& link, HciStatus status) {
  heading(link, status);
  // which device and why: missing, busy, no permission
  const std::string why = serialOpenFailure(link.port);
  if (!why.empty()) print("%s\n", why.c_str());
  print("Check communications parameters and host hardware.\n");
  print("   Type 'c' to change baud rate or port number and RETRY,\n");
  print("   Type 'a' to ABORT,\n");
  print("   Type any other key to restart.\n");
  const char c = readChoice();
  if (c == 0 || c == 'a' || c == 'A') return HciStatus::portOpenFailed;
  if (c == 'c' || c == 'C') {
    hciDisconnect(link);
    if (!readPortAndRate(link)) return HciStatus::portOpenFailed;
  }
  return retrying();
}
