#include "render/landmark_marks.h"

#include "model/digitizer_application.h"

LandmarkMarks landmarkMarks(const DigitizerApplication& app) {
  LandmarkMarks m;
  for (const Landmark& l : app.landmarks()) m.points.push_back(app.toReferenceFrame(l.point));
  const Landmark* o = findLandmark(app.landmarks(), kOriginLandmark);
  const Landmark* i = findLandmark(app.landmarks(), kInsertionLandmark);
  if (o && i) {
    m.hasLine = true;
    m.origin = app.toReferenceFrame(o->point);
    m.insertion = app.toReferenceFrame(i->point);
  }
  return m;
}
