#pragma once

// Fair comparison of our code with a peer tool in one run: both sides run
// once untimed first (caches, lazily loaded code and files read once), then
// in several rounds whose order alternates (ours first in even rounds, the
// peer first in odd ones), so neither side always meets the other's leftovers.
// Each round gives one ratio; the figure is the median ratio, with the
// smallest and largest ratio of the rounds as its spread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Comparison {
    double ours = 0;  // median seconds of our side
    double peer = 0;  // median seconds of the peer
    double ratio = 0; // median of the rounds' ours ÷ peer
    double lowest = 0;
    double highest = 0;
    int rounds = 0;
};

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double secondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A side is a step that runs the measured work once; `before`, when given,
// runs untimed before every run of either side (removing its output, say).
inline Comparison compare(int rounds, const std::function<void()>& ours, const std::function<void()>& peer,
                          const std::function<void()>& before = {}) {
    const auto timed = [&](const std::function<void()>& side) {
        if (before) {
            before();
        }
        return secondsOf(side);
    };
    timed(ours);
    timed(peer);
    std::vector<double> oursTimes, peerTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
        double o = 0, p = 0;
        if (round % 2 == 0) {
            o = timed(ours);
            p = timed(peer);
        } else {
            p = timed(peer);
            o = timed(ours);
        }
        oursTimes.push_back(o);
        peerTimes.push_back(p);
        ratios.push_back(p > 0 ? o / p : 0);
    }
    Comparison c;
    c.ours = median(oursTimes);
    c.peer = median(peerTimes);
    c.ratio = median(ratios);
    c.lowest = *std::min_element(ratios.begin(), ratios.end());
    c.highest = *std::max_element(ratios.begin(), ratios.end());
    c.rounds = rounds;
    return c;
}

// "<name>: ours=<s>s <peer>=<s>s ratio=<median> spread=<lowest>-<highest> rounds=<n>"
inline void print(const char* name, const char* peerName, const Comparison& c) {
    std::printf("%s: ours=%.4fs %s=%.4fs ratio=%.3f spread=%.3f-%.3f rounds=%d\n", name, c.ours, peerName,
                c.peer, c.ratio, c.lowest, c.highest, c.rounds);
    std::fflush(stdout);
}

} // namespace bench
