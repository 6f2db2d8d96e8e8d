#include "tools/stelvane/study_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/point_space.h"
#include "tools/stelvane/plot_library.h"
#include "tools/stelvane/study_tables.h"

namespace {
// text inside HTML elements and attributes
std::string html(const std::string& s) {
  std::string e;
  for (char c : s) switch (c) {
      case '&': e += "&amp;"; break;
      case '<': e += "&lt;"; break;
      case '>': e += "&gt;"; break;
      case '"': e += "&quot;"; break;
      case '\'': e += "&#39;"; break;
      default: e += c;
    }
  return e;
}

// a JSON string that is also safe inside a script element
std::string jsonString(const std::string& s) {
  std::string e = "\"";
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      e += '\\';
      e += c;
    } else if (b < 0x20 || c == '<' || c == '>' || c == '&') {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", b);
      e += u;
    } else {
      e += c;
    }
  }
  return e + "\"";
}

// a coordinate of the 3-D view: a hundredth of a millimetre is finer than the screen shows
void coordinate(TextOutput& out, double v) {
  char s[32];
  out.text(std::string_view(s, std::size_t(std::snprintf(s, sizeof s, "%.2f", v))));
}

// a fibre's figure as the fibres table writes it, so the page's numbers are the table's
void figure(TextOutput& out, bool has, double v) {
  if (has && std::isfinite(v))
    out.real(v);
  else
    out.text("null");
}

// the script element's text: "</script" nowhere inside
void scriptText(TextOutput& out, std::string_view text) {
  for (std::size_t at = 0;;) {
    const std::size_t cut = text.find("</", at);
    if (cut == std::string_view::npos) {
      out.text(text.substr(at));
      return;
    }
    out.text(text.substr(at, cut - at));
    out.text("<\\/");
    at = cut + 2;
  }
}

void tableHtml(TextOutput& out, const Table& t, std::size_t firstColumn, const char* id,
               bool spreads) {
  out.text("<table class=\"numbers\" id=\"");
  out.text(id);
  out.text("\"><thead><tr>");
  const auto& head = t[0];
  for (std::size_t c = firstColumn; c < head.size();) {
    // a spread's six columns show as n, median (min-max), mean +- sd
    if (spreads && head[c].size() > 2 && head[c].compare(head[c].size() - 2, 2, "_n") == 0) {
      const std::string name = head[c].substr(0, head[c].size() - 2);
      out.text("<th>" + html(name) +
               " n</th><th>median (min&ndash;max)</th><th>mean &plusmn; SD</th>");
      c += 6;
      continue;
    }
    out.text("<th>" + html(head[c]) + "</th>");
    ++c;
  }
  out.text("</tr></thead><tbody>\n");
  for (std::size_t r = 1; r < t.size(); ++r) {
    const auto& row = t[r];
    const bool few = spreads && row.size() > 5 && row[5] == "yes";
    out.text(few ? "<tr class=\"few\">" : "<tr>");
    for (std::size_t c = firstColumn; c < row.size();) {
      if (spreads && head[c].size() > 2 && head[c].compare(head[c].size() - 2, 2, "_n") == 0) {
        out.text("<td>" + row[c] + "</td><td>");
        if (row[c + 1] == "n/a")
          out.text("n/a");
        else if (!row[c + 1].empty())
          out.text(row[c + 1] + " (" + row[c + 2] + "&ndash;" + row[c + 3] + ")");
        out.text("</td><td>");
        if (!row[c + 4].empty()) out.text(html(row[c + 4]));
        if (!row[c + 5].empty()) out.text(" &plusmn; " + row[c + 5]);
        out.text("</td>");
        c += 6;
        continue;
      }
      out.text("<td>" + html(row[c]) + "</td>");
      ++c;
    }
    out.text("</tr>\n");
  }
  out.text("</tbody></table>\n");
}

// fibres of the view: every fibre, or every step-th when the muscle has more points than
// the view shows
std::size_t viewStep(const MuscleStudy& m, std::size_t& points) {
  const auto& heads = m.file.model->heads();
  points = 0;
  for (const FibreArchitecture& f : m.architecture.fibres)
    points += heads[f.head][f.layer][f.fibre].size();
  return points > kViewPoints ? (points + kViewPoints - 1) / kViewPoints : 1;
}

