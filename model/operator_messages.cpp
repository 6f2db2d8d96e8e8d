/*
 * Keeps the newest operator messages in one queue guarded by a mutex, and logs each as it is told.
 * The three tell functions share one formatter. It logs the text, strips trailing line ends, drops
 * kept messages on the same topic and appends the new one with the next sequence number. Readers
 * poll with the last sequence they saw.
 */
#include "model/operator_messages.h"

#include <algorithm>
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
// This is never reset, not even by clearOperatorMessages, so a reader's last seen sequence stays
// meaningful after a clear.
std::uint64_t lastSequence = 0;
}  // namespace

namespace {
void tell(MessageTopic topic, MessageKind kind, const char* format, va_list args,
          std::chrono::milliseconds shownFor = {}) {
  char text[1024];
  // Longer text is cut to 1023 characters, and the cut text is what is logged and kept.
  vsnprintf(text, sizeof text, format, args);
  logMessage("%s", text);
  std::string kept(text);
  while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
  std::lock_guard<std::mutex> lock(messagesMutex);
  // Messages on topic none are never removed here, so they stack up.
  if (topic != MessageTopic::none)
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [topic](const OperatorMessage& m) { return m.topic == topic; }),
                   messages.end());
  messages.push_back(
      {++lastSequence, kind, std::move(kept), std::chrono::steady_clock::now(), topic, shownFor});
  // Messages are pushed one at a time, so dropping the single oldest keeps at most 32.
  if (messages.size() > kKeptMessages) messages.pop_front();
}
}  // namespace

void tellOperator(MessageKind kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  tell(MessageTopic::none, kind, format, args);
  va_end(args);
}

void tellOperatorAbout(MessageTopic topic, MessageKind kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  tell(topic, kind, format, args);
  va_end(args);
}

void tellOperatorFor(MessageTopic topic, MessageKind kind, std::chrono::milliseconds shownFor,
                     const char* format, ...) {
  va_list args;
  va_start(args, format);
  tell(topic, kind, format, args, shownFor);
  va_end(args);
}

void withdrawOperatorMessages(MessageTopic topic) {
  std::lock_guard<std::mutex> lock(messagesMutex);
  messages.erase(std::remove_if(messages.begin(), messages.end(),
                                [topic](const OperatorMessage& m) { return m.topic == topic; }),
                 messages.end());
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
