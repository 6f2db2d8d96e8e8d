/*
 * Builds the across-specimens part of the page in two passes that must agree. writeSpecimenView
 * writes the HTML: the specimen list, then per muscle a row of empty plot places and a statistics
 * table. writeSpecimenScript writes the data the plotting script draws into those places. Both
 * rebuild specimenValues and acrossSpecimens from the study, then walk the muscles with
 * muscleNames and the figures with plotsOf, so a place's id "specimens-K-figure" in the HTML
 * matches the plot id in the data. Neither writes anything when hasSpecimenView is false.
 */
#include "tools/stelvane/across_view.h"

#include <map>

#include "tools/stelvane/page_text.h"
#include "tools/stelvane/study_page_script.h"
#include "tools/stelvane/study_statistics.h"

namespace {
// the figures plotted per muscle
const char* const kPlotted[] = {"fbl_mm", "fbl_normalised_mm", "pa_proximal_deg", "pa_distal_deg",
                                "mass_g", "pcsa_mm2"};

// Muscle names in first-seen order, each once: groups A, A, B, A give A, B. The back() test skips
// the scan for a run of groups of the same muscle, and a muscle's position here is the K in both
// passes' ids.
std::vector<std::string> muscleNames(const std::vector<AcrossSpecimens>& groups) {
  std::vector<std::string> names;
  for (const AcrossSpecimens& g : groups)
    if (names.empty() || names.back() != g.muscleName) {
      bool seen = false;
      for (const std::string& n : names) seen = seen || n == g.muscleName;
      if (!seen) names.push_back(g.muscleName);
    }
  return names;
}

// the plots one muscle gets: the figures some specimen has, at the muscle and head level
std::vector<std::size_t> plotsOf(const std::vector<AcrossSpecimens>& groups,
                                 const std::string& muscle) {
  std::vector<std::size_t> plots;
  // Plots follow kPlotted's order, not the groups' order. A figure gets a plot when any
  // region-"all" group of the muscle (the muscle itself or any head) has a value; the break keeps
  // one plot per figure.
  for (std::size_t k = 0; k < std::size(kPlotted); ++k)
    for (const AcrossSpecimens& g : groups)
      if (g.muscleName == muscle && g.region == "all" && g.measure == kPlotted[k] && g.n > 0) {
        plots.push_back(k);
        break;
      }
  return plots;
}

// One row per MuscleStudy, so a specimen with several muscle files gives several rows.
void specimenList(const Study& study, TextOutput& out) {
  out.text(
      "<table class=\"numbers\" id=\"specimen-list\"><thead><tr><th>specimen</th><th>side</th>"
      "<th>file</th><th>muscle</th><th>mass g</th><th>density g/cm&sup3;</th><th>density "
      "from</th><th>sarcomere &micro;m</th>");
  for (const std::string& c : study.specimens.freeColumns) out.text("<th>" + html(c) + "</th>");
  out.text("</tr></thead><tbody>\n");
  for (const MuscleStudy& m : study.muscles) {
    const Specimen& s = m.specimen;
    const SpecimenFigures& f = s.figures;
    std::string sarcomere = f.sarcomeres.muscle > 0 ? fixed3(f.sarcomeres.muscle) : "";
    // The sarcomere cell is empty when nothing was measured, and says "by head or layer" when
    // lengths exist but none at muscle level.
    if (f.sarcomeres.any() && f.sarcomeres.muscle == 0) sarcomere = "by head or layer";
    // The mass is the first volume entry's; the cell is left empty when there are no volumes or
    // the mass is zero.
    const double grams = m.volumes.empty() ? 0 : m.volumes.front().massGrams;
    out.text("<tr><td>" + html(s.row.specimen) + "</td><td>" + html(s.row.side) + "</td><td>" +
             html(s.row.file) + "</td><td>" + html(specimenMuscle(s, m.file.muscle)) + "</td><td>" +
             (grams > 0 ? fixed3(grams) : "") + "</td><td>" + fixed3(f.density) + "</td><td>" +
             html(f.densityFrom) + "</td><td>" + sarcomere + "</td>");
    // Free columns follow the header: a row with fewer values gets empty cells, and values beyond
    // the header are not written.
    for (std::size_t c = 0; c < study.specimens.freeColumns.size(); ++c)
      out.text("<td>" + html(c < s.row.free.size() ? s.row.free[c] : "") + "</td>");
    out.text("</tr>\n");
  }
  out.text("</tbody></table>\n");
}

// n, with the specimens counted out and why
std::string countCell(const AcrossSpecimens& g) {
  // With n 4 and two specimens out for the same reason R, the cell reads "4 (2 n/a: R ×2)". The
  // map sorts the reasons, so their order does not depend on the specimens' order; a reason met
  // once carries no count.
  std::string cell = std::to_string(g.n);
  if (g.na == 0) return cell;
  std::map<std::string, std::size_t> why;
  for (const SpecimenValue* v : g.values)
    if (!v->has) ++why[v->na];
  cell += " <span class=\"note\">(" + std::to_string(g.na) + " n/a:";
  bool first = true;
  for (const auto& [reason, count] : why) {
    cell +=
        (first ? " " : "; ") + html(reason) + (count > 1 ? " &times;" + std::to_string(count) : "");
    first = false;
  }
  return cell + ")</span>";
}

// The table lists every region and head of the muscle, while the plots take only region "all";
// "fibres" rows are left out.
void acrossTable(const std::vector<AcrossSpecimens>& groups, const std::string& muscle,
                 std::size_t k, TextOutput& out) {
  out.text("<table class=\"numbers\" id=\"across-" + std::to_string(k) +
           "\"><thead><tr><th>head</th><th>region</th><th>figure</th><th>n specimens</th>"
           "<th>mean &plusmn; SD</th><th>median (min&ndash;max)</th></tr></thead><tbody>\n");
  for (const AcrossSpecimens& g : groups) {
    if (g.muscleName != muscle || g.measure == "fibres") continue;
    const Spread& s = g.spread;
    out.text("<tr><td>" + html(g.head) + "</td><td>" + html(g.region) + "</td><td>" +
             html(measureWords(g.measure)) + "</td><td>" + countCell(g) + "</td><td>");
    // With no values both statistics cells stay empty; with one value the SD is left out.
    if (g.n > 0) out.text(fixed3(s.mean) + (g.n > 1 ? " &plusmn; " + fixed3(s.sd) : ""));
    out.text("</td><td>");
    if (g.n > 0)
      out.text(fixed3(s.median) + " (" + fixed3(s.low) + "&ndash;" + fixed3(s.high) + ")");
    out.text("</td></tr>\n");
  }
  out.text("</tbody></table>\n");
}
}  // namespace

