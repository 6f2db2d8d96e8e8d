#pragma once
// point files (".raw"): the whole model as one value per line, the recovery files'
// format. the writer prints nothing and the reader only notes a file that ends early
// in the debug output; the shell reports their results.
#include <string>

#include "model/digitizer_application.h"

// writes the model and the view centre to fileName (a bare name) in the muscle folder,
// creating the folder first. false when the file cannot be written completely; the
// previous file of that name is then left as it was.
bool exportRaw(const DigitizerApplication& app, const std::string& fileName,
               const Point3& viewCentre);

// replaces the model and the view centre with what the file at path holds (path taken
// unchanged, relative to the working directory). false, with nothing changed, when the
// file cannot be opened or read. a file that ends before the structure it announces
// keeps the model read up to its end.
bool importRaw(DigitizerApplication& app, const std::string& path, Point3& viewCentre);
