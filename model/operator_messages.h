#pragma once
// what the operator is told: results, refusals and failures. each message goes to the
// debug channel like every diagnostic (logMessage) and is kept for the window to show.
// safe to call from any thread.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

enum class MessageKind { info, success, error };

// what a message is about; none stacks with everything
enum class MessageTopic {
  none,
  save,
  scene,
  load,
  referenceFrame,
  view,
  arm,
  armLine,
  landmark,
  confirmation,
  history
};

struct OperatorMessage {
  std::uint64_t sequence;  // 1, 2, 3, ... in the order told
  MessageKind kind;
  std::string text;  // as logged, without the trailing line feed
  std::chrono::steady_clock::time_point when;
  MessageTopic topic = MessageTopic::none;
  // how long the window shows it; 0: the window's usual time
  std::chrono::milliseconds shownFor{0};
};

void tellOperator(MessageKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// the same, about a topic: a message replaces the kept ones on its topic, so news of one
// kind (the saves of a trace, the arm coming and going) does not stack up in the window
void tellOperatorAbout(MessageTopic topic, MessageKind kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// the same, shown for `shownFor` only (a question that expires, such as a confirmation)
void tellOperatorFor(MessageTopic topic, MessageKind kind, std::chrono::milliseconds shownFor,
                     const char* format, ...) __attribute__((format(printf, 4, 5)));

// the kept messages on a topic go (a question answered or called off)
void withdrawOperatorMessages(MessageTopic topic);

// the messages told after `afterSequence` (0 for all kept), oldest first; only the newest
// few are kept
std::vector<OperatorMessage> operatorMessagesSince(std::uint64_t afterSequence);

// forgets every kept message (tests)
void clearOperatorMessages();
