#pragma once
// the study table: one row per point file, as a spreadsheet writes it, naming the specimen
// each file belongs to with what was weighed and measured at the bench. columns (the
// header row names them, in any order; only "file" and "specimen" must be there):
//   file                    the point file, relative to the table's folder
//   specimen, side          who it is (side: left, right or empty)
//   muscle                  the name the muscle goes by across specimens (default: the file's)
//   mass_g                  the muscle's mass
//   head_mass_g:HEAD        a head's mass (HEAD: its number from 1, or its name)
//   density_g_cm3           the tissue's density; else by fixation
//   fixation                fresh or formaldehyde (sets the density when none is given)
//   sarcomere_um            sarcomere length for the muscle, µm
//   sarcomere_um:HEAD, sarcomere_um:HEAD:LAYER   for a head, or one layer of it
// any other column is carried into the outputs as it stands (age, sex, notes).
#include <string>
#include <utility>
#include <vector>

#include "figures/sarcomere_length.h"
#include "model/muscle/muscle.h"

struct StudyRow {
  std::size_t row = 0;  // as the spreadsheet numbers it: the header is row 1
  std::string file;     // as written
  std::string path;     // the file as the companion opens it
  std::string specimen, side, muscle;
  double massGrams = 0;                                    // 0: none
  std::vector<std::pair<std::string, double>> headMasses;  // HEAD, grams
  double density = 0;                                      // 0: none given
  std::string fixation;
  double sarcomere = 0;
  struct Sarcomere {
    std::string head;
    unsigned layer = 0;  // from 1; 0 for the whole head
    double um = 0;
  };
  std::vector<Sarcomere> sarcomeres;
  std::vector<std::string> free;  // the free columns' values, in the table's order
};

struct StudyTable {
  std::string path;
  std::vector<std::string> freeColumns;
  std::vector<StudyRow> rows;
};

// reads and checks the whole table before anything is done with it: a file that is missing
// or named twice, a value a column does not take, a mass, density or sarcomere length that
// is not a positive finite number. false when anything is wrong, each fault reported as
// "stelvane: TABLE: row N: reason".
bool readStudyTable(const std::string& path, StudyTable& table);

// what one specimen's file needs from its row, resolved against the file's heads
struct SpecimenFigures {
  double muscleGrams = 0;
  std::vector<double> headGrams;  // per head, 0 for none
  double density = 0;
  std::string densityFrom;  // "given", "fresh (Mendez and Keys 1960)", "--density" ...
  SarcomereLengths sarcomeres;
};

// false, with the reason, when the row names a head or layer the file has not. density:
// --density, which densityGiven says the user gave (else the default)
bool specimenFigures(const StudyRow& row, const Muscle& muscle, double density, bool densityGiven,
                     SpecimenFigures& figures, std::string& reason);
