// the muscle as VTK XML poly data in ASCII: the points, a vertex cell for each fibre of one
// point and a poly line for each longer one, with cell data head, layer, fibre (Int32) and
// length_mm (Float64), and the muscle's and heads' names as field data.
#include <string_view>
#include <vector>

#include "files/export_formats.h"
#include "model/fibre_measures.h"

namespace {
struct Cell {
  unsigned head, layer, fibre;
  const Fibre* points;
  long first;  // index of its first point in the points array
};

// a string array as the format keeps it: each byte as a number, each string ended by 0
void writeStrings(TextOutput& out, const char* name, const std::vector<std::string_view>& values) {
  out.text("      <Array type=\"String\" Name=\"");
  out.text(name);
  out.text("\" NumberOfTuples=\"");
  out.integer(long(values.size()));
  out.text("\" format=\"ascii\">\n        ");
  for (std::string_view v : values) {
    for (char c : v) {
      out.integer(static_cast<unsigned char>(c));
      out.put(' ');
    }
    out.text("0 ");
  }
  out.text("\n      </Array>\n");
}

template <typename Value>
void writeCellArray(TextOutput& out, const char* type, const char* name,
                    const std::vector<const Cell*>& cells, Value value) {
  out.text("        <DataArray type=\"");
  out.text(type);
  out.text("\" Name=\"");
  out.text(name);
  out.text("\" format=\"ascii\">\n");
  for (const Cell* c : cells) {
    value(*c);
    out.put('\n');
  }
  out.text("        </DataArray>\n");
}

void writeConnectivity(TextOutput& out, const char* section,
                       const std::vector<const Cell*>& cells) {
  out.text("      <");
  out.text(section);
  out.text(">\n        <DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n");
  for (const Cell* c : cells) {
    for (std::size_t k = 0; k < c->points->size(); ++k) {
      if (k) out.put(' ');
      out.integer(c->first + long(k));
    }
    out.put('\n');
  }
  out.text(
      "        </DataArray>\n        <DataArray type=\"Int64\" Name=\"offsets\" "
      "format=\"ascii\">\n");
  long end = 0;
  for (const Cell* c : cells) {
    end += long(c->points->size());
    out.integer(end);
    out.put('\n');
  }
  out.text("        </DataArray>\n      </");
  out.text(section);
  out.text(">\n");
}
}  // namespace

void writeVtp(const Muscle& muscle, PointSpace space, TextOutput& out) {
  std::vector<Cell> cells;
  long points = 0;
  forEachFibre(muscle,
               [&](unsigned h, unsigned l, unsigned f, const ReferencePoints&, const Fibre& fibre) {
                 cells.push_back({h, l, f, &fibre, points});
                 points += long(fibre.size());
               });
  // poly data numbers its cells vertices first, then lines: the cell data follows that order
  std::vector<const Cell*> verts, lines, ordered;
  for (const Cell& c : cells) (c.points->size() == 1 ? verts : lines).push_back(&c);
  ordered = verts;
  ordered.insert(ordered.end(), lines.begin(), lines.end());

  out.text(
      "<?xml version=\"1.0\"?>\n"
      "<VTKFile type=\"PolyData\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
      "  <PolyData>\n    <FieldData>\n");
  writeStrings(out, "muscle", {muscle.name});
  std::vector<std::string_view> headNames;
  for (const Head& head : muscle.heads) headNames.push_back(head.name);
  writeStrings(out, "head_names", headNames);
  writeStrings(out, "space", {space == PointSpace::arm ? "arm" : "stored"});
  out.text("    </FieldData>\n    <Piece NumberOfPoints=\"");
  out.integer(points);
  out.text("\" NumberOfVerts=\"");
  out.integer(long(verts.size()));
  out.text("\" NumberOfLines=\"");
  out.integer(long(lines.size()));
  out.text("\" NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n      <CellData>\n");
  writeCellArray(out, "Int32", "head", ordered, [&](const Cell& c) { out.integer(c.head + 1); });
  writeCellArray(out, "Int32", "layer", ordered, [&](const Cell& c) { out.integer(c.layer + 1); });
  writeCellArray(out, "Int32", "fibre", ordered, [&](const Cell& c) { out.integer(c.fibre + 1); });
  writeCellArray(out, "Float64", "length_mm", ordered,
                 [&](const Cell& c) { out.shortest(fibreLength(*c.points)); });
  out.text(
      "      </CellData>\n      <Points>\n        <DataArray type=\"Float64\" "
      "Name=\"Points\" NumberOfComponents=\"3\" format=\"ascii\">\n");
  for (const Cell& c : cells)
    for (const Point3& stored : *c.points) {
      const Point3 p = pointInSpace(space, muscle.heads[c.head].layers[c.layer].frame, stored);
      out.point(p.x, p.y, p.z, ' ');
    }
  out.text("        </DataArray>\n      </Points>\n");
  writeConnectivity(out, "Verts", verts);
  writeConnectivity(out, "Lines", lines);
  out.text("    </Piece>\n  </PolyData>\n</VTKFile>\n");
}
