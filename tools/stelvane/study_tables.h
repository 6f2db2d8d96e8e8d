#pragma once
// the study's numbers as tables: per fibre, per region, volume and PCSA, surfaces. each
// table is data, typed columns and rows of cells: the page shows the same cells the CSV
// files hold, made by the same functions.
#include <string>
#include <vector>

#include "tools/stelvane/study.h"

// what a column holds: a text, a number, or a statistic over fibres, whose six cells are
// its n, median, min, max, mean and SD (in the CSV the columns NAME_n ... NAME_sd)
enum class ColumnKind { text, number, statistic };

struct Column {
  std::string name;  // the CSV's, the machine's name
  ColumnKind kind;
  std::string words;  // the page's heading, HTML, its unit in brackets
};

struct Table {
  std::vector<Column> columns;
  std::vector<std::vector<std::string>> rows;  // the cells as the CSV holds them

  // the CSV's header: a statistic's six columns spelled out
  std::vector<std::string> header() const;
  // where the column's first cell stands in a row; the count of cells when there is none
  std::size_t cellOf(const std::string& name) const;
};

// how many cells a column takes in a row
std::size_t cellCount(const Column& c);

// one muscle's rows, or every muscle's when `only` is null
Table regionTable(const Study& study, const MuscleStudy* only);
Table volumeTable(const Study& study, const MuscleStudy* only);
Table surfaceTable(const Study& study, const MuscleStudy* only);

// fibres.csv, regions.csv, volumes.csv and surfaces.csv in the folder (made when missing);
// false, reported, when one cannot be written
bool writeStudyTables(const Study& study, const std::string& folder);
