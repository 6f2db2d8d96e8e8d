#include "render/scene.h"

#include "model/digitizer_application.h"

Rgb pointColour(FibreRole role) {
  switch (role) {
    case FibreRole::currentFibre: return {0.0f, 0.7f, 0.0f};
    case FibreRole::currentLayer: return {0.0f, 0.0f, 0.7f};
    case FibreRole::currentHead: return {0.75f, 0.75f, 0.9f};
    case FibreRole::otherHead: break;
  }
  return {0.8f, 0.8f, 0.8f};
}

Rgb segmentColour(FibreRole role) {
  switch (role) {
    case FibreRole::currentFibre: return {0.5f, 1.0f, 0.5f};
    case FibreRole::currentLayer: return {0.5f, 0.5f, 1.0f};
    case FibreRole::currentHead: return {0.8f, 0.8f, 0.95f};
    case FibreRole::otherHead: break;
  }
  return {0.85f, 0.85f, 0.85f};
}

std::vector<FibreRun> visibleFibres(const DigitizerApplication& app) {
  std::vector<FibreRun> runs;
  const std::vector<Head>& heads = app.heads();
  for (unsigned h = 0; h < heads.size(); ++h) {
    const Head& head = heads[h];
    const unsigned firstLayer =
        app.showsAllLayers(h) || head.empty() ? 0 : unsigned(head.size() - 1);
    for (unsigned l = firstLayer; l < head.size(); ++l) {
      for (unsigned f = 0; f < head[l].size(); ++f) {
        const Fibre& fibre = head[l][f];
        if (fibre.empty()) continue;
        FibreRole role = FibreRole::otherHead;
        if (h == app.currentHead()) {
          role = FibreRole::currentHead;
          if (l == app.currentLayer())
            role = f == app.currentFibre() ? FibreRole::currentFibre : FibreRole::currentLayer;
        }
        runs.push_back({fibre.data(), fibre.size(), role, h, l, f});
      }
    }
  }
  return runs;
}

StylusMarks stylusMarks(const DigitizerApplication& app, Point3 centre, bool useLayerFrame) {
  StylusMarks marks{};
  marks.tip = useLayerFrame ? app.toReferenceFrame(app.tipPosition()) : app.tipPosition();
  marks.groundPoint = {marks.tip.x, centre.y, marks.tip.z};
  const std::vector<Head>& heads = app.heads();
  const unsigned h = app.currentHead(), l = app.currentLayer(), f = app.currentFibre();
  if (h < heads.size() && l < heads[h].size() && f < heads[h][l].size() &&
      !heads[h][l][f].empty()) {
    marks.hasGuide = true;
    marks.guideEnd = heads[h][l][f].back();
  }
  return marks;
}
