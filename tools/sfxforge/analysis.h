// Measures of rendered sounds that the sound checks rely on: the band spectrum and the
// spectral distance between two sounds, peak and loudness, and how cleanly a loop's end
// joins its start. Header-only, so the sound tests use exactly the figures documented here.
//
// Spectral distance: each sound's power spectrum is averaged over its frames and summed into
// third-octave bands from 50 Hz to 16 kHz; the bands are taken in dB relative to the
// sound's own mean band level (so loudness does not count), floored 50 dB below the
// loudest band, and the distance is the root-mean-square difference of two such profiles,
// in dB. Two sounds count as clearly different when the distance is at least
// kDistinctSpectrumDb. Variants of one footstep surface lie about 1-5 dB from their mean;
// different surfaces and different interface cues should be well over the threshold.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace sfxforge::analysis {

constexpr double kDistinctSpectrumDb = 4.0;

// A loop's seam (its last sample followed by its first) counts as joined when the step
// across it is no bigger than kSeamStepMargin times the steps the sound makes next to it
// (the largest within 5 ms either side) or almost everywhere else (its 99.5th percentile
// step): an onset that falls on the seam is allowed, a break in a smooth passage is not. For
// ambient loops the level of the fifth of a second either side must also match within
// kSeamLevelDb, so the loop does not swell or drop where it restarts.
constexpr double kSeamStepMargin = 1.5;
constexpr double kSeamLevelDb = 6.0;

inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = -2.0 * 3.14159265358979323846 / static_cast<double>(len);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k];
                auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Third-octave band levels in dB, relative to the mean band level.
inline std::vector<double> band_profile(const std::vector<float>& mono, int rate) {
    const size_t n = 2048;
    std::vector<double> power(n / 2 + 1, 0.0);
    std::vector<std::complex<double>> buf(n);
    size_t frames = 0;
    for (size_t at = 0; at < std::max<size_t>(mono.size(), 1); at += n / 2) {
        for (size_t i = 0; i < n; ++i) {
            double w = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * static_cast<double>(i) / (n - 1));
            double x = at + i < mono.size() ? mono[at + i] : 0.0;
            buf[i] = {x * w, 0.0};
        }
        fft(buf);
        for (size_t k = 0; k <= n / 2; ++k) power[k] += std::norm(buf[k]);
        ++frames;
        if (at + n >= mono.size()) break;
    }
    std::vector<double> bands;
    for (double centre = 50.0; centre <= 16000.0; centre *= std::pow(2.0, 1.0 / 3.0)) {
        double lo = centre / std::pow(2.0, 1.0 / 6.0);
        double hi = centre * std::pow(2.0, 1.0 / 6.0);
        double sum = 1e-12;
        for (size_t k = 0; k <= n / 2; ++k) {
            double f = static_cast<double>(k) * rate / static_cast<double>(n);
            if (f >= lo && f < hi) sum += power[k] / static_cast<double>(frames);
        }
        bands.push_back(10.0 * std::log10(sum));
    }
    double top = *std::max_element(bands.begin(), bands.end());
    for (auto& b : bands) b = std::max(b, top - 50.0);
    double mean = 0;
    for (double b : bands) mean += b;
    mean /= static_cast<double>(bands.size());
    for (auto& b : bands) b -= mean;
    return bands;
}

inline double profile_distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, std::min(a.size(), b.size()))));
}

// The average of several profiles (the variants of one footstep surface).
inline std::vector<double> mean_profile(const std::vector<std::vector<double>>& profiles) {
    std::vector<double> out(profiles.empty() ? 0 : profiles[0].size(), 0.0);
    for (const auto& p : profiles)
        for (size_t i = 0; i < out.size(); ++i) out[i] += p[i] / static_cast<double>(profiles.size());
    return out;
}

// The loudness contour of a mono sound: dB per 20 ms frame, floored 40 dB below its loudest
// frame. Two sounds with the same rhythm of events share a contour whatever their pitch.
inline std::vector<double> envelope(const std::vector<float>& mono, int rate) {
    const size_t frame = static_cast<size_t>(rate / 50);
    std::vector<double> out;
    for (size_t at = 0; at + frame <= mono.size(); at += frame) {
        double sum = 1e-12;
        for (size_t i = at; i < at + frame; ++i) sum += static_cast<double>(mono[i]) * mono[i];
        out.push_back(10.0 * std::log10(sum / static_cast<double>(frame)));
    }
    if (out.empty()) return out;
    double top = *std::max_element(out.begin(), out.end());
    for (auto& v : out) v = std::max(v, top - 40.0);
    return out;
}

