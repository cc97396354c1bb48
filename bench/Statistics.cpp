// Order statistics.
#include "Statistics.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads quantiles off one sorted copy of the samples, interpolating between neighbours: with 4
// samples, q = 0.25 gives position 0.75, three quarters of the way from the first to the second.
double Quantile(const std::vector<double>& sorted, double q) {
  const double position = q * double(sorted.size() - 1);
  const size_t below = size_t(std::floor(position));
  const size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (position - double(below));
}

}  // namespace

Spread Summarise(std::vector<double> samples) {
  Spread s;
  // Quantile needs at least one sample, as size() - 1 wraps round at zero.
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  s.median = Quantile(samples, 0.5);
  s.p25 = Quantile(samples, 0.25);
  s.p75 = Quantile(samples, 0.75);
  s.count = int(samples.size());
  return s;
}
