#include "model/operator_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/digitizer_application.h"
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

TEST(ModelRevision, ChangesWithEveryEditAndNotWithReads) {
  const LogCapture quiet;
  DigitizerApplication app;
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
  (void)app.heads();
  (void)app.headCount();
  (void)app.toReferenceFrame({1, 1, 1});
  EXPECT_FALSE(changed());
  app.clearMuscle();
  EXPECT_TRUE(changed());
}
