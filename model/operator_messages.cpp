#include "model/operator_messages.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

#include "model/log_message.h"

namespace {
// a window shows a handful; keeping a few more costs nothing
constexpr std::size_t kKeptMessages = 32;

std::mutex messagesMutex;
std::deque<OperatorMessage> messages;
std::uint64_t lastSequence = 0;
}  // namespace

void tellOperator(MessageKind kind, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  logMessage("%s", text);
  std::string kept(text);
  while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
  std::lock_guard<std::mutex> lock(messagesMutex);
  messages.push_back({++lastSequence, kind, std::move(kept), std::chrono::steady_clock::now()});
  if (messages.size() > kKeptMessages) messages.pop_front();
}

std::vector<OperatorMessage> operatorMessagesSince(std::uint64_t afterSequence) {
  std::lock_guard<std::mutex> lock(messagesMutex);
  std::vector<OperatorMessage> out;
  for (const OperatorMessage& m : messages)
    if (m.sequence > afterSequence) out.push_back(m);
  return out;
}

void clearOperatorMessages() {
  std::lock_guard<std::mutex> lock(messagesMutex);
  messages.clear();
}
