// the status line and the message stack as plain data: what each row says for a table of
// model, arm and save states, which messages show, and where the overlay puts them
#include "render/status_line.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/edit/muscle_editor.h"
#include "render/message_list.h"
#include "render/overlay.h"
#include "render/window_layout.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::unique_ptr<MuscleEditor> emptyEditor() { return std::make_unique<MuscleEditor>(); }

// local noon of an arbitrary day: the clock times in the texts do not depend on the zone
std::time_t localNoon() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 12;
  t.tm_hour = 12;
  // `tm_isdst` -1 lets `mktime` decide about daylight saving, so the result is local noon in any
  // zone. The other fields stay zero from the value-initialisation.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(StatusLine, RowsForModelArmAndSaveStates) {
  const Clock::time_point now = Clock::now();
  const std::time_t noon = localNoon();

  // two heads; the second has two layers; its second layer a fibre of three points 3-4-5
  // apart (12 mm) and an empty one; head one holds two points
  auto editor = emptyEditor();
  // Points go into the head just added: 2 in long and 3 in short give "Muscle: 5 points".
  editor->addHead();
  editor->setHeadName("long");
  editor->addPoint({0, 0, 0});
  editor->addPoint({1, 0, 0});
  editor->addHead();
  editor->setHeadName("short");
  editor->addLayer();
  editor->addPoint({0, 0, 0});
  editor->addPoint({3, 4, 0});
  editor->addPoint({3, 4, 7});
  // `addFibre` leaves an empty current fibre, which is why the case "fibre just finished" reads
  // Fibre 2/2 with 0 points.
  editor->addFibre();
  auto noHead = emptyEditor();
  auto oneHeadEmpty = emptyEditor();
  oneHeadEmpty->addHead();
  oneHeadEmpty->setHeadName("only");

  // The arm time is a `steady_clock` point and is printed by its offset from `now` applied to
  // `noon`. In `silent`, 90 s before now prints as 11:58:30; 157 is a count of dropped packets.
  ArmStatus connected{ArmStatus::State::connected, 2, 19200, now, 0};
  ArmStatus noisy{ArmStatus::State::connected, 1, 19200, now, 157};
  ArmStatus silent{ArmStatus::State::notAnswering, 1, 9600, now - seconds(90), 0};
  ArmStatus none{ArmStatus::State::noArm, 1, 19200, now, 0};
  ArmStatus starting{ArmStatus::State::connecting, 1, 19200, now, 0};
  // A default `SaveStatus` reads "Not saved yet". The failing one reports its second path and the
  // error, not the last good save.
  SaveStatus neverSaved;
  SaveStatus saved{false, "Biceps/recover2.raw", noon - 30, "", ""};
  SaveStatus failed{true, "Biceps/recover2.raw", noon - 30, "Biceps/recover1.raw",
                    "Permission denied"};

  // An empty `work` skips that check, for rows that only vary the arm or save state.
  struct Case {
    const char* name;
    const MuscleEditor* editor;
    ArmStatus arm;
    SaveStatus save;
    std::string work, armText, saveText;
    bool armTrouble, saveFailing;
    // `unsaved` marks changes since the last save and is false unless a row sets it.
    bool unsaved = false;
  };
  const Case cases[] = {
      {"no head yet", noHead.get(), none, neverSaved, "No head yet",
       "Arm: none found on COM1, 19200 baud, still looking", "Not saved yet", true, false},
      {"connecting at start-up", noHead.get(), starting, neverSaved, "",
       "Arm: connecting to COM1, 19200 baud", "Not saved yet", true, false},
      {"empty first fibre", oneHeadEmpty.get(), connected, neverSaved,
       "Head 1/1 only   Layer 1/1   Fibre 1/1: 0 points, 0.0 mm   Muscle: 0 points",
       "Arm: COM2, 19200 baud", "Not saved yet", false, false},
      {"fibre just finished", editor.get(), silent, saved,
       "Head 2/2 short   Layer 2/2   Fibre 2/2: 0 points, 0.0 mm   Muscle: 5 points",
       "Arm: not answering since 11:58:30 (COM1, 9600 baud)",
       "Saved Biceps/recover2.raw at 11:59:30", true, false},
      {"a noisy line", editor.get(), noisy, saved, "",
       "Arm: COM1, 19200 baud, 157 damaged packets dropped",
       "Saved Biceps/recover2.raw at 11:59:30", false, false},
      {"failed save stays", editor.get(), connected, failed, "", "Arm: COM2, 19200 baud",
       "NOT SAVED: Biceps/recover1.raw: Permission denied", false, true},
      {"changed since the save", editor.get(), connected, saved, "", "Arm: COM2, 19200 baud",
       "Unsaved changes since Biceps/recover2.raw at 11:59:30", false, false, true},
      {"changed, never saved", editor.get(), connected, neverSaved, "", "Arm: COM2, 19200 baud",
       "Unsaved changes, not saved yet", false, false, true},
      {"a failure outranks the changes", editor.get(), connected, failed, "",
       "Arm: COM2, 19200 baud", "NOT SAVED: Biceps/recover1.raw: Permission denied", false, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatusLine s = buildStatusLine({c.editor, c.arm, c.save, now, noon, c.unsaved});
    if (!c.work.empty()) {
      EXPECT_EQ(s.work, c.work);
    }
    EXPECT_EQ(s.arm, c.armText);
    EXPECT_EQ(s.save, c.saveText);
    EXPECT_EQ(s.armTrouble, c.armTrouble);
    EXPECT_EQ(s.saveFailing, c.saveFailing);
  }

  // the current fibre's figures follow the selection, live
  editor->selectFibre(0);
  const StatusLine s = buildStatusLine({editor.get(), connected, saved, now, noon});
  EXPECT_EQ(s.work, "Head 2/2 short   Layer 2/2   Fibre 1/2: 3 points, 12.0 mm   Muscle: 5 points");
  editor->addPoint({3, 4, 8});
  EXPECT_EQ(buildStatusLine({editor.get(), connected, saved, now, noon}).work,
            "Head 2/2 short   Layer 2/2   Fibre 1/2: 4 points, 13.0 mm   Muscle: 6 points");
}