// Correlation (-1..1) of two loudness contours over the longer one's length.
inline double envelope_similarity(std::vector<double> a, std::vector<double> b) {
    if (a.empty() || b.empty()) return 0.0;
    const double fa = *std::min_element(a.begin(), a.end());
    const double fb = *std::min_element(b.begin(), b.end());
    a.resize(std::max(a.size(), b.size()), fa);
    b.resize(a.size(), fb);
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(a.size());
    mb /= static_cast<double>(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

inline double peak(const std::vector<float>& s) {
    double p = 0;
    for (float x : s) p = std::max(p, static_cast<double>(std::abs(x)));
    return p;
}

// The RMS of the loudest tenth of a second (interleaved input).
inline double loudness(const std::vector<float>& s, int channels, int rate) {
    const size_t frames = s.size() / static_cast<size_t>(channels);
    const size_t win = static_cast<size_t>(rate / 10);
    double acc = 0, best = 0;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            acc += static_cast<double>(s[i * channels + c]) * s[i * channels + c];
        if (i >= win)
            for (int c = 0; c < channels; ++c)
                acc -= static_cast<double>(s[(i - win) * channels + c]) * s[(i - win) * channels + c];
        best = std::max(
            best, std::sqrt(std::max(0.0, acc) / (static_cast<double>(std::min(win, i + 1)) * channels)));
    }
    return best;
}

struct Seam {
    double step = 0;      // |first - last|, worst channel
    double allowed = 0;   // what the sound's own steps allow there
    double level_db = 0;  // level difference of the 0.2 s either side of the seam
    bool waveform_joined() const { return step <= allowed * kSeamStepMargin + 1e-4; }
    bool joined() const { return waveform_joined() && std::abs(level_db) <= kSeamLevelDb; }
};

inline Seam seam(const std::vector<float>& s, int channels, int rate) {
    Seam worst;
    const size_t frames = s.size() / static_cast<size_t>(channels);
    if (frames < 4) return worst;
    for (int c = 0; c < channels; ++c) {
        std::vector<double> steps;
        steps.reserve(frames);
        for (size_t i = 1; i < frames; ++i)
            steps.push_back(std::abs(static_cast<double>(s[i * channels + c]) - s[(i - 1) * channels + c]));
        size_t k = static_cast<size_t>(static_cast<double>(steps.size()) * 0.995);
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(k), steps.end());
        double typical = steps[k];
        double local = 0;
        const size_t near = std::min(frames / 4, static_cast<size_t>(rate / 200));
        for (size_t i = 1; i < near; ++i) {
            local = std::max(local,
                             std::abs(static_cast<double>(s[i * channels + c]) - s[(i - 1) * channels + c]));
            size_t a = frames - i, b = frames - i - 1;
            local = std::max(local, std::abs(static_cast<double>(s[a * channels + c]) - s[b * channels + c]));
        }
        double step = std::abs(static_cast<double>(s[c]) - s[(frames - 1) * channels + c]);
        double allowed = std::max(local, typical);
        const size_t win = std::min(frames / 2, static_cast<size_t>(rate / 5));
        double head = 1e-12, tail = 1e-12;
        for (size_t i = 0; i < win; ++i) {
            head += static_cast<double>(s[i * channels + c]) * s[i * channels + c];
            tail +=
                static_cast<double>(s[(frames - 1 - i) * channels + c]) * s[(frames - 1 - i) * channels + c];
        }
        // Both sides of a silent seam are equally quiet, whatever their ratio.
        const double floor = 1e-7 * static_cast<double>(win);
        double level_db = 10.0 * std::log10(std::max(head, floor) / std::max(tail, floor));
        if (c == 0 || step / (allowed + 1e-9) > worst.step / (worst.allowed + 1e-9)) {
            worst.step = step;
            worst.allowed = allowed;
        }
        if (std::abs(level_db) > std::abs(worst.level_db)) worst.level_db = level_db;
    }
    return worst;
}

}  // namespace sfxforge::analysis
