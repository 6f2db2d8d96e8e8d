#include "model/operator_messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/edit/muscle_editor.h"
#include "tests/support/log_capture.h"

TEST(OperatorMessages, AreLoggedAndKeptInOrderWithoutTheLineFeed) {
  clearOperatorMessages();
  {
    const LogCapture log;
    tellOperator(MessageKind::success, "Saved %s.\n", "a.raw");
    tellOperator(MessageKind::error, "Failed %d\n", 2);
    ASSERT_EQ(log.text(), "Saved a.raw.\nFailed 2\n");
  }
  const auto all = operatorMessagesSince(0);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "Saved a.raw.");
  EXPECT_EQ(all[0].kind, MessageKind::success);
  EXPECT_EQ(all[1].kind, MessageKind::error);
  const auto newer = operatorMessagesSince(all[0].sequence);
  ASSERT_EQ(newer.size(), 1u);
  EXPECT_EQ(newer[0].text, "Failed 2");
}

TEST(OperatorMessages, KeepOnlyTheNewest) {
  clearOperatorMessages();
  {
    const LogCapture quiet;
    for (int i = 0; i < 100; ++i) tellOperator(MessageKind::info, "m%d", i);
  }
  const auto kept = operatorMessagesSince(0);
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), 100u);
  EXPECT_EQ(kept.back().text, "m99");
}

// the saves of a trace replace each other; other news stays beside them
TEST(OperatorMessages, OneTopicKeepsOnlyItsNewestMessage) {
  clearOperatorMessages();
  {
    const LogCapture log;
    tellOperatorAbout(MessageTopic::save, MessageKind::success, "Saved m/recover1.raw.\n");
    tellOperator(MessageKind::info, "other\n");
    tellOperatorAbout(MessageTopic::save, MessageKind::success, "Saved m/recover2.raw.\n");
    tellOperatorAbout(MessageTopic::scene, MessageKind::error, "Could not export PA\n");
    tellOperatorAbout(MessageTopic::save, MessageKind::error, "Could not save m/recover1.raw\n");
    // every one still goes to the log
    EXPECT_EQ(log.text(),
              "Saved m/recover1.raw.\nother\nSaved m/recover2.raw.\nCould not export PA\n"
              "Could not save m/recover1.raw\n");
  }
  const auto kept = operatorMessagesSince(0);
  std::vector<std::string> texts;
  for (const OperatorMessage& m : kept) texts.push_back(m.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"other", "Could not export PA",
                                             "Could not save m/recover1.raw"}));
}

namespace {
// a sink the threads share, as standard error is shared in the digitiser
std::mutex sinkMutex;
std::vector<std::string> sunk;
void sinkLine(const char* text) {
  const std::lock_guard<std::mutex> lock(sinkMutex);
  sunk.emplace_back(text);
}
}  // namespace

// the start-up connection's thread and the sampler's news tell the operator while the
// window's thread reads what is kept: each message is logged whole, once, in its
// thread's order, and what is kept comes in the order told (the thread sanitizer's build
// runs this: one shared buffer or an unguarded list would show there)
TEST(OperatorMessages, ToldFromSeveralThreadsAtOnceStayWholeAndInOrder) {
  clearOperatorMessages();
  sunk.clear();
  setLogSink(sinkLine);
  constexpr int kThreads = 3, kEach = 200;
  const std::string padding(600, 'p');  // long: two threads in one buffer would garble it
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        tellOperator(MessageKind::info, "thread %d message %d %s\n", t, i, padding.c_str());
      ++done;
    });
  std::uint64_t last = 0;
  bool ordered = true;
  while (done.load() < kThreads)
    for (const OperatorMessage& m : operatorMessagesSince(last)) {
      ordered = ordered && m.sequence > last;
      last = m.sequence;
    }
  for (std::thread& t : threads) t.join();
  setLogSink(nullptr);
  EXPECT_TRUE(ordered);

  ASSERT_EQ(sunk.size(), std::size_t(kThreads * kEach));
  int next[kThreads] = {};
  for (const std::string& line : sunk) {
    int t = -1, i = -1, end = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d message %d %n", &t, &i, &end), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(i, next[t]++) << line;
    EXPECT_EQ(line.substr(std::size_t(end)), padding + "\n");
  }
  const std::vector<OperatorMessage> kept = operatorMessagesSince(0);
  ASSERT_FALSE(kept.empty());
  for (std::size_t k = 1; k < kept.size(); ++k)
    EXPECT_EQ(kept[k].sequence, kept[k - 1].sequence + 1);
}

TEST(ModelRevision, ChangesWithEveryEditAndNotWithReads) {
  const LogCapture quiet;
  MuscleEditor app;
  std::uint64_t seen = app.revision();
  auto changed = [&] {
    const bool c = app.revision() != seen;
    seen = app.revision();
    return c;
  };
  app.setMuscleName("m");
  EXPECT_TRUE(changed());
  app.addHead();
  EXPECT_TRUE(changed());
  app.addPoint({1, 2, 3});
  EXPECT_TRUE(changed());
  app.addFibre();
  EXPECT_TRUE(changed());
  app.addLayer();
  EXPECT_TRUE(changed());
  app.setReferencePoint(0, 0, 1, {1, 1, 1});
  EXPECT_TRUE(changed());
  app.deleteLastPoint();
  EXPECT_TRUE(changed());
  (void)app.muscle();
  (void)app.headCount();
  (void)app.toReferenceFrame({1, 1, 1});
  EXPECT_FALSE(changed());
  app.clearMuscle();
  EXPECT_TRUE(changed());
}
