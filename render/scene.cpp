/*
 * Works out the scene's drawing data from the editor without GL. Each fibre's role relative to the
 * current selection picks one point colour and one segment colour. visibleFibres lists the shown
 * fibres as pointer-and-count runs into the model, and stylusMarks places the tip, its foot on the
 * ground and the guide to the current fibre's last point.
 */
#include "render/scene.h"

#include "model/edit/muscle_editor.h"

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

std::vector<FibreRun> visibleFibres(const MuscleEditor& editor) {
  std::vector<FibreRun> runs;
  const std::vector<Head>& heads = editor.muscle().heads;
  const Selection at = editor.selection();
  for (unsigned h = 0; h < heads.size(); ++h) {
    const std::vector<Layer>& layers = heads[h].layers;
    // With the flag cleared only the last layer is shown; an empty head starts at 0 instead of
    // computing size() - 1, so the loop runs no times.
    const unsigned firstLayer =
        heads[h].showAllLayers || layers.empty() ? 0 : unsigned(layers.size() - 1);
    for (unsigned l = firstLayer; l < layers.size(); ++l) {
      for (unsigned f = 0; f < layers[l].fibres.size(); ++f) {
        const Fibre& fibre = layers[l].fibres[f];
        if (fibre.empty()) continue;
        FibreRole role = FibreRole::otherHead;
        if (h == at.head) {
          role = FibreRole::currentHead;
          if (l == at.layer)
            role = f == at.fibre ? FibreRole::currentFibre : FibreRole::currentLayer;
        }
        runs.push_back({fibre.data(), fibre.size(), role, h, l, f});
      }
    }
  }
  return runs;
}

StylusMarks stylusMarks(const MuscleEditor& editor, Point3 tip, Point3 centre, bool useLayerFrame) {
  StylusMarks marks{};
  marks.tip = useLayerFrame ? editor.toReferenceFrame(tip) : tip;
  // The foot keeps the tip's x and z but takes the centre's height.
  marks.groundPoint = {marks.tip.x, centre.y, marks.tip.z};
  const Selection at = editor.selection();
  // fibreCount bounds the selected fibre, so a selection past the layer's last fibre leaves
  // hasGuide false and guideEnd zeroed.
  if (at.fibre < editor.fibreCount(at.head, at.layer)) {
    const Fibre& fibre = editor.muscle().heads[at.head].layers[at.layer].fibres[at.fibre];
    marks.hasGuide = !fibre.empty();
    if (marks.hasGuide) marks.guideEnd = fibre.back();
  }
  return marks;
}
