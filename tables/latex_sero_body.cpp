#include "latex_sero_body.hpp"

#include "integer_field.hpp"
#include "textio/fields.hpp"

namespace tables {

namespace {

// Groups are numbered from 1 as in the tables' text.
std::string age_field(const SurveyGroups& groups, int g) {
  return format_integer_field(groups.age[static_cast<std::size_t>(g - 1)], 2);
}

// " & 0.207 & 0.115 & 0.126": the three proportions of group g, each cell
// preceded by its separator.
std::string proportion_cells(const SurveyGroups& groups, int g) {
  const auto i = static_cast<std::size_t>(g - 1);
  return " & " + textio::format_f(groups.measles[i], 5, 3) +  //
         " & " + textio::format_f(groups.mumps[i], 5, 3) +    //
         " & " + textio::format_f(groups.rubella[i], 5, 3);
}

// "$[ 1, 2) & ..." for a group whose upper bound is the next group's age
// (33 characters when every field fits).
std::string closed_group(const SurveyGroups& groups, int g) {
  return "$[" + age_field(groups, g) + "," + age_field(groups, g + 1) + ")$" +
         proportion_cells(groups, g);
}

// The last group has no upper bound (38 characters).
std::string open_group(const SurveyGroups& groups, int g) {
  return "$[" + age_field(groups, g) + ",+\\infty)$" + proportion_cells(groups, g);
}

}  // namespace

std::array<std::string, kSeroBodyLines> latex_sero_body(const SurveyGroups& groups) {
  std::array<std::string, kSeroBodyLines> lines;
  for (int r = 1; r <= 13; ++r) {
    lines[static_cast<std::size_t>(r - 1)] =
        closed_group(groups, r) + " & " + closed_group(groups, r + 15) + " \\\\";
  }
  lines[13] = closed_group(groups, 14) + " & " + open_group(groups, 29) + " \\\\";
  lines[14] = closed_group(groups, 15) + " & & & \\\\";
  return lines;
}

void write_latex_sero_body(const SurveyGroups& groups, textio::OutputFile& file) {
  for (const std::string& line : latex_sero_body(groups)) {
    file.write_line(line);
  }
}

}  // namespace tables
