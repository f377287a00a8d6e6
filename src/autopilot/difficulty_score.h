#pragma once
#include <vector>

namespace dg {

// A stored run under either margin came close to losing.
constexpr float kTightClearance = 0.25f;  // cells
constexpr float kTightSlack = 0.10f;      // of the time limit

// The median; 0 for none.
float Median(std::vector<float> values);

// How hard a course played, from 0 (every try won with time to spare) to 1
// (no try won): mostly the share of tries lost, and for the wins on a timed
// course how little time they left (half the limit left or more counts as
// plenty). `medianSlack` is the median slack of the winning tries.
float DifficultyValue(float winRate, bool timed, float medianSlack);

// The value on a scale of 1 (easiest) to 10 (hardest), in steps of a tenth.
int DifficultyStep(float value);

// Spearman's rank correlation of two equally long series (ties take their
// mean rank); 0 when either has no spread or there are fewer than two.
double SpearmanCorrelation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace dg
