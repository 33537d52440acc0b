/*
 * Reads the fixture text once into per-disease starting points and flat gradient rows, writes such
 * data back in the same layout, and cuts subproblems from the cached copy. Reader and writer share
 * one token order, so a layout change must be made in both.
 */
#include "bundled_gradients.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace solver_test {

namespace {

constexpr const char* kHeader =
    "# Gradients with respect to (a, b, c) of the sample errors of the bundled\n"
    "# survey table at each disease's starting point, as the fitting program\n"
    "# forms them, in hex-float. Lines: \"disease <k> <a> <b> <c>\" with the\n"
    "# starting point, then \"<sample> <g_a> <g_b> <g_c>\" for samples 1 to 29.\n";

// The end pointer must reach the token's end, so a partly numeric token such as "1.5x" throws
// instead of yielding 1.5.
double hex_value(std::istream& in) {
  std::string token;
  if (!(in >> token)) throw std::runtime_error("bundled gradients: missing value");
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (end != token.c_str() + token.size())
    throw std::runtime_error("bundled gradients: bad value " + token);
  return v;
}

void expect_word(std::istream& in, const std::string& word) {
  std::string token;
  if (!(in >> token) || token != word)
    throw std::runtime_error("bundled gradients: expected " + word + ", read " + token);
}

BundledGradients read_fixture() {
  std::ifstream file(BUNDLED_GRADIENTS);
  if (!file) throw std::runtime_error("cannot open " BUNDLED_GRADIENTS);
  std::stringstream body;
  // Comment lines are dropped first; after that only token order matters, not line breaks.
  for (std::string line; std::getline(file, line);)
    if (line.empty() || line[0] != '#') body << line << '\n';
  BundledGradients g;
  for (int d = 0; d < 3; ++d) {
    expect_word(body, "disease");
    expect_word(body, std::to_string(d));
    for (double& v : g.xk[d]) v = hex_value(body);
    // Checking each sample number makes a missing or reordered row throw rather than shift later
    // values.
    for (int i = 1; i <= kBundledSamples; ++i) {
      expect_word(body, std::to_string(i));
      for (int j = 0; j < 3; ++j) g.rows[d].push_back(hex_value(body));
    }
  }
  return g;
}

}  // namespace

const BundledGradients& bundled_gradients() {
  // Initialised on the first call; if reading throws, the next call tries again.
  static const BundledGradients gradients = read_fixture();
  return gradients;
}

std::string bundled_gradients_text(const BundledGradients& g) {
  std::string text = kHeader;
  char line[200];
  for (int d = 0; d < 3; ++d) {
    // %a writes a finite double exactly, so strtod recovers the same bits.
    std::snprintf(line, sizeof line, "disease %d %a %a %a\n", d, g.xk[d][0], g.xk[d][1],
                  g.xk[d][2]);
    text += line;
    for (int i = 0; i < static_cast<int>(g.rows[d].size() / 3); ++i) {
      const double* r = &g.rows[d][static_cast<std::size_t>(i) * 3];
      std::snprintf(line, sizeof line, "%d %a %a %a\n", i + 1, r[0], r[1], r[2]);
      text += line;
    }
  }
  return text;
}

OvoProblem bundled_ovo(int disease, int m, double sigma) {
  if (m < 0 || m > kBundledSamples) throw std::out_of_range("bundled_ovo: m outside 0..29");
  const BundledGradients& g = bundled_gradients();
  // A negative disease wraps to a huge index, which at() rejects.
  const auto d = static_cast<std::size_t>(disease);
  OvoProblem p;
  p.xk = g.xk.at(d);
  // Rows are stored three values each, so m = 5 copies the first 15, and m = 0 leaves the gradient
  // empty.
  p.grad.assign(g.rows.at(d).begin(), g.rows.at(d).begin() + static_cast<std::ptrdiff_t>(m) * 3);
  p.sigma = sigma;
  return p;
}

}  // namespace solver_test