// the 3-D view: the shown fibres' points, a null between fibres, and which fibre each is
void viewData(TextOutput& out, const MuscleStudy& m, PointSpace space) {
  const auto& heads = m.file.model->heads();
  const auto& frames = m.file.model->referencePoints();
  std::size_t points = 0;
  const std::size_t step = viewStep(m, points);
  const auto& fibres = m.architecture.fibres;
  out.text("{\"step\":" + std::to_string(step) + ",\"points\":" + std::to_string(points));
  const char* const axes[] = {"x", "y", "z"};
  for (int axis = 0; axis < 3; ++axis) {
    out.text(",\"");
    out.text(axes[axis]);
    out.text("\":[");
    for (std::size_t i = 0; i < fibres.size(); i += step) {
      const FibreArchitecture& f = fibres[i];
      for (const Point3& stored : heads[f.head][f.layer][f.fibre]) {
        const Point3 p = pointInSpace(space, frames[f.head][f.layer], stored);
        coordinate(out, axis == 0 ? p.x : axis == 1 ? p.y : p.z);
        out.put(',');
      }
      out.text(i + step < fibres.size() ? "null," : "null");
    }
    out.put(']');
  }
  out.text(",\"fibre\":[");
  for (std::size_t i = 0; i < fibres.size(); i += step) {
    if (i) out.put(',');
    out.integer(long(i));
  }
  out.text("],\"size\":[");
  for (std::size_t i = 0; i < fibres.size(); i += step) {
    if (i) out.put(',');
    const FibreArchitecture& f = fibres[i];
    out.integer(long(heads[f.head][f.layer][f.fibre].size()));
  }
  out.text("]}");
}

// each fitted attachment surface as a grid for the 3-D view, over the extent of the fibre
// ends it serves: points of its best plane taken to their nearest on the surface
void surfaceData(TextOutput& out, const MuscleStudy& m) {
  constexpr int kGrid = 12;
  out.put('[');
  bool first = true;
  for (unsigned h = 0; h < m.architecture.heads.size(); ++h) {
    const HeadArchitecture& head = m.architecture.heads[h];
    if (head.isSurface) continue;
    for (int end = 0; end < 2; ++end) {
      const AttachmentSurface& s = end == 0 ? head.proximal : head.distal;
      if (!s.fitted) continue;
      double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
      for (const FibreArchitecture& f : m.architecture.fibres) {
        if (f.head != h) continue;
        const Point3 p = (end == 0) == f.startIsProximal ? f.smooth.start : f.smooth.end;
        const double at[2] = {dot(p - s.origin, s.u), dot(p - s.origin, s.v)};
        for (int k = 0; k < 2; ++k) {
          low[k] = std::min(low[k], at[k]);
          high[k] = std::max(high[k], at[k]);
        }
      }
      if (!(low[0] < high[0]) || !(low[1] < high[1])) continue;
      std::vector<Point3> grid;
      for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
          const double a = low[0] + (high[0] - low[0]) * i / (kGrid - 1);
          const double b = low[1] + (high[1] - low[1]) * j / (kGrid - 1);
          grid.push_back(nearestOnSurface(s, s.origin + s.u * a + s.v * b).point);
        }
      out.text(first ? "{" : ",{");
      first = false;
      out.text("\"name\":" +
               jsonString("head " + std::to_string(h + 1) + (end == 0 ? " proximal " : " distal ") +
                          surfaceKindName(s.degree) + ", RMS " + fixed3(s.rms) + " mm"));
      const char* const axes[] = {"x", "y", "z"};
      for (int axis = 0; axis < 3; ++axis) {
        out.text(",\"");
        out.text(axes[axis]);
        out.text("\":[");
        for (int i = 0; i < kGrid; ++i) {
          out.text(i ? ",[" : "[");
          for (int j = 0; j < kGrid; ++j) {
            if (j) out.put(',');
            const Point3& p = grid[std::size_t(i * kGrid + j)];
            coordinate(out, axis == 0 ? p.x : axis == 1 ? p.y : p.z);
          }
          out.put(']');
        }
        out.put(']');
      }
      out.put('}');
    }
  }
  out.put(']');
}