bool hasSpecimenView(const Study& study) {
  // Both writers check this, so the sections and their script come or go together.
  return study.specimens.fromTable || study.muscles.size() > 1;
}

void writeSpecimenView(const Study& study, TextOutput& out) {
  if (!hasSpecimenView(study)) return;
  const std::vector<SpecimenValue> values = specimenValues(study);
  const std::vector<AcrossSpecimens> groups = acrossSpecimens(values);
  out.text(
      "<h2 id=\"specimens\">Across specimens</h2>\n<p class=\"meta\">Each specimen's value is "
      "the mean over its own fibres (or its mass, volume, PCSA); the statistics are over the "
      "specimens' values, never over fibres pooled across specimens. A specimen without a "
      "figure is counted out (n/a, with the reason). Normalised FBL = FBL &middot; " +
      fixed3(study.specimens.optimalSarcomere) +
      " &micro;m / the sarcomere length measured; the PCSA uses it where known. Every value: "
      "specimens.csv; these statistics: across_specimens.csv.</p>\n<div class=\"scroll\">");
  specimenList(study, out);
  out.text("</div>\n");
  const std::vector<std::string> muscles = muscleNames(groups);
  // K is the muscle's position from muscleNames, the same K plotData puts in the plot ids.
  for (std::size_t k = 0; k < muscles.size(); ++k) {
    out.text("<h3>" + html(muscles[k]) + "</h3>\n<div class=\"plots\">");
    for (std::size_t p : plotsOf(groups, muscles[k]))
      out.text(
          "<div class=\"splot\" style=\"flex:1 1 360px;min-width:320px;height:340px\" "
          "id=\"specimens-" +
          std::to_string(k) + "-" + kPlotted[p] + "\"></div>");
    out.text("</div>\n<div class=\"scroll\">");
    acrossTable(groups, muscles[k], k, out);
    out.text("</div>\n");
  }
}

namespace {
// each specimen's value and the mean +- SD per head, for one figure of one muscle
PageData plotData(const std::vector<AcrossSpecimens>& groups, const std::string& muscle,
                  std::size_t k, std::size_t p) {
  // The id must equal the place's id from writeSpecimenView, or the plot has nowhere to go.
  PageData plot = {{"id", "specimens-" + std::to_string(k) + "-" + kPlotted[p]},
                   {"title", measureWords(kPlotted[p])},
                   {"heads", PageData::array()}};
  for (const AcrossSpecimens& g : groups) {
    if (g.muscleName != muscle || g.region != "all" || g.measure != kPlotted[p]) continue;
    PageData ys = PageData::array(), specimens = PageData::array();
    // Only specimens with a value are plotted; y and specimen are pushed together, so they stay
    // the same length.
    for (const SpecimenValue* v : g.values)
      if (v->has) {
        ys.push_back(asWritten("%.3f", v->value));
        specimens.push_back(std::to_string(v->muscle));
      }
    // The head "all" is shown as "muscle". The mean is null without values, and the SD is 0 with
    // fewer than two.
    plot["heads"].push_back(
        {{"name", g.head == "all" ? "muscle" : g.head},
         {"y", std::move(ys)},
         {"specimen", std::move(specimens)},
         {"mean", g.n > 0 ? PageData(asWritten("%.3f", g.spread.mean)) : PageData()},
         {"sd", g.n > 1 ? asWritten("%.3f", g.spread.sd) : 0.0}});
  }
  return plot;
}
}  // namespace

void writeSpecimenScript(const Study& study, TextOutput& out) {
  if (!hasSpecimenView(study)) return;
  const std::vector<SpecimenValue> values = specimenValues(study);
  const std::vector<AcrossSpecimens> groups = acrossSpecimens(values);
  const std::vector<std::string> muscles = muscleNames(groups);
  // each point by its specimen's label: never two alike, so two specimens stay two
  PageData data = {{"names", PageData::array()}, {"plots", PageData::array()}};
  // names holds each MuscleStudy's label in study order; each point carries v->muscle as its
  // specimen.
  for (const MuscleStudy& m : study.muscles) data["names"].push_back(m.label);
  for (std::size_t k = 0; k < muscles.size(); ++k)
    for (std::size_t p : plotsOf(groups, muscles[k]))
      data["plots"].push_back(plotData(groups, muscles[k], k, p));
  // The data comes before the drawing script, so SPECIMENS is defined before that script runs.
  out.text("<script>\nvar SPECIMENS=" + scriptJson(data) + ";\n");
  out.text(specimenViewScript());
  out.text("</script>\n");
}
