/*
 * Writes the self-contained HTML study page. writeStudyPage builds the data script first, because
 * it also yields, for each muscle, what the plots leave out. It then writes the head, the
 * introduction, the summary, the specimen view, one section per muscle and the methods, followed
 * by the data and page scripts. Every table goes through tableHtml, with a TableView that sets the
 * first column shown and the columns hidden behind an "every column" checkbox. Notes on muscles
 * not drawn whole are returned, each with its label.
 */
#include "tools/stelvane/study_page.h"

#include <algorithm>

#include "files/csv_field.h"
#include "tools/stelvane/architecture_options.h"
#include "tools/stelvane/page_text.h"
#include "tools/stelvane/plot_library.h"
#include "tools/stelvane/across_view.h"
#include "tools/stelvane/study_page_script.h"
#include "tools/stelvane/study_tables.h"

namespace {
// the script element's text: "</script" nowhere inside
void scriptText(TextOutput& out, std::string_view text) {
  // Every "</", not only "</script", becomes "<\/" inside JavaScript strings and regular
  // expressions, which read it the same. For example, "a</b" is written as "a<\/b", so the element
  // cannot end early.
  for (std::size_t at = 0;;) {
    const std::size_t cut = text.find("</", at);
    if (cut == std::string_view::npos) {
      out.text(text.substr(at));
      return;
    }
    out.text(text.substr(at, cut - at));
    out.text("<\\/");
    // Skips the two characters just replaced and searches on from there.
    at = cut + 2;
  }
}

// how a table shows: from which column, which columns only with "every column" ticked,
// and a specimen's label before each row when `specimens` is not empty
struct TableView {
  // Used as the table's id and, as cols-ID, as its checkbox's id; it must be unique on the page.
  std::string id;
  // Index of the first column shown; the earlier columns are not written at all.
  std::size_t first = 0;
  // Names of the columns that show only with the box ticked.
  std::vector<std::string> more;
  // One label per table row, indexed like t.rows.
  std::vector<std::string> specimens;
};

bool hidden(const TableView& view, const std::string& column) {
  return std::find(view.more.begin(), view.more.end(), column) != view.more.end();
}

void tableHead(TextOutput& out, const Table& t, const TableView& view) {
  out.text("<thead><tr>");
  if (!view.specimens.empty()) out.text("<th>Specimen</th>");
  for (std::size_t c = view.first; c < t.columns.size(); ++c) {
    const Column& column = t.columns[c];
    const bool more = hidden(view, column.name);
    if (column.kind == ColumnKind::statistic)
      // a statistic's six cells show as its n (on demand) and one cell: median (min-max)
      // over mean +- SD
      out.text("<th class=\"more\">" + column.words + " n</th><th class=\"spread" +
               (more ? " more" : "") + "\">" + column.words +
               "<br><small>median (min&ndash;max)<br>mean &plusmn; SD</small></th>");
    else
      out.text(std::string(more ? "<th class=\"more\">" : "<th>") + column.words + "</th>");
  }
  out.text("</tr></thead>");
}

// a text cell wraps on the left, a number stays on the right (a number column's n/a is text)
void cell(TextOutput& out, const Column& column, const std::string& text, bool more) {
  std::string c = "<td";
  // A number column's cell is still laid out as text when csvNumber rejects it, as with "n/a".
  if (column.kind == ColumnKind::text || !csvNumber(text))
    c += more ? " class=\"t more\"" : " class=\"t\"";
  else if (more)
    c += " class=\"more\"";
  out.text(c + ">" + html(text) + "</td>");
}

void spreadCells(TextOutput& out, const std::vector<std::string>& row, std::size_t c, bool more) {
  // From c: row[c] is n, c+1 to c+3 are the median, min and max, c+4 the mean and c+5 the SD. The
  // n cell is always hidden, whatever the column's own setting.
  out.text("<td class=\"more\">" + html(row[c]) + "</td><td" + (more ? " class=\"more\">" : ">"));
  // An "n/a" median is printed once, without min and max; an empty median prints nothing for that
  // part, and an empty mean or SD leaves out its piece.
  if (row[c + 1] == "n/a")
    out.text("n/a");
  else if (!row[c + 1].empty())
    out.text(html(row[c + 1]) + " (" + html(row[c + 2]) + "&ndash;" + html(row[c + 3]) + ")");
  if (!row[c + 4].empty()) out.text("<br>" + html(row[c + 4]));
  if (!row[c + 5].empty()) out.text(" &plusmn; " + html(row[c + 5]));
  out.text("</td>");
}

void tableRow(TextOutput& out, const Table& t, const TableView& view, std::size_t r) {
  const auto& row = t.rows[r];
  // The bound check leaves a row plain when the too_few index falls outside it.
  const std::size_t few = t.cellOf("too_few");
  out.text(few < row.size() && row[few] == "yes" ? "<tr class=\"few\">" : "<tr>");
  if (!view.specimens.empty()) out.text("<td class=\"t\">" + html(view.specimens[r]) + "</td>");
  // Columns and cells are counted apart because a statistic spans several cells: at starts at the
  // first shown column's cell and advances by cellCount, while c walks the columns.
  std::size_t at = t.cellOf(t.columns[view.first].name);
  for (std::size_t c = view.first; c < t.columns.size(); ++c) {
    const Column& column = t.columns[c];
    if (column.kind == ColumnKind::statistic)
      spreadCells(out, row, at, hidden(view, column.name));
    else
      cell(out, column, row[at], hidden(view, column.name));
    at += cellCount(column);
  }
  out.text("</tr>\n");
}

void tableHtml(TextOutput& out, const Table& t, const TableView& view) {
  // the box to tick only where it shows something: a statistic's count or a column on demand
  bool more = false;
  // The checkbox is written only when ticking it would reveal something.
  for (std::size_t c = view.first; c < t.columns.size(); ++c)
    more = more || t.columns[c].kind == ColumnKind::statistic || hidden(view, t.columns[c].name);
  const std::string box = "cols-" + view.id;
  out.text("<div class=\"table\">");
  if (more)
    out.text("<input type=\"checkbox\" class=\"cols\" id=\"" + box +
             "\"><label class=\"cols\" for=\"" + box + "\">every column</label>");
  out.text("<div class=\"scroll\"><table class=\"numbers\" id=\"" + view.id + "\">");
  tableHead(out, t, view);
  out.text("<tbody>\n");
  for (std::size_t r = 0; r < t.rows.size(); ++r) tableRow(out, t, view, r);
  out.text("</tbody></table></div></div>\n");
}

// across specimens: each file's whole-muscle row, labelled by its specimen
void summaryTables(TextOutput& out, const Study& study) {
  Table regions, volumes;
  // On the summary, file, region and label are hidden behind the box, and each row's specimen
  // label leads it instead.
  TableView regionView{
      "summary-regions", 0, {"file", "region", "label", "too_few", "curvature_deg_per_mm"}, {}};
  TableView volumeView{"summary-volumes", 0, {"file", "part"}, {}};
  for (const MuscleStudy& m : study.muscles) {
    // Each pass overwrites the columns, so the last muscle's columns stand, and every muscle's
    // rows are laid under them.
    const Table r = regionTable(study, &m), v = volumeTable(study, &m);
    regions.columns = r.columns, volumes.columns = v.columns;
    for (const auto& row : r.rows)
      if (row[r.cellOf("region")] == "muscle")
        regions.rows.push_back(row), regionView.specimens.push_back(m.label);
    for (const auto& row : v.rows)
      if (row[v.cellOf("part")].rfind("muscle", 0) == 0)
        volumes.rows.push_back(row), volumeView.specimens.push_back(m.label);
  }
  if (!study.muscles.empty()) {
    out.text("<h3>Each specimen's figures</h3>");
    tableHtml(out, regions, regionView);
    out.text("<h3>Each specimen's volume and PCSA</h3>");
    tableHtml(out, volumes, volumeView);
  }
}

void muscleSection(TextOutput& out, const Study& study, std::size_t i, const std::string& left) {
  const MuscleStudy& m = study.muscles[i];
  const std::string n = std::to_string(i);
  out.text("<section class=\"muscle\" id=\"muscle-" + n + "\">\n<h2>" + html(m.label) + " <small>" +
           html(muscleLabel(m.file.muscle)) + "</small></h2>\n");
  std::size_t points = 0;
  // viewStep chooses the thinning from a budget shared among the study's muscles, and it sets
  // points as it does so.
  const std::size_t step = viewStep(m, viewBudget(study.muscles.size()), points);
  if (step > 1) {
    const std::size_t fibres = m.architecture.fibres.size();
    out.text("<p class=\"note\" id=\"thinned-" + n +
             "\">The 3-D view is thinned: it shows one fibre in " + std::to_string(step) + " (" +
             std::to_string((fibres + step - 1) / step) + " of " + std::to_string(fibres) +
             " fibres; the muscle has " + std::to_string(points) +
             " points). The tables and histograms use every fibre.</p>\n");
  }
  if (!left.empty())
    out.text("<p class=\"note\" id=\"left-out-" + n + "\">Not drawn whole: " + html(left) +
             " (n/a in the tables).</p>\n");
  out.text("<div class=\"view\" id=\"view-" + n +
           "\"></div>\n<div class=\"plots\"><div class=\"plot\" id=\"fbl-" + n +
           "\"></div><div class=\"plot\" id=\"pa-" + n + "\"></div></div>\n<h3>Regions</h3>");
  // The regions table starts at its fourth column; the volume and surface tables start at their
  // third, with nothing hidden.
  tableHtml(out, regionTable(study, &m),
            {"regions-" + n, 3, {"too_few", "curvature_deg_per_mm"}, {}});
  out.text("<p class=\"meta\">Rows in red: fewer than " + std::to_string(kFewFibres) +
           " fibres (<a href=\"#few\">why</a>).</p>\n<h3>Volume and PCSA</h3>");
  tableHtml(out, volumeTable(study, &m), {"volumes-" + n, 2, {}, {}});
  out.text("<h3>Attachment surfaces</h3>");
  tableHtml(out, surfaceTable(study, &m), {"surfaces-" + n, 2, {}, {}});
  out.text("<h3>Check</h3>");
  if (m.findings.empty()) {
    out.text("<p>nothing found</p>\n");
  } else {
    out.text("<ul class=\"findings\">");
    // printableName is applied before html, the same as for other names taken from files.
    for (const std::string& f : m.findings) out.text("<li>" + html(printableName(f)) + "</li>");
    out.text("</ul>\n");
  }
  // Provenance gives the space and why it was chosen, the file path, its digest, and the program's
  // version and date.
  out.text(std::string("<h3>Provenance</h3><p class=\"meta\">space ") + spaceName(m.space.space) +
           " (" + html(m.space.why) + ")<br>file " + html(m.file.path) + "<br>SHA-256 <code>" +
           html(m.sha256) + "</code><br>stelvane " + html(study.version) + ", " + html(study.date) +
           "</p>\n</section>\n");
}

// what each figure is, how it is computed and from what source: the page read on its own
void methodsSection(TextOutput& out, const Study& study) {
  out.text(
      "<h2 id=\"methods\">Glossary and methods</h2>\n<dl class=\"glossary\">\n"
      "<dt>FBL, fibre bundle length (mm)</dt><dd>The length of the smooth curve fitted to a "
      "digitised fibre: a least-squares polynomial per coordinate of degree 1 to 5, a higher "
      "degree taken only when an F-test says so at &alpha; = 0.001 (Damon, Heemskerk and Ding "
      "2012), so that digitising noise neither bends nor lengthens it.</dd>\n"
      "<dt>PA, pennation angle (&deg;)</dt><dd>At each end of a fibre, the angle between the "
      "fibre's end direction and the attachment surface (aponeurosis or tendon) fitted to its "
      "head's fibre ends at that end, 0&ndash;90&deg;; a fibre's PA is the mean of its two "
      "ends'. The surface is a plane, or a quadratic or cubic over it when the Bayesian "
      "information criterion prefers it (Schwarz 1978) and there are at least twice as many "
      "points as terms. With a line of action (--axis), the angle between the fibre's chord "
      "and that line is given too, and the end nearer its first point is proximal; without "
      "it, the first point captured is.</dd>\n"
      "<dt>PCSA, physiological cross-sectional area (mm&sup2;)</dt><dd>PCSA = volume / mean "
      "FBL (Sacks and Roy 1982); PCSA&middot;cos PA = volume &middot; cos(mean PA) / mean "
      "FBL (Powell et al. 1984). The literature uses both.</dd>\n");
  // The density is printed through fixed3, so it reads to the same digits as in the tables.
  out.text("<dt>Volume and where it comes from</dt><dd><i>mass</i>: mass / density, density " +
           fixed3(study.density) +
           " g/cm&sup3; (mammalian skeletal muscle, Mendez and Keys 1960, unless --density "
           "gave another); <i>heads' masses</i>: the sum of the heads' masses when every head "
           "was weighed; <i>alpha shape</i>: the volume of the alpha shape of the fibres' "
           "points, an estimate that follows hollows (Edelsbrunner and M&uuml;cke 1994), with "
           "the convex hull's beside it (Barber, Dobkin and Huhdanpaa 1996), larger than a "
           "muscle with hollows; <i>share</i>: a head without a mass takes its alpha shape's "
           "share of the muscle's volume (or of the mass its weighed heads leave), so the "
           "heads add up to the muscle; <i>none</i>: too few points for a volume (n/a, with "
           "the reason).</dd>\n"
           "<dt>Regions</dt><dd>The muscle, each head, each layer (in the order digitised: the "
           "first superficial, the last deep) and, with a line of action, its proximal, middle "
           "and distal thirds. Each figure is given as median (min&ndash;max) over mean "
           "&plusmn; SD (the sample's, n &minus; 1); tick <i>every column</i> above a table for "
           "the counts and curvature.</dd>\n"
           "<dt id=\"few\">Fewer than " +
           std::to_string(kFewFibres) + " fibres</dt><dd>A region of fewer than " +
           std::to_string(kFewFibres) +
           " fibres is shown in red: too few for a trustworthy FBL and PCSA (the " +
           std::to_string(kFewFibres) +
           "-fibre rule: Charles et al. 2022). Its figures are given, to be read with care.</dd>\n"
           "<dt>Curvature (&deg;/mm)</dt><dd>The turning of the fitted curve along the fibre, "
           "per millimetre of its length.</dd>\n</dl>\n"
           "<p class=\"meta\">Every formula with its full reference: <a href=\"file://" +
           std::string(kFiguresPage) + "\">" + kFiguresPage +
           "</a> (in the sources: docs/ARCHITECTURE-FIGURES.md). The CSV tables (--csv) hold the "
           "same numbers under "
           "their machine names.</p>\n");
}
// the head: the title, the style, the watch on script errors and the charting library
void pageHead(TextOutput& out, const Study& study) {
  out.text("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>");
  // A single muscle's page is titled by its muscle; any other count, including none, gets the
  // general title.
  out.text(html(study.muscles.size() == 1
                    ? "Muscle architecture: " + muscleLabel(study.muscles[0].file.muscle)
                    : "Muscle architecture study"));
  out.text("</title>\n<style>");
  out.text(studyPageStyle());
  out.text("</style>\n<script>");
  out.text(studyPageErrorWatch());
  out.text("</script>\n<script>/* ");
  out.text(plotLibraryName());
  out.text(", MIT licence */\n");
  // The charting library is inlined through scriptText, so a "</" inside it cannot close the
  // element.
  scriptText(out, plotLibrary());
  out.text("\n</script>\n</head><body>\n");
}

// the title, what made the page, the contents, the coordinates' rule and the settings
void pageIntroduction(TextOutput& out, const Study& study) {
  out.text("<h1>Muscle architecture study</h1>\n<p class=\"meta\">" +
           std::to_string(study.muscles.size()) + " specimen" +
           (study.muscles.size() == 1 ? "" : "s") + "; made by stelvane " + html(study.version) +
           " on " + html(study.date) + "; density " + fixed3(study.density) + " g/cm&sup3;" +
           (study.specimens.fromTable
                ? " where the study table gives neither a density nor a fixation"
                : "") +
           ". Methods and sources: <a href=\"file://" + std::string(kFiguresPage) + "\">" +
           kFiguresPage + "</a> (in the sources: docs/ARCHITECTURE-FIGURES.md).</p>\n" +
           "<nav class=\"toc\"><a href=\"#summary\">Summary</a>");
  for (std::size_t i = 0; i < study.muscles.size(); ++i)
    out.text("<a href=\"#muscle-" + std::to_string(i) + "\">" + html(study.muscles[i].label) +
             "</a>");
  // The link is written only when hasSpecimenView says that view is on the page.
  if (hasSpecimenView(study)) out.text("<a href=\"#specimens\">Across specimens</a>");
  out.text("<a href=\"#methods\">Glossary and methods</a></nav>\n");
  out.text(
      "<p class=\"meta\" id=\"space-rule\">Coordinates: each file in the arm's axes (x forward, z "
      "up, as the arm's readout), unless its specimen was moved between layers framed on the "
      "same landmarks (then as stored); as stored, whole-muscle and whole-head figures across "
      "layers framed on different landmarks are n/a. Each muscle's provenance says which "
      "space it was measured in and why. A figure that cannot be computed honestly is n/a, "
      "its reason in the notes.</p>\n");
  // every option that changes a number, as settings.json holds them
  out.text(
      "<table class=\"numbers\" id=\"settings\"><thead><tr><th>setting</th><th>value</th>"
      "</tr></thead><tbody>\n");
  for (const auto& [name, value] : study.settings)
    out.text("<tr><td>" + html(name) + "</td><td>" + html(value) + "</td></tr>\n");
  out.text("</tbody></table>\n");
}

// the summary across muscles: each one's whole-muscle rows and the four plots
void summarySection(TextOutput& out, const Study& study) {
  out.text("<h2 id=\"summary\">Summary</h2>\n");
  summaryTables(out, study);
  out.text(
      "<div class=\"plots\"><div class=\"plot\" id=\"all-fbl\"></div><div "
      "class=\"plot\" id=\"all-pap\"></div><div class=\"plot\" id=\"all-pad\"></div><div "
      "class=\"plot\" id=\"all-pcsa\"></div></div>\n");
}

// the data (var STUDY), as writeStudyData writes it, and what the plots leave out
std::string pageData(const Study& study, std::vector<std::string>& left) {
  std::string data;
  // Collects the data script into a string; the sink appends each block and returns true. finish
  // runs before data is returned.
  TextOutput dataOut([&data](std::string_view block) {
    data.append(block);
    return true;
  });
  // left receives one entry per muscle, empty for a muscle drawn whole.
  left = writeStudyData(study, dataOut);
  dataOut.finish();
  return data;
}
}  // namespace

std::vector<std::string> writeStudyPage(const Study& study, TextOutput& out) {
  // the data first, so the sections can say what their plots leave out
  std::vector<std::string> left;
  // The data is built before anything is written, because each muscle's section needs its entry
  // from left.
  const std::string data = pageData(study, left);
  pageHead(out, study);
  pageIntroduction(out, study);
  summarySection(out, study);
  writeSpecimenView(study, out);
  // left[i] is assumed to line up with muscles[i].
  for (std::size_t i = 0; i < study.muscles.size(); ++i) muscleSection(out, study, i, left[i]);
  methodsSection(out, study);
  out.text("<script>\n");
  // The data and the page script share one element, with the data first, so STUDY is defined when
  // the page script runs.
  scriptText(out, data);
  out.text(studyPageScript());
  out.text("</script>\n");
  writeSpecimenScript(study, out);
  out.text("</body></html>\n");
  // Only muscles with something left out appear, each prefixed with its label.
  std::vector<std::string> undrawn;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (!left[i].empty()) undrawn.push_back(study.muscles[i].label + ": " + left[i]);
  return undrawn;
}
