#pragma once

// The figures every benchmark prints: a step's time, and the median of the rounds.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The median of the rounds (the mean of the two middle ones for an even count); 0 without rounds.
inline double mediana(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// How long a step takes, in milliseconds.
inline double cronometra(const std::function<void()>& passo)
{
    QElapsedTimer t;
    t.start();
    passo();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace bench
