#ifndef MAKE_DATA_NOISE_H
#define MAKE_DATA_NOISE_H

#include <cstdint>

namespace make_data {

// Deterministic procedural noise. Every function tiles: its value at x + period equals its value at x
// (likewise for y), so textures made from it repeat without a seam.

// A hash of integer lattice coordinates and a seed to 0..1.
float hash01(int x, int y, std::uint32_t seed);

// Gradient noise in about -1..1 with integer lattice period (px, py).
float gradient_noise(float x, float y, int px, int py, std::uint32_t seed);

// Fractal sum of octaves of gradient noise, about -1..1; each octave doubles the frequency and the period.
float fbm(float x, float y, int px, int py, int octaves, std::uint32_t seed, float gain = 0.5f);

// Ridged fractal noise in 0..1: sharp crests where the noise crosses zero.
float ridged(float x, float y, int px, int py, int octaves, std::uint32_t seed);

// Distance from (x, y) to the nearest of one random point per lattice cell (Worley noise), with
// period (px, py); the second-nearest distance goes to second when it is not null.
float cellular(float x, float y, int px, int py, std::uint32_t seed, float* second = nullptr);

float smoothstep(float edge0, float edge1, float x);
float clamp01(float x);

} // namespace make_data

#endif
