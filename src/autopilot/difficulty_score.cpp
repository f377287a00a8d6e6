/*
 * Turns the results of tries into a difficulty value and its step from 1 to 10, and compares two
 * series by rank. DifficultyValue blends the share of lost tries with how little time the wins
 * left, and DifficultyStep cuts that value into tenths. SpearmanCorrelation is the ordinary
 * correlation taken over Ranks.
 */
#include "autopilot/difficulty_score.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dg {

namespace {

// Time left that counts as plenty, as a share of the limit.
constexpr float PLENTY_OF_TIME = 0.5f;
// What losing weighs against running short of time.
constexpr float LOSS_WEIGHT = 0.75f;

std::vector<double> Ranks(const std::vector<double>& values) {
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks(values.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
        // Positions count from 0 and ranks from 1: for 10, 20, 20, 30 the tie spans positions 1
        // and 2, so both get 2.5.
        const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
        for (size_t k = i; k <= j; ++k) ranks[order[k]] = mean;
        i = j + 1;
    }
    return ranks;
}

}  // namespace

float Median(std::vector<float> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

float DifficultyValue(float winRate, bool timed, float medianSlack) {
    const float lost = 1 - std::clamp(winRate, 0.0f, 1.0f);
    float shortOfTime = 0;
    // Without a win there is no slack to judge, so the value goes to the full 1, on an untimed
    // course too.
    if (winRate <= 0)
        shortOfTime = 1;
    else if (timed)
        shortOfTime = 1 - std::clamp(medianSlack / PLENTY_OF_TIME, 0.0f, 1.0f);
    return LOSS_WEIGHT * lost + (1 - LOSS_WEIGHT) * shortOfTime;
}

int DifficultyStep(float value) {
    const int step = 1 + static_cast<int>(std::floor(std::clamp(value, 0.0f, 1.0f) * 10));
    // A value of 1 would give step 11, hence the cap.
    return std::min(step, 10);
}

double SpearmanCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.size() < 2) return 0;
    const std::vector<double> ra = Ranks(a), rb = Ranks(b);
    const double n = static_cast<double>(a.size());
    const double mean = (n + 1) / 2;
    double cov = 0, va = 0, vb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        cov += (ra[i] - mean) * (rb[i] - mean);
        va += (ra[i] - mean) * (ra[i] - mean);
        vb += (rb[i] - mean) * (rb[i] - mean);
    }
    // A series of equal values has no variance, and the division would be by zero.
    if (va <= 0 || vb <= 0) return 0;
    return cov / std::sqrt(va * vb);
}

}  // namespace dg
