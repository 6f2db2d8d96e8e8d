#include "files/scene_file.h"

#include <cstdio>
#include <string_view>

#include "files/muscle_folder.h"
#include "files/safe_file_writer.h"
#include "model/log_message.h"

namespace {
std::tm systemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

LocalTimeSource localTimeSource = nullptr;

// a name as "%s" prints it
std::string_view printed(const std::string& s) { return std::string_view(s.c_str()); }

// a name inside the scene language's double quotes: a quote or a backslash would end the
// string early or start an escape, and a line break would split the command, so they are
// escaped the way the language reads them back; everything else (UTF-8 too) is kept
std::string quoted(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// the header's comment line holds the file name; a line break there would end the comment
std::string commentText(std::string_view text) {
  std::string out;
  for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

// the file name as it can stand on disk: the colons of the time (and of the muscle name)
// become dashes and line feeds go; the folder keeps the muscle name as typed, so the file
// lands in the folder that was created, beside the point files
std::string nameOnDisk(const std::string& fileName) {
  std::string out;
  out.reserve(fileName.size());
  for (char c : fileName) {
    if (c == '\n') continue;
    out.push_back(c == ':' || c == '/' ? '-' : c);
  }
  return out;
}

// the muscle name as the start of the file name: a name that cannot be a folder may be too
// long for one folder entry too (a name read from a point file); it is cut at a character
// boundary so the export still lands in the working directory
std::string fileNameStem(const std::string& muscle) {
  std::string stem(printed(muscle));
  if (stem.size() <= kMaxMuscleNameBytes) return stem;
  std::size_t n = kMaxMuscleNameBytes;
  while (n > 0 && (static_cast<unsigned char>(stem[n]) & 0xC0) == 0x80) --n;
  return stem.substr(0, n);
}

void writeCurve(SafeFileWriter& out, const Fibre& fibre, const Point3& centre) {
  const long n = long(fibre.size());
  out.text("\tsetAttr -k off \".v\";\n\tsetAttr \".cc\" -type \"nurbsCurve\"\n\t\t1 ");
  out.integer(n - 1);
  out.text(" 0 no 3\n\t\t");
  out.integer(n);
  for (long k = 0; k < n; ++k) {
    out.put(' ');
    out.integer(k);
  }
  out.text("\n\t\t");
  out.integer(n);
  out.put('\n');
  for (const Point3& p : fibre) {
    out.text("\t\t");
    out.real(p.x - centre.x);
    out.put(' ');
    out.real(p.y - centre.y);
    out.put(' ');
    out.real(p.z - centre.z);
    out.put('\n');
  }
  out.text("\t\t;\n");
}

// createNode <type> -n "<name>" -p "<parent>";
void writeNode(SafeFileWriter& out, const char* type, const std::string& name,
               std::string_view parent) {
  out.text("createNode ");
  out.text(type);
  out.text(" -n \"");
  out.text(quoted(name));
  out.text("\" -p \"");
  out.text(quoted(parent));
  out.text("\";\n");
}
}  // namespace

void setLocalTimeSource(LocalTimeSource source) { localTimeSource = source; }

std::string sceneTimeStamp(const std::tm& t) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
  const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", day, month, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, t.tm_year + 1900);
  return text;
}

SceneExportResult writeSceneFile(const Muscle& model, const Point3& viewCentre) {
  const std::string& muscle = model.name;
  const std::tm now = localTimeSource ? localTimeSource() : systemLocalTime();
  const std::string fileName = muscle + " - " + sceneTimeStamp(now) + ".pa";
  const std::string path = pathInMuscleFolder(
      muscle, nameOnDisk(fileNameStem(muscle) + " - " + sceneTimeStamp(now) + ".pa"));
  logMessage("Attempting to write file: %s\n", path.c_str());
  SafeFileWriter out(path);
  createMuscleFolder(muscle);
  SceneExportResult result;
  result.path = path;
  if (!out.open()) {
    logMessage("Failed to write!\n");
    result.error = out.error();
    return result;
  }
  out.text("//Pelio ASCII Scene\n// ");
  out.text(commentText(printed(fileName)));
  out.text(
      "\n// Exported with Stelvane Digitizer Application - Ortelan\n"
      "requires pelio \"4.0\";\n"
      "currentUnit -l millimeter -a degree -t film;\n"
      "createNode transform -n \"");
  out.text(quoted(printed(muscle)));
  out.text("\";\n");
  const auto& heads = model.heads;
  for (std::size_t h = 0; h < heads.size(); ++h) {
    if (heads[h].layers.empty()) continue;
    const std::string headNode = std::string(printed(heads[h].name)) + std::to_string(h);
    writeNode(out, "transform", headNode, printed(muscle));
    for (std::size_t l = 0; l < heads[h].layers.size(); ++l) {
      const Layer& layer = heads[h].layers[l];
      if (layer.fibres.empty()) continue;
      const std::string layerNode = headNode + "Layer" + std::to_string(l);
      writeNode(out, "transform", layerNode, headNode);
      for (std::size_t f = 0; f < layer.fibres.size(); ++f) {
        if (layer.fibres[f].size() < 2) continue;
        const std::string fibreNode = layerNode + "Fibre" + std::to_string(f);
        writeNode(out, "transform", fibreNode, layerNode);
        writeNode(out, "nurbsCurve", fibreNode + "Curve", fibreNode);
        writeCurve(out, layer.fibres[f], viewCentre);
      }
    }
  }
  if (!out.commit()) {
    logMessage("Failed to write!\n");
    result.error = out.error();
    return result;
  }
  logMessage("Success!\n");
  result.ok = true;
  return result;
}
