#pragma once
// the operator's messages as the window shows them: each for a few seconds after it was
// told, newest on top, coloured by kind.
#include <chrono>
#include <optional>
#include <vector>

#include "model/operator_messages.h"

// how long a message stays in the window
constexpr std::chrono::milliseconds kMessageShownFor{6000};
// at most this many at once; older ones give way
constexpr std::size_t kMessagesShown = 6;

struct ShownMessages {
  std::vector<OperatorMessage> newestFirst;
  // when the oldest shown message goes away: the window must redraw then
  std::optional<std::chrono::steady_clock::time_point> nextExpiry;
};

// `told` oldest first, as operatorMessagesSince gives them
ShownMessages shownMessages(const std::vector<OperatorMessage>& told,
                            std::chrono::steady_clock::time_point now);