// Fills the sequence, kind, text and time. Any further fields keep their defaults.
OperatorMessage told(std::uint64_t seq, MessageKind kind, const char* text, Clock::time_point at) {
  return {seq, kind, text, at};
}

TEST(MessageList, RecentMessagesNewestFirstUntilTheyExpire) {
  const Clock::time_point t0 = Clock::now();
  const std::vector<OperatorMessage> all = {
      told(1, MessageKind::success, "Successfully connected", t0),
      told(2, MessageKind::error, "Could not export RAW.", t0 + seconds(2)),
      told(3, MessageKind::success, "Successfully exported PA.", t0 + seconds(3)),
  };
  ShownMessages shown = shownMessages(all, t0 + seconds(4));
  ASSERT_EQ(shown.newestFirst.size(), 3u);
  EXPECT_EQ(shown.newestFirst[0].sequence, 3u);
  EXPECT_EQ(shown.newestFirst[2].sequence, 1u);
  // `nextExpiry` is when the first shown message goes: the oldest time plus `kMessageShownFor`.
  EXPECT_EQ(shown.nextExpiry, t0 + kMessageShownFor);

  // At exactly its time plus `kMessageShownFor` a message no longer shows.
  shown = shownMessages(all, t0 + kMessageShownFor);  // the first one has just gone
  ASSERT_EQ(shown.newestFirst.size(), 2u);
  EXPECT_EQ(shown.nextExpiry, t0 + seconds(2) + kMessageShownFor);
  shown = shownMessages(all, t0 + seconds(3) + kMessageShownFor);
  EXPECT_TRUE(shown.newestFirst.empty());
  // With nothing shown, `nextExpiry` is empty.
  EXPECT_FALSE(shown.nextExpiry);

  // a burst shows only the newest few
  std::vector<OperatorMessage> burst;
  for (std::uint64_t i = 1; i <= 20; ++i) burst.push_back(told(i, MessageKind::info, "x", t0));
  shown = shownMessages(burst, t0);
  // Of 20 messages sent at once, only `kMessagesShown` remain, led by the newest, sequence 20.
  ASSERT_EQ(shown.newestFirst.size(), kMessagesShown);
  EXPECT_EQ(shown.newestFirst.front().sequence, 20u);
}