// per muscle: its name, file, the 3-D view, the heads of fibres, and every fibre's head and
// figures (the rows of the fibres table, in its order)
void muscleData(TextOutput& out, const MuscleStudy& m, PointSpace space) {
  out.text("{\"name\":" + jsonString(muscleLabel(*m.file.model)) +
           ",\"file\":" + jsonString(m.file.path) + ",\"view\":");
  viewData(out, m, space);
  out.text(",\"surfaces\":");
  surfaceData(out, m);
  out.text(",\"heads\":[");
  bool first = true;
  for (unsigned h = 0; h < m.architecture.heads.size(); ++h) {
    if (m.architecture.heads[h].isSurface) continue;
    out.text(first ? "" : ",");
    first = false;
    out.text(
        "{\"head\":" + std::to_string(h) + ",\"name\":" +
        jsonString("head " + std::to_string(h + 1) + " (" + headLabel(*m.file.model, h) + ")") +
        "}");
  }
  const auto& fibres = m.architecture.fibres;
  out.text("],\"head\":[");
  for (std::size_t i = 0; i < fibres.size(); ++i) {
    if (i) out.put(',');
    out.integer(long(fibres[i].head));
  }
  const char* const names[] = {"fbl", "pap", "pad"};
  for (int k = 0; k < 3; ++k) {
    out.text("],\"");
    out.text(names[k]);
    out.text("\":[");
    for (std::size_t i = 0; i < fibres.size(); ++i) {
      const FibreArchitecture& f = fibres[i];
      if (i) out.put(',');
      if (k == 0) figure(out, true, f.length);
      if (k == 1) figure(out, f.hasPaProximal, f.paProximal);
      if (k == 2) figure(out, f.hasPaDistal, f.paDistal);
    }
  }
  out.text("]}");
}

