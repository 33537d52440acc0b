/*
 * Turns the entry's raw arguments into a yes or no before any solving starts. One path splits each
 * settings line into a keyword, a value and a remainder that must be blank, then stores the parsed
 * number. The other path tests sizes, callbacks and numeric data, using the same blank test for
 * file names. Both stop at the first failure and report no reason.
 */
#include "arguments.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace solver::detail {

namespace {

// The settings' texts are 80-column fields, blank but for a few
// characters: runs of spaces are compared a field at a time (a memcmp), and
// only what remains is looked at character by character.
bool blank(std::string_view s) {
  static const std::string spaces(80, ' ');
  const std::string_view field = spaces;
  while (!s.empty()) {
    // A text of 100 spaces takes two rounds, 80 and then 20. The first run holding anything else,
    // even a tab, ends the loop.
    const std::size_t run = std::min(s.size(), field.size());
    if (s.compare(0, run, field.substr(0, run)) != 0) break;
    s.remove_prefix(run);
  }
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
}

// Consumes the token from s, so successive calls walk along the line. The result is empty once
// only spaces and tabs remain.
std::string_view next_token(std::string_view& s) {
  std::size_t begin = 0;
  while (begin < s.size() && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
  std::size_t end = begin;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  const std::string_view token = s.substr(begin, end - begin);
  s.remove_prefix(end);
  return token;
}

// Only token is upper-cased, so keyword must be given in capitals.
bool same_keyword(std::string_view token, std::string_view keyword) {
  if (token.size() != keyword.size()) return false;
  for (std::size_t k = 0; k < token.size(); ++k) {
    // std::toupper is undefined for negative values other than EOF, which a plain char may hold.
    const auto a = static_cast<unsigned char>(token[k]);
    if (std::toupper(a) != static_cast<unsigned char>(keyword[k])) return false;
  }
  return true;
}

}  // namespace

bool read_parameters(const Settings& settings, Parameters& parameters) {
  // Starts from the defaults, so nothing survives from an earlier call. After a false return,
  // values from lines already read remain.
  parameters = Parameters{};
  if (settings.nvparam < 0 || settings.nvparam > static_cast<int>(settings.vparam.size()))
    return false;
  for (int k = 0; k < settings.nvparam; ++k) {
    std::string_view line = settings.vparam[static_cast<std::size_t>(k)];
    if (blank(line)) continue;
    const std::string_view keyword = next_token(line);
    const std::string_view value = next_token(line);
    if (!same_keyword(keyword, "ITERATIONS-OUTPUT-DETAIL") || value.empty() || !blank(line))
      return false;
    int level = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    // std::from_chars rejects a leading plus. A lone "+" leaves an empty range and is refused
    // below.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, level);
    // Requiring end == last refuses "3x" and "2.5"; a number too large for int sets error.
    if (error != std::errc() || end != last || first == last) return false;
    parameters.iterations_output_detail = level;
  }
  return true;
}

bool arguments_valid(const Callbacks& callbacks, const Settings& settings, int n,
                     std::span<const double> x, std::span<const double> l,
                     std::span<const double> u, int m, std::span<const double> lambda,
                     std::span<const bool> equatn, std::span<const bool> linear,
                     const std::array<bool, 11>& coded, bool checkder) {
  if (checkder) return false;
  if (!blank(settings.outputfnm) || !blank(settings.specfnm)) return false;
  if (settings.jcnnzmax < 0 || settings.hnnzmax < 0) return false;
  if (n < 1 || m < 0) return false;
  // Converted only after the sign checks, as a negative int would wrap to a huge size.
  const auto sn = static_cast<std::size_t>(n);
  const auto sm = static_cast<std::size_t>(m);
  if (x.size() < sn || l.size() < sn || u.size() < sn) return false;
  if (lambda.size() < sm || equatn.size() < sm || linear.size() < sm) return false;
  if (!coded[0] || !coded[1] || !coded[2] || !callbacks.evalf || !callbacks.evalg ||
      !callbacks.evalh)
    return false;
  // An unconstrained problem (m == 0) needs no constraint callbacks.
  if (m > 0 && (!coded[3] || !coded[4] || !coded[5] || !callbacks.evalc ||
                !callbacks.evaljac || !callbacks.evalhc))
    return false;
  for (std::size_t j = 0; j < sn; ++j) {
    // Infinite bounds pass, as does l == u. NaN needs its own tests because l > u is false for it.
    if (!std::isfinite(x[j]) || std::isnan(l[j]) || std::isnan(u[j]) || l[j] > u[j])
      return false;
  }
  for (std::size_t i = 0; i < sm; ++i)
    if (!std::isfinite(lambda[i])) return false;
  return true;
}

}  // namespace solver::detail
