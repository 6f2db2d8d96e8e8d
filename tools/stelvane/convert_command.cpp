// stelvane convert FILE OUT: the muscle in the format OUT's extension names (or --format):
// CSV, OBJ, VTP, or the streamline formats TCK and TRK; "-" writes to standard output.
#include <cstdio>
#include <memory>
#include <string>

#include "files/export_formats.h"
#include "files/single_precision.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"
#include "tools/stelvane/muscle_file.h"
#include "tools/stelvane/output_file.h"
#include "tools/stelvane/space_option.h"

namespace {
// The parsed command line; format stays empty unless --format was given.
struct ConvertOptions {
  std::string file;
  std::string out;
  std::string format;
  PointSpace space = PointSpace::stored;
};

// The format is settled before the point file is opened: from --format when it was given, else
// from OUT's extension. Either failure returns kExitFailed before anything is read or written.
int runConvert(const ConvertOptions& options) {
  std::optional<ExportFormat> format;
  if (!options.format.empty()) {
    format = formatFromName(options.format);
    if (!format) {
      reportError(options.format, "no such format; csv, obj, vtp, tck or trk");
      return kExitFailed;
    }
  } else {
    format = formatFromExtension(options.out);
    if (!format) {
      reportError(options.out,
                  "the extension names no format (.csv, .obj, .vtp, .tck, .trk); give one with "
                  "--format");
      return kExitFailed;
    }
  }
  MuscleFile file;
  std::string reason;
  if (!readMuscleFile(options.file, file, reason)) {
    reportError(options.file, reason);
    return kExitFailed;
  }
  // A file that ends early is reported but still converted. The exit status stays 0 if the write
  // succeeds.
  if (file.endedEarly)
    reportError(options.file, "ends before its counts say; converted what it holds");

  // The whole muscle is checked, in the chosen space, before writing starts, so a coordinate too
  // large for single precision leaves no partial output.
  if (isSinglePrecision(*format)) {
    const std::string beyond = firstCoordinateBeyondSingle(file.muscle, options.space);
    if (!beyond.empty()) {
      char limit[32];
      // "%.0f" gives the limit with no decimals.
      std::snprintf(limit, sizeof limit, "%.0f", kSinglePrecisionLimitMm);
      reportError(options.file, beyond + " is beyond what 32-bit floats hold to the millimetre (" +
                                    limit + " mm); nothing written");
      return kExitFailed;
    }
  }
  // The lambda runs inside writeOutput. The command's status follows only writeOutput's result.
  const bool written = writeOutput(
      options.out, [&](TextOutput& out) { writeExport(*format, file.muscle, options.space, out); });
  return written ? 0 : kExitFailed;
}
}  // namespace

void addConvertCommand(CLI::App& program) {
  // Held by shared_ptr so the options outlive this function; the callback captures the pointer and
  // runs after parsing fills them in.
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* command =
      program.add_subcommand("convert", "the muscle as CSV, OBJ, VTP, TCK or TRK for other tools");
  command->footer(wrapText(
      "Writes the muscle in the format OUT's extension names: .csv (a row per point), .obj "
      "(an object of line segments per fibre), .vtp (VTK poly data, a poly line per fibre), "
      ".tck or .trk (tractography streamlines, one per fibre of two points or more; .trk "
      "with each fibre's head, layer, fibre number and length_mm). Empty fibres are left "
      "out."));
  command->add_option("FILE", options->file, "point file (.raw)")->required();
  command->add_option("OUT", options->out, "output file, or - for standard output")->required();
  command
      ->add_option("--format", options->format, "csv, obj, vtp, tck or trk, whatever OUT is called")
      ->option_text("csv|obj|vtp|tck|trk");
  addSpaceOption(*command, options->space);
  addStreamOption(*command);
  command->callback([options] { finishCommand(runConvert(*options)); });
}