const char* const kStyle = R"(
body{font:14px/1.45 system-ui,sans-serif;margin:0 auto;max-width:1200px;padding:0 16px;color:#222}
h1{font-size:24px;margin:20px 0 4px}h2{font-size:20px;margin:36px 0 4px;border-top:2px solid #ccc;padding-top:16px}
h3{font-size:15px;margin:18px 0 6px}.meta{color:#555}
table.numbers{border-collapse:collapse;font-variant-numeric:tabular-nums;margin:4px 0 8px}
table.numbers th,table.numbers td{border-bottom:1px solid #e4e4e4;padding:3px 8px;text-align:right;white-space:nowrap}
table.numbers th{background:#f4f4f4}table.numbers td:first-child,table.numbers th:first-child{text-align:left}
tr.few td{color:#a33}.note{color:#a33}.scroll{overflow-x:auto}
.plots{display:flex;flex-wrap:wrap;gap:8px}.plot{flex:1 1 360px;min-width:320px;height:340px}
.view{height:520px}ul.findings{margin:4px 0}code{font-size:12px})";

// set first, before the charting library: any script error or logged error, the
// library's own included, is kept in the page's data-errors (the tests read it, and so
// can a reader's tools)
const char* const kErrorWatch = R"(
window.svErrors=[];
function svError(text){window.svErrors.push(text);
  document.documentElement.setAttribute('data-errors',window.svErrors.join(' | '));}
window.addEventListener('error',function(e){svError(String(e.message));});
window.addEventListener('unhandledrejection',function(e){svError(String(e.reason));});
(function(log){console.error=function(){svError(Array.prototype.join.call(arguments,' '));
  return log.apply(console,arguments);};})(console.error);
)";

// draws every plot from STUDY; then data-plots says how many there are, data-drawn how many
// were drawn
const char* const kScript = R"(
(function(){
var drawn=[];
function fail(e){svError(String(e));}
function plot(id,traces,layout){
  layout=Object.assign({margin:{l:55,r:10,t:36,b:45}},layout);
  // titles on the left, clear of the tool bar on the right
  if(layout.title)layout.title=Object.assign({x:0.01,xanchor:'left'},layout.title);
  try{drawn.push(Plotly.newPlot(id,traces,layout,{responsive:true,displaylogo:false}));}catch(e){fail(e);}
}
var colours={fbl:'FBL (mm)',pap:'PA proximal (deg)',pad:'PA distal (deg)'};
function ofHead(m,key,h){var out=[];m.head.forEach(function(x,i){if(x===h&&m[key][i]!==null)out.push(m[key][i]);});return out;}
function present(a){return a.filter(function(x){return x!==null;});}
STUDY.muscles.forEach(function(m,i){
  var v=m.view;
  // a colour value per point: the fibre's figure, repeated along it, null between fibres
  function perPoint(key){var c=[];v.fibre.forEach(function(f,k){var x=m[key][f];for(var j=0;j<v.size[k];++j)c.push(x);c.push(null);});return c;}
  var colour={fbl:perPoint('fbl'),pap:perPoint('pap'),pad:perPoint('pad')};
  var buttons=Object.keys(colours).map(function(k){return {label:'colour by '+colours[k],method:'restyle',
    args:[{'line.color':[colour[k]],'line.colorbar.title.text':colours[k]},[0]]};});
  // the attachment surfaces, grey and half seen through; a click on the legend hides one
  var surfaces=m.surfaces.map(function(s){return {type:'surface',x:s.x,y:s.y,z:s.z,name:s.name,showlegend:true,
    showscale:false,opacity:0.35,colorscale:[[0,'#8a8a8a'],[1,'#8a8a8a']],hoverinfo:'name'};});
  plot('view-'+i,[{type:'scatter3d',mode:'lines',x:v.x,y:v.y,z:v.z,connectgaps:false,hoverinfo:'none',name:'fibres',
      line:{width:4,color:colour.fbl,colorscale:'Viridis',showscale:true,colorbar:{title:{text:colours.fbl}}}}].concat(surfaces),
    {margin:{l:0,r:0,t:10,b:0},legend:{x:0,y:0,xanchor:'left',yanchor:'bottom'},scene:{aspectmode:'data',xaxis:{title:{text:'x mm'}},yaxis:{title:{text:'y mm'}},zaxis:{title:{text:'z mm'}}},
     updatemenus:[{type:'buttons',direction:'right',x:0,y:1.0,xanchor:'left',yanchor:'bottom',buttons:buttons}]});
  plot('fbl-'+i,m.heads.map(function(h){return {type:'histogram',x:ofHead(m,'fbl',h.head),name:h.name,opacity:0.7};}),
    {barmode:'overlay',title:{text:'FBL per head'},xaxis:{title:{text:'FBL (mm)'}},yaxis:{title:{text:'fibres'}}});
  var pa=[];
  m.heads.forEach(function(h){
    pa.push({type:'histogram',x:ofHead(m,'pap',h.head),name:h.name+' proximal',opacity:0.6});
    pa.push({type:'histogram',x:ofHead(m,'pad',h.head),name:h.name+' distal',opacity:0.6});});
  plot('pa-'+i,pa,{barmode:'overlay',title:{text:'PA per head and end'},xaxis:{title:{text:'PA (deg)'}},yaxis:{title:{text:'fibres'}}});
});
function box(key,title,id){
  plot(id,STUDY.muscles.map(function(m){return {type:'box',y:present(m[key]),name:m.name,boxpoints:false};}),
    {title:{text:title},showlegend:false});}
box('fbl','FBL (mm)','all-fbl');box('pap','PA proximal (deg)','all-pap');box('pad','PA distal (deg)','all-pad');
var names=STUDY.muscles.map(function(m){return m.name;});
plot('all-pcsa',[{type:'bar',x:names,y:STUDY.pcsa,name:'volume / mean FBL'},
                 {type:'bar',x:names,y:STUDY.pcsaCos,name:'volume cos(mean PA) / mean FBL'}],
  {title:{text:'PCSA (mm\u00b2)'},barmode:'group'});
// drawn: a plot holds the library's drawing, a 3-D view its WebGL canvas as well
Promise.all(drawn).then(function(){
  var plots=document.querySelectorAll('.plot,.view'),ok=0;
  plots.forEach(function(p){if(p.querySelector('.main-svg')&&(!p.classList.contains('view')||p.querySelector('canvas')))++ok;});
  document.documentElement.setAttribute('data-plots',String(plots.length));
  document.documentElement.setAttribute('data-drawn',String(ok));},fail);
})();
)";
}  // namespace

void writeStudyPage(const Study& study, TextOutput& out) {
  out.text("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>");
  out.text(html(study.muscles.size() == 1
                    ? "Muscle architecture: " + muscleLabel(*study.muscles[0].file.model)
                    : "Muscle architecture study"));
  out.text("</title>\n<style>");
  out.text(kStyle);
  out.text("</style>\n<script>");
  out.text(kErrorWatch);
  out.text("</script>\n<script>/* ");
  out.text(plotLibraryName());
  out.text(", MIT licence */\n");
  scriptText(out, plotLibrary());
  out.text("\n</script>\n</head><body>\n");
  out.text("<h1>Muscle architecture study</h1>\n<p class=\"meta\">" +
           std::to_string(study.muscles.size()) + " muscle" +
           (study.muscles.size() == 1 ? "" : "s") + "; made by stelvane " + html(study.version) +
           " on " + html(study.date) + "; density " + fixed3(study.density) +
           " g/cm&sup3;. Methods and sources: <a href=\"file://" + std::string(kFiguresPage) +
           "\">" + kFiguresPage + "</a> (in the sources: docs/ARCHITECTURE-FIGURES.md).</p>\n");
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

  // across muscles
  out.text("<h2 id=\"summary\">Summary</h2>\n<div class=\"scroll\">");
  Table summary = regionTable(study, nullptr);
  Table muscles{summary[0]};
  for (std::size_t r = 1; r < summary.size(); ++r)
    if (summary[r][2] == "muscle") muscles.push_back(summary[r]);
  tableHtml(out, muscles, 0, "summary-regions", true);
  Table volumes = volumeTable(study, nullptr);
  Table wholes{volumes[0]};
  for (std::size_t r = 1; r < volumes.size(); ++r)
    if (volumes[r][2].rfind("muscle ", 0) == 0) wholes.push_back(volumes[r]);
  tableHtml(out, wholes, 0, "summary-volumes", false);
  out.text(
      "</div>\n<div class=\"plots\"><div class=\"plot\" id=\"all-fbl\"></div><div "
      "class=\"plot\" id=\"all-pap\"></div><div class=\"plot\" id=\"all-pad\"></div><div "
      "class=\"plot\" id=\"all-pcsa\"></div></div>\n");

  for (std::size_t i = 0; i < study.muscles.size(); ++i) {
    const MuscleStudy& m = study.muscles[i];
    const std::string n = std::to_string(i);
    out.text("<section class=\"muscle\" id=\"muscle-" + n + "\">\n<h2>" +
             html(muscleLabel(*m.file.model)) + " <small class=\"meta\">" + html(m.file.path) +
             "</small></h2>\n");
    std::size_t points = 0;
    const std::size_t step = viewStep(m, points);
    if (step > 1) {
      const std::size_t fibres = m.architecture.fibres.size();
      out.text("<p class=\"note\" id=\"thinned-" + n +
               "\">The 3-D view is thinned: it shows one fibre in " + std::to_string(step) + " (" +
               std::to_string((fibres + step - 1) / step) + " of " + std::to_string(fibres) +
               " fibres; the muscle has " + std::to_string(points) +
               " points). The tables and histograms use every fibre.</p>\n");
    }
    out.text("<div class=\"view\" id=\"view-" + n +
             "\"></div>\n<div class=\"plots\"><div "
             "class=\"plot\" id=\"fbl-" +
             n + "\"></div><div class=\"plot\" id=\"pa-" + n +
             "\"></div></div>\n<h3>Regions</h3><div class=\"scroll\">");
    tableHtml(out, regionTable(study, &m), 3, ("regions-" + n).c_str(), true);
    out.text("</div><p class=\"meta\">Rows in red: fewer than " + std::to_string(kFewFibres) +
             " fibres, too few to trust.</p>\n<h3>Volume and PCSA</h3>");
    tableHtml(out, volumeTable(study, &m), 2, ("volumes-" + n).c_str(), false);
    out.text(
        "<p class=\"meta\">PCSA = volume / mean FBL; PCSA&middot;cos = volume &middot; "
        "cos(mean PA) / mean FBL. volume_from says where each volume came from: a mass, "
        "or the alpha shape of the fibres' points (an estimate that follows hollows); a "
        "head without a mass takes its alpha shape's share of the muscle's volume, so the "
        "heads add up to the muscle. The convex hull stands beside it: larger than a "
        "muscle with hollows.</p>\n"
        "<h3>Attachment surfaces</h3>");
    tableHtml(out, surfaceTable(study, &m), 2, ("surfaces-" + n).c_str(), false);
    out.text("<h3>Check</h3>");
    if (m.findings.empty()) {
      out.text("<p>nothing found</p>\n");
    } else {
      out.text("<ul class=\"findings\">");
      for (const std::string& f : m.findings) out.text("<li>" + html(printableName(f)) + "</li>");
      out.text("</ul>\n");
    }
    out.text(std::string("<h3>Provenance</h3><p class=\"meta\">space ") + spaceName(m.space.space) +
             " (" + html(m.space.why) + ")<br>file " + html(m.file.path) + "<br>SHA-256 <code>" +
             html(m.sha256) + "</code><br>stelvane " + html(study.version) + ", " +
             html(study.date) + "</p>\n</section>\n");
  }

  out.text("<script>\nvar STUDY={\"muscles\":[");
  for (std::size_t i = 0; i < study.muscles.size(); ++i) {
    if (i) out.put(',');
    muscleData(out, study.muscles[i], study.muscles[i].space.space);
  }
  // the muscles' PCSA as their volume table shows it
  for (int cosine = 0; cosine < 2; ++cosine) {
    out.text(cosine ? "],\"pcsaCos\":[" : "],\"pcsa\":[");
    for (std::size_t i = 0; i < study.muscles.size(); ++i) {
      const Pcsa& p = study.muscles[i].volumes.front().pcsa;
      if (i) out.put(',');
      const bool has = p.valid && (!cosine || p.hasPennation);
      out.text(has ? fixed3(cosine ? p.areaCosine : p.area) : "null");
    }
  }
  out.text("]};\n");
  out.text(kScript);
  out.text("</script>\n</body></html>\n");
}
