#pragma once
// a muscle's landmarks in a small CSV file beside its point file, so the point file stays
// exactly what every reader of it expects: "recover1.raw" keeps them in
// "recover1.landmarks.csv". "name,x_mm,y_mm,z_mm" (model axes, y up, as the stylus read
// them), one landmark a row. written with the same care as the point file (a temporary
// file renamed over it), whenever the point file is and the muscle has landmarks or the
// file is already there.
#include <string>

#include "model/muscle/landmarks.h"

// "<folder>/recover1.landmarks.csv" for "<folder>/recover1.raw"
std::string landmarkPathBeside(const std::string& pointFile);

// false (errno in *error) when the file cannot be written
bool writeLandmarkFile(const std::string& path, const Landmarks& landmarks, int* error = nullptr);

enum class LandmarkRead { none, read, refused };
// the landmarks of the file at path: none when there is no such file (landmarks empty),
// refused with the reason when it is not a landmark file
LandmarkRead readLandmarkFile(const std::string& path, Landmarks& landmarks, std::string& reason);