TEST(MessageList, OverlayStacksThemAboveTheStatusLineInTheirKindsColour) {
  const Clock::time_point t0 = Clock::now();
  auto editor = emptyEditor();
  // The fields are work, arm and save texts, then the arm-trouble and save-failing flags that turn
  // the texts red.
  const StatusLine status{"Head 1/1 a", "Arm: none", "NOT SAVED: x: y", true, true};
  OverlayInput in{editor.get(), {}, OverlayPanel::none, "", -1};
  in.status = &status;
  in.messages = shownMessages({told(1, MessageKind::error, "Could not export RAW.", t0),
                               told(2, MessageKind::success, "Successfully exported PA.", t0),
                               told(3, MessageKind::info, "Point file x ends early", t0)},
                              t0)
                    .newestFirst;
  const Overlay o = buildOverlay(in, 640, 480);
  const auto find = [&](const std::string& s) -> const OverlayText* {
    for (const OverlayItem& i : o.items)
      if (i.isText && i.text.text == s) return &i.text;
    return nullptr;
  };
  const OverlayText* oldest = find("Could not export RAW.");
  const OverlayText* middle = find("Successfully exported PA.");
  const OverlayText* newest = find("Point file x ends early");
  ASSERT_TRUE(oldest && middle && newest);
  // y grows upward, so the newest message is drawn highest.
  EXPECT_GT(newest->y, middle->y);
  EXPECT_GT(middle->y, oldest->y);
  EXPECT_GE(oldest->y, layout::kStatusBandTop);  // clear of the status line
  EXPECT_EQ(oldest->colour.r, kTextRed.r);
  EXPECT_EQ(middle->colour.g, kTextGreen.g);
  EXPECT_EQ(newest->colour.r, kTextGrey.r);

  const OverlayText* work = find("Head 1/1 a");
  const OverlayText* arm = find("Arm: none");
  const OverlayText* save = find("NOT SAVED: x: y");
  ASSERT_TRUE(work && arm && save);
  EXPECT_LT(work->y, layout::kStatusBandTop);
  EXPECT_LT(arm->y, work->y);
  EXPECT_EQ(arm->colour.r, kTextRed.r);
  EXPECT_EQ(save->colour.r, kTextRed.r);
  EXPECT_EQ(save->x, layout::kStatusSaveX);  // a short arm text leaves the save in its place

  // a long arm text (an outage) pushes the save along rather than under it
  const StatusLine outage{"Head 1/1 a", "Arm: not answering since 11:58:30 (COM1, 115200 baud)",
                          "Saved m/recover1.raw at 11:59:30", true, false};
  in.status = &outage;
  // With this width, "Arm: not answering since 11:58:30 (COM1, 115200 baud)" is 53 characters, or
  // 318 pixels. That is enough to reach past `kStatusSaveX`, so the save text has to move right.
  in.textWidth = [](const std::string& t) { return 6 * int(t.size()); };
  const Overlay o2 = buildOverlay(in, 640, 480);
  float armEnd = -1, saveX = -1;
  for (const OverlayItem& i : o2.items) {
    // The arm text ends at its x plus 6 pixels per character, using the same measure given to the
    // overlay.
    if (i.isText && i.text.text == outage.arm) armEnd = i.text.x + 6 * float(outage.arm.size());
    if (i.isText && i.text.text == outage.save) saveX = i.text.x;
  }
  ASSERT_GT(armEnd, 0);
  EXPECT_GT(saveX, armEnd);
}
}  // namespace
