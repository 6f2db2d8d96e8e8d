#pragma once
// the arm's samples taken place by place, as the operator is guided on the console: one
// sample of raw encoder counts at each press of button 1, button 2 ends a place once it
// has enough. what is taken goes into an arm record (arm/arm_record.h).
#include <string>
#include <vector>

#include "arm/arm_record.h"

struct PlacePlan {
  PlaceKind kind = PlaceKind::cone;
  double diameter = 0;  // sphere
  int minSamples = 10;
  std::string what;  // the instruction for this place
};

// false when cancelled (Ctrl-C); the record keeps every place finished so far
bool collectPlaces(ArmSession& session, const std::vector<PlacePlan>& plan, ArmRecord& record);

// "arm-session-YYYYMMDD-HHMMSS.txt": the default name of a live run's record
std::string datedRecordName();
// "YYYY-MM-DD HH:MM:SS UTC"
std::string utcNow();
// the record written in the working folder; false with the reason reported
bool writeRecord(const std::string& command, const std::string& path, const ArmRecord& record);
