// stelvane: the digitiser's point files into other tools, without a window, an arm or an
// X server; and, on the arm, a check of the set-up and the stylus calibration. see
// "stelvane --help".
#include "model/log_message.h"
#include "tools/stelvane/command_line.h"
#include "tools/stelvane/commands.h"

int main(int argc, char** argv) {
  // the companion speaks for itself: the shared reader's diagnostics stay quiet
  setLogSink([](const char*) {});
  CLI::App program{
      "Reads the digitiser's point files (.raw): describes, converts, measures and checks "
      "them, and reports a study of them as one page. Checks the arm, verifies its accuracy and "
      "calibrates its stylus and its kinematics.",
      "stelvane"};
  program.set_version_flag("--version", "stelvane " SV_VERSION);
  program.require_subcommand(1);
  addInfoCommand(program);
  addConvertCommand(program);
  addMeasureCommand(program);
  addCheckCommand(program);
  addReportCommand(program);
  addArmCommand(program);
  addCalibrateCommand(program);
  addStudyCommand(program);
  addVerifyCommand(program);
  addCalibrateArmCommand(program);
  // set last, so the commands' own help does not repeat it
  program.footer("Run 'stelvane COMMAND --help' for a command's options.");
  return runCommandLine(program, argc, argv);
}
