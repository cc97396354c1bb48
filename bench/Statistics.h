// Order statistics of timing samples: the median and the interquartile range as its spread.
#pragma once

#include <vector>

struct Spread {
  double median = 0.0;
  double p25 = 0.0;
  double p75 = 0.0;
  int count = 0;
};

// Linear interpolation between order statistics; all zero for no samples.
Spread Summarise(std::vector<double> samples);
