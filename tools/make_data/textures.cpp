#include "tools/make_data/textures.h"

#include "tools/make_data/glyphs.h"
#include "tools/make_data/noise.h"
#include "tools/make_data/world.h"

#include <algorithm>
#include <cmath>

namespace make_data {

namespace {

constexpr float PI = 3.14159265f;

// Fills an image from a function of the texel centre (x + 0.5, y + 0.5).
template <class F>
Image paint(int width, int height, F colour_at)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, colour_at(x + 0.5f, y + 0.5f));
    return image;
}

Rgba rgb(float r, float g, float b)
{
    return Rgba(r, g, b, 1);
}

Rgba lerp3(Rgba const& a, Rgba const& b, Rgba const& c, float t)
{
    return t < 0.5f ? mix(a, b, t * 2) : mix(b, c, t * 2 - 1);
}

// A soft-edged disc blended over the image.
void disc(Image& image, float cx, float cy, float radius, Rgba const& colour, float softness = 1.0f)
{
    int const x0 = int(std::floor(cx - radius - softness)), x1 = int(std::ceil(cx + radius + softness));
    int const y0 = int(std::floor(cy - radius - softness)), y1 = int(std::ceil(cy + radius + softness));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float const d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            image.blend(x, y, colour, clamp01((radius + softness * 0.5f - d) / softness));
        }
}

// A thick quadratic Bezier stroke from p0 through control c to p1, tapering from w0 to w1.
void stroke(Image& image, float const p0[2], float const c[2], float const p1[2], float w0, float w1,
            Rgba const& colour)
{
    int const steps = 80;
    for (int i = 0; i <= steps; ++i) {
        float const t = float(i) / steps, s = 1 - t;
        float const x = s * s * p0[0] + 2 * s * t * c[0] + t * t * p1[0];
        float const y = s * s * p0[1] + 2 * s * t * c[1] + t * t * p1[1];
        disc(image, x, y, 0.5f * (w0 + (w1 - w0) * t), colour);
    }
}

// Distance from x to the nearest multiple of period.
float seam_distance(float x, float period)
{
    float const m = x - period * std::floor(x / period);
    return std::min(m, period - m);
}

// ---- storm arena -------------------------------------------------------------------------------

// The floor's markings: the centre line and circle (neutral) and, before each pit, a line across
// the field and a crease around the goal mouth in the colour of the side that defends it (player 1,
// blue, at +z; player 2, red, at -z), like the score digits.
struct Marking {
    float distance;  // from the nearest marking's centre line, scene units
    float side;      // 1 at player 1's end, -1 at player 2's, 0 in the middle
};

Marking marking_at(float x, float z)
{
    float const middle = std::min({std::fabs(z), std::fabs(std::hypot(x, z) - 3.0f), std::fabs(std::hypot(x, z) - 0.35f)});
    float const az = std::fabs(z);
    float const crease = std::fabs(std::hypot(x, az - 12.0f) - 4.0f);
    float const end = std::min(std::fabs(az - 11.7f), crease);
    return end < middle ? Marking{end, z > 0 ? 1.0f : -1.0f} : Marking{middle, 0.0f};
}

Rgba side_colour(float side)
{
    return side > 0 ? rgb(0.2f, 0.45f, 1.0f) : side < 0 ? rgb(1.0f, 0.25f, 0.2f) : rgb(0.15f, 0.6f, 0.95f);
}

// Light of a glowing marking at its distance.
Rgba marking_glow(Marking const& m)
{
    float const core = smoothstep(0.075f, 0.04f, m.distance);
    float const halo = std::exp(-(m.distance * m.distance) / (0.22f * 0.22f)) * 0.45f;
    return side_colour(m.side) * halo + mix(side_colour(m.side), rgb(1, 1, 1), 0.55f) * core;
}

// The field floor, 20 × 24 units on one texture: steel plates of 2 × 2 units with rivets and
// glowing markings.
Image storm_floor()
{
    int const size = 512;
    return paint(size, size, [&](float px, float py) {
        float const x = -world::FIELD_HALF_WIDTH + 2 * world::FIELD_HALF_WIDTH * px / size;
        float const z = -world::FIELD_HALF_LENGTH + 2 * world::FIELD_HALF_LENGTH * py / size;
        float const grain = fbm(px / 64, py / 64, 8, 8, 5, 11);
        float const brushed = gradient_noise(px / 3, py / 48, 171, 11, 12) * 0.03f;
        int const plate = int(std::floor((x + 10) / 2)) + 17 * int(std::floor((z + 12) / 2));
        float const tone = 0.85f + 0.3f * hash01(plate, 3, 13);
        Rgba c = mix(rgb(0.07f, 0.09f, 0.13f), rgb(0.2f, 0.24f, 0.31f), 0.5f + 0.5f * grain) * tone;
        c = c + rgb(brushed, brushed, brushed);
        float const sx = seam_distance(x, 2), sz = seam_distance(z, 2);
        float const seam = std::min(sx, sz);
        if (seam < 0.035f)
            c = c * 0.35f;
        else if (seam < 0.07f)
            c = c + rgb(0.05f, 0.06f, 0.07f);
        // rivets a little inside each plate corner
        float const rx = seam_distance(x - 0.22f, 2) , rz = seam_distance(z - 0.22f, 2);
        float const rivet = std::hypot(std::min(rx, seam_distance(x + 0.22f, 2)),
                                       std::min(rz, seam_distance(z + 0.22f, 2)));
        if (rivet < 0.07f)
            c = mix(c, rgb(0.55f, 0.6f, 0.66f), smoothstep(0.07f, 0.04f, rivet));
        return c + marking_glow(marking_at(x, z));
    });
}

// Wall faces: dark gunmetal panels with grooves and bolts; one texture spans 2 units of wall
// length and 1 unit of height.
Image storm_wall()
{
    int const size = 256;
    return paint(size, size, [&](float px, float py) {
        float const n = fbm(px / 32, py / 32, 8, 8, 4, 21);
        float const streak = gradient_noise(px / 2, py / 32, 128, 8, 22) * 0.025f;
        Rgba c = mix(rgb(0.13f, 0.14f, 0.17f), rgb(0.24f, 0.25f, 0.29f), 0.5f + 0.5f * n);
        c = c + rgb(streak, streak, streak);
        float const seam = seam_distance(px, 128);
        if (seam < 2)
            c = c * 0.4f;
        float const groove = std::fabs(py - 128);
        if (groove < 3)
            c = c * 0.55f;
        else if (groove < 6)
            c = c + rgb(0.06f, 0.06f, 0.07f);
        for (float bx : {14.0f, 114.0f, 142.0f, 242.0f})
            for (float by : {64.0f, 192.0f}) {
                float const d = std::hypot(px - bx, py - by);
                if (d < 6)
                    c = mix(c, rgb(0.5f, 0.52f, 0.56f) * (1.1f - d / 12), smoothstep(6, 4, d));
            }
        return c;
    });
}

// Wall tops: brushed steel with a glowing blue groove along the middle.
Image storm_trim()
{
    int const size = 128;
    return paint(size, size, [&](float px, float py) {
        float const brushed = gradient_noise(px / 2, py / 32, 64, 4, 31) * 0.05f;
        Rgba c = rgb(0.42f, 0.45f, 0.5f) + rgb(brushed, brushed, brushed);
        float const d = std::fabs(py - 64) / 64;
        c = c + rgb(0.1f, 0.5f, 1.0f) * std::exp(-d * d * 30) + rgb(0.5f, 0.9f, 1.0f) * smoothstep(0.08f, 0.04f, d);
        float const edge = std::min(py, size - py);
        if (edge < 4)
            c = c * 0.6f;
        return c;
    });
}

// Pit floors: a steel grating over a red glow.
Image storm_grate()
{
    int const size = 256;
    return paint(size, size, [&](float px, float py) {
        float const heat = 0.5f + 0.5f * fbm(px / 64, py / 64, 4, 4, 4, 41);
        Rgba c = mix(rgb(0.25f, 0.03f, 0.02f), rgb(1.0f, 0.35f, 0.08f), heat * heat);
        float const bx = seam_distance(px, 32), by = seam_distance(py, 32);
        float const bar = std::min(bx, by);
        if (bar < 5) {
            float const shade = 0.22f + 0.1f * (5 - bar) / 5;
            c = rgb(shade, shade * 1.05f, shade * 1.15f);
        }
        return c;
    });
}

// Shooter platforms: diamond tread plate.
Image storm_plate()
{
    int const size = 256;
    return paint(size, size, [&](float px, float py) {
        float const n = fbm(px / 32, py / 32, 8, 8, 4, 51);
        Rgba c = mix(rgb(0.22f, 0.24f, 0.27f), rgb(0.34f, 0.36f, 0.4f), 0.5f + 0.5f * n);
        // raised diamonds in alternating directions on a 32-texel lattice
        float const cx = px - 32 * std::floor(px / 32) - 16, cy = py - 32 * std::floor(py / 32) - 16;
        bool const flip = (int(std::floor(px / 32)) + int(std::floor(py / 32))) % 2 != 0;
        float const a = flip ? (cx + cy) : (cx - cy), b = flip ? (cx - cy) : (cx + cy);
        if (std::fabs(a) < 14 && std::fabs(b) < 3.5f)
            c = c + (b < 0 ? rgb(0.14f, 0.14f, 0.15f) : rgb(-0.08f, -0.08f, -0.08f));
        return c;
    });
}

// ---- island arena ------------------------------------------------------------------------------

// Warm teak planks one unit wide along the field, with painted white markings.
Image island_floor()
{
    int const size = 512;
    return paint(size, size, [&](float px, float py) {
        float const x = -world::FIELD_HALF_WIDTH + 2 * world::FIELD_HALF_WIDTH * px / size;
        float const z = -world::FIELD_HALF_LENGTH + 2 * world::FIELD_HALF_LENGTH * py / size;
        int const plank = int(std::floor(x + 10));
        float const offset = 4 * hash01(plank, 1, 61);
        int const piece = int(std::floor((z + 12 + offset) / 4));
        float const tone = hash01(plank, piece, 62);
        Rgba wood = mix(rgb(0.52f, 0.31f, 0.16f), rgb(0.70f, 0.47f, 0.27f), tone);
        float const grain = gradient_noise(px / 2.5f + plank * 7, py / 40, 205, 13, 63);
        float const rings = std::sin((x * 9 + grain * 5 + tone * 20) * PI);
        wood = wood * (0.88f + 0.08f * rings + 0.06f * grain);
        float const gap = std::min(seam_distance(x, 1), seam_distance(z + 12 + offset, 4));
        if (gap < 0.025f)
            wood = wood * 0.3f;
        Marking const m = marking_at(x, z);
        Rgba const paint = m.side > 0 ? rgb(0.2f, 0.4f, 0.85f) : m.side < 0 ? rgb(0.85f, 0.22f, 0.18f) : rgb(0.93f, 0.9f, 0.84f);
        float const worn = 0.75f + 0.25f * fbm(px / 16, py / 16, 32, 32, 3, 64);
        return mix(wood, paint, smoothstep(0.075f, 0.05f, m.distance) * worn);
    });
}

// Wall faces: bamboo poles lying along the wall, three to a unit of height.
Image island_wall()
{
    int const size = 256;
    return paint(size, size, [&](float px, float py) {
        float const pole = py - std::floor(py / (size / 4.0f)) * (size / 4.0f);  // 0..64 across a pole
        float const across = (pole - 32) / 32;                                   // -1..1
        int const index = int(std::floor(py / (size / 4.0f)));
        float const node_at = 40 + 90 * hash01(index, 2, 71);
        float const node = seam_distance(px - node_at, 128);
        float const n = gradient_noise(px / 4, py / 32, 64, 8, 72);
        Rgba c = mix(rgb(0.55f, 0.55f, 0.22f), rgb(0.82f, 0.76f, 0.42f), 0.5f + 0.3f * n);
        c = c * (0.55f + 0.45f * std::sqrt(std::max(0.0f, 1 - across * across)));
        if (node < 3)
            c = c * 0.6f;
        else if (node < 6)
            c = c * 1.12f;
        if (std::fabs(across) > 0.93f)
            c = c * 0.35f;
        return c;
    });
}

// Wall tops: a twisted rope.
Image island_rope()
{
    int const size = 128;
    return paint(size, size, [&](float px, float py) {
        float const twist = std::sin((px + py) * 2 * PI / 32);
        float const n = gradient_noise(px / 4, py / 4, 32, 32, 81) * 0.08f;
        float const across = std::fabs(py - 64) / 64;
        Rgba c = rgb(0.78f, 0.66f, 0.45f) * (0.75f + 0.2f * twist + n);
        return c * (1 - 0.5f * across * across);
    });
}

// Pit floors: shallow turquoise water over sand, with caustic light.
Image island_water()
{
    int const size = 256;
    return paint(size, size, [&](float px, float py) {
        float second = 0;
        float const near = cellular(px / 32, py / 32, 8, 8, 91, &second);
        float const caustic = smoothstep(0.12f, 0.0f, second - near);
        float const depth = 0.5f + 0.5f * fbm(px / 64, py / 64, 4, 4, 3, 92);
        Rgba c = mix(rgb(0.05f, 0.45f, 0.55f), rgb(0.2f, 0.7f, 0.72f), depth);
        return c + rgb(0.35f, 0.45f, 0.4f) * caustic;
    });
}

// Shooter platforms: weathered darker deck planks across the platform.
Image island_planks()
{
    int const size = 256;
    return paint(size, size, [&](float px, float py) {
        int const plank = int(std::floor(py / 32));
        float const tone = hash01(plank, 5, 101);
        float const grain = gradient_noise(px / 32, py / 2, 8, 128, 102);
        Rgba c = mix(rgb(0.36f, 0.24f, 0.15f), rgb(0.5f, 0.35f, 0.22f), tone) * (0.85f + 0.15f * grain);
        if (seam_distance(py, 32) < 1.5f)
            c = c * 0.3f;
        float const nail = std::min(std::hypot(seam_distance(px - 16, 128), seam_distance(py - 8, 32)),
                                    std::hypot(seam_distance(px - 16, 128), seam_distance(py - 24, 32)));
        if (nail < 2.2f)
            c = rgb(0.2f, 0.2f, 0.22f);
        return c;
    });
}

// ---- skies and environment maps ----------------------------------------------------------------

// Storm clouds from every side, tiling both ways.
Image storm_clouds_upright()
{
    int const size = 512;
    return paint(size, size, [&](float px, float py) {
        float const u = px / 128, v = py / 128;
        float const qx = fbm(u, v, 4, 4, 4, 201), qy = fbm(u + 5.2f, v + 1.3f, 4, 4, 4, 202);
        float const n = 0.5f + 0.5f * fbm(u + 1.6f * qx, v + 1.6f * qy, 4, 4, 6, 203);
        float const crest = ridged(u * 2 + qx, v * 2 + qy, 8, 8, 4, 204);
        Rgba c = lerp3(rgb(0.03f, 0.035f, 0.07f), rgb(0.17f, 0.18f, 0.27f), rgb(0.48f, 0.5f, 0.6f),
                       smoothstep(0.25f, 0.85f, n));
        c = c + rgb(0.12f, 0.06f, 0.18f) * (0.5f + 0.5f * qx) * (1 - n);
        c = c + rgb(0.25f, 0.27f, 0.33f) * std::pow(crest, 6.0f) * n;
        return c;
    });
}

// A sphere map: each texel shows the direction it reflects, looked up in a function of the
// reflected direction's height (-1 down, 1 up) and side (-1 left, 1 right).
template <class F>
Image sphere_map(int size, F colour_of)
{
    return paint(size, size, [&](float px, float py) {
        float nx = px / (size / 2.0f) - 1, ny = 1 - py / (size / 2.0f);
        float const r = std::hypot(nx, ny);
        if (r > 1) {
            nx /= r;
            ny /= r;
        }
        float const nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
        // reflection of the view direction (0, 0, -1) about the normal (nx, ny, nz)
        float const rx = 2 * nz * nx, ry = 2 * nz * ny, rz = 2 * nz * nz - 1;
        return colour_of(rx, ry, rz);
    }).flipped_vertically();  // the texture's first row is t = 0, the map's bottom
}

float highlight(float rx, float ry, float rz, float hx, float hy, float hz, float size)
{
    float const len = std::sqrt(hx * hx + hy * hy + hz * hz);
    float const dot = (rx * hx + ry * hy + rz * hz) / len;
    return std::pow(std::max(0.0f, dot), size);
}

Image storm_env()
{
    return sphere_map(256, [](float rx, float ry, float rz) {
        float const n = 0.5f + 0.5f * fbm(rx * 2 + 4, ry * 3 + 4, 64, 64, 4, 211);
        Rgba c = ry > 0 ? mix(rgb(0.2f, 0.22f, 0.3f), rgb(0.38f, 0.4f, 0.5f), n * ry + 0.3f * n)
                        : mix(rgb(0.16f, 0.17f, 0.24f), rgb(0.06f, 0.06f, 0.1f), -ry);
        float const h = highlight(rx, ry, rz, -0.4f, 0.8f, 0.45f, 300) + highlight(rx, ry, rz, 0.6f, 0.5f, 0.6f, 600);
        return c + rgb(0.85f, 0.9f, 1.0f) * h;
    });
}

Image palm_env()
{
    return sphere_map(256, [](float rx, float ry, float rz) {
        Rgba c = ry > 0 ? mix(rgb(0.3f, 0.38f, 0.45f), rgb(0.22f, 0.32f, 0.48f), ry)
                        : mix(rgb(0.36f, 0.31f, 0.22f), rgb(0.18f, 0.15f, 0.1f), -ry);
        float const h = highlight(rx, ry, rz, 0.3f, 0.9f, 0.3f, 400);
        return c + rgb(1.0f, 0.95f, 0.8f) * h;
    });
}

Image city_env()
{
    return sphere_map(256, [](float rx, float ry, float rz) {
        Rgba c = mix(rgb(0.09f, 0.04f, 0.14f), rgb(0.03f, 0.02f, 0.07f), 0.5f + 0.5f * ry);
        float const h = highlight(rx, ry, rz, -0.5f, 0.2f, 0.7f, 80);
        float const g = highlight(rx, ry, rz, 0.6f, -0.1f, 0.6f, 120);
        return c + rgb(0.09f, 0.03f, 0.07f) * h + rgb(0.02f, 0.07f, 0.09f) * g;
    });
}

// One palm tree with its foot at (x, y), leaning by lean (pixels, positive to the right).
void palm_tree(Image& image, float x, float y, float height, float lean, std::uint32_t seed)
{
    Rgba const shadow(0.45f, 0.35f, 0.2f, 0.45f);
    for (int i = 0; i < 12; ++i)
        disc(image, x + lean * 0.25f + (i - 6) * 3.0f, y + 2, 6, shadow, 4);
    float const foot[2] = {x, y};
    float const bend[2] = {x + lean * 0.2f, y - height * 0.5f};
    float const top[2] = {x + lean, y - height};
    stroke(image, foot, bend, top, 11, 6, rgb(0.42f, 0.3f, 0.18f));
    for (int i = 1; i < 14; ++i) {  // rings of the trunk
        float const t = i / 14.0f, s = 1 - t;
        float const rx = s * s * foot[0] + 2 * s * t * bend[0] + t * t * top[0];
        float const ry = s * s * foot[1] + 2 * s * t * bend[1] + t * t * top[1];
        disc(image, rx, ry, 3.5f - 1.5f * t, Rgba(0.28f, 0.19f, 0.1f, 0.8f));
    }
    int const leaves = 8;
    for (int k = 0; k < leaves; ++k) {
        float const angle = PI * (-0.05f + 1.1f * k / (leaves - 1)) + 0.15f * (hash01(k, 1, seed) - 0.5f);
        float const length = height * (0.42f + 0.12f * hash01(k, 2, seed));
        float const end[2] = {top[0] - std::cos(angle) * length, top[1] + length * 0.35f - std::sin(angle) * length * 0.25f};
        float const control[2] = {top[0] - std::cos(angle) * length * 0.55f, top[1] - length * 0.35f};
        Rgba const green = mix(rgb(0.08f, 0.3f, 0.1f), rgb(0.2f, 0.5f, 0.16f), hash01(k, 3, seed));
        stroke(image, top, control, end, 9, 2, green);
        stroke(image, top, control, end, 2, 1, mix(green, rgb(0.5f, 0.65f, 0.3f), 0.5f));
    }
    for (int k = 0; k < 3; ++k)
        disc(image, top[0] - 4 + 4 * k, top[1] + 4, 3.5f, rgb(0.3f, 0.22f, 0.1f));
}

// The island's surroundings below the horizon: hazy sea, surf, a beach with palm trees, plain
// sand at the bottom. Mirror-symmetric about its middle column.
Image palm_trees_upright()
{
    int const size = 512;
    Image image = paint(size, size, [&](float px, float py) {
        float const v = py / size;
        float const wave = gradient_noise(px / 24, py / 6, 21, 85, 301);
        Rgba const haze = rgb(0.72f, 0.84f, 0.9f);
        Rgba sea = mix(rgb(0.35f, 0.7f, 0.78f), rgb(0.02f, 0.42f, 0.55f), smoothstep(0.02f, 0.4f, v));
        sea = sea + rgb(0.15f, 0.18f, 0.18f) * std::max(0.0f, wave - 0.55f) * 2;
        Rgba c = mix(haze, sea, smoothstep(0.0f, 0.08f, v));
        float const shore = 0.47f + 0.02f * gradient_noise(px / 40, 0.5f, 13, 1, 302);
        float const ripple = gradient_noise(px / 10, py / 3, 51, 171, 303) * 0.04f;
        Rgba sand = mix(rgb(0.72f, 0.62f, 0.42f), rgb(0.88f, 0.78f, 0.57f), smoothstep(shore, shore + 0.1f, v));
        sand = sand + rgb(ripple, ripple, ripple);
        c = mix(c, rgb(0.95f, 0.97f, 0.96f), smoothstep(shore - 0.03f, shore - 0.005f, v) *
                                                 (0.6f + 0.4f * wave));
        c = mix(c, sand, smoothstep(shore - 0.004f, shore + 0.004f, v));
        if (v > 0.97f)  // plain bottom rows: the clamped edge below them repeats the last one
            c = rgb(0.86f, 0.76f, 0.55f);
        return c;
    });
    palm_tree(image, 70, 405, 230, -45, 311);
    palm_tree(image, 175, 440, 270, 35, 312);
    palm_tree(image, 230, 380, 170, -20, 313);
    for (int y = 0; y < size; ++y)  // the right half mirrors the left
        for (int x = size / 2; x < size; ++x)
            image.set(x, y, image.get(size - 1 - x, y));
    return image;
}

// A city skyline at night over a bay, tiling left to right; the horizon lies at 70 % of the
// height, the rows that the title camera sees run from 45 % to 95 %.
Image city_night_upright()
{
    int const width = 2048, height = 1024;
    float const k = width / 1024.0f;  // the skyline is laid out on a 1024-wide plan
    int const horizon = int(height * 0.7f);
    Image image = paint(width, height, [&](float px, float py) {
        float const v = py / horizon;
        Rgba c = lerp3(rgb(0.005f, 0.008f, 0.04f), rgb(0.05f, 0.03f, 0.14f), rgb(0.32f, 0.12f, 0.3f),
                       smoothstep(0.2f, 1.0f, v));
        float const star = hash01(int(px), int(py), 401);
        if (star > 0.999f && v < 0.9f)
            c = c + rgb(0.8f, 0.8f, 0.9f) * (0.4f + 0.6f * (star - 0.999f) / 0.001f);
        return c;
    });
    // the moon
    float const moon_x = 640 * k, moon_y = 190 * k, moon_r = 22 * k;
    for (int y = int(moon_y - 3 * moon_r); y < int(moon_y + 3 * moon_r); ++y)
        for (int x = int(moon_x - 3 * moon_r); x < int(moon_x + 3 * moon_r); ++x) {
            float const d = std::hypot(x - moon_x, y - moon_y);
            float const crater = 0.85f + 0.15f * fbm(x / (9 * k), y / (9 * k), 256, 256, 3, 402);
            image.blend(x, y, rgb(0.6f, 0.55f, 0.6f), clamp01(1 - (d - moon_r) / (1.4f * moon_r)) * 0.25f);
            image.blend(x, y, rgb(0.95f, 0.92f, 0.78f) * crater, clamp01(moon_r - d));
        }
    // two rows of buildings, the far one dim and blue, the near one with lit windows
    for (int layer = 0; layer < 2; ++layer) {
        int x = int(37 * k * layer);
        int index = 0;
        while (x < width + int(37 * k * layer)) {
            int const w = int((22 + 40 * hash01(index, layer, 411)) * k);
            float const tall = hash01(index, layer, 412);
            int const h = int(((layer == 0 ? 40 : 18) + (layer == 0 ? 110 : 70) * tall * tall) * k);
            // tall towers step in near their top
            int const step = h > int(80 * k) ? int(h * 0.8f) : h + 1;
            int const inset = int(w * 0.2f);
            Rgba const body = layer == 0 ? rgb(0.08f, 0.08f, 0.16f) : rgb(0.015f, 0.015f, 0.03f);
            for (int yy = horizon - h; yy < horizon; ++yy) {
                bool const upper = horizon - yy > step;
                for (int xx = x + (upper ? inset : 0); xx < x + w - (upper ? inset : 0); ++xx) {
                    Rgba c = body;
                    int const wx = xx - x - 4, wy = yy - (horizon - h) - 6;
                    if (wx >= 0 && wy >= 0 && wx < w - 8 && (wx % 6) < 3 && (wy % 8) < 4) {
                        float const lit = hash01(xx / 6 + index * 31, yy / 8, 413 + layer);
                        if (layer == 1 && lit > 0.55f)
                            c = lit > 0.85f ? rgb(0.55f, 0.75f, 0.95f) : rgb(0.95f, 0.78f, 0.4f) * (0.6f + 0.4f * lit);
                        else if (layer == 0 && lit > 0.75f)
                            c = rgb(0.3f, 0.3f, 0.5f) * (0.6f + 0.4f * lit);
                    }
                    image.set(((xx % width) + width) % width, yy, c);
                }
            }
            if (layer == 1 && h > int(90 * k))  // aircraft warning lights
                disc(image, float((x + w / 2) % width), float(horizon - h - 4), 2.5f, rgb(1.0f, 0.15f, 0.1f));
            x += w + (layer == 0 ? 0 : int(6 * k * hash01(index, 9, 414)));
            ++index;
        }
    }
    // the bay mirrors the city, rippled and darker
    for (int y = horizon; y < height; ++y) {
        float const depth = float(y - horizon) / (height - horizon);
        for (int x = 0; x < width; ++x) {
            float const ripple = gradient_noise(x * 25.0f / width, y / (2 * k), 25, 512, 421) * (3 + 10 * depth) * k;
            int const source = horizon - 1 - (y - horizon);
            Rgba c = image.get_wrapped(int(std::lround(x + ripple)), std::max(source, 0));
            c = mix(c * 0.55f, rgb(0.01f, 0.01f, 0.03f), smoothstep(0.0f, 1.0f, depth) * 0.7f);
            image.set(x, y, c);
        }
    }
    return image;
}

// ---- title picture -----------------------------------------------------------------------------

// A coverage mask as floats, for the title's lettering effects.
struct Mask {
    int w, h;
    std::vector<float> a;
    Mask(int w, int h) : w(w), h(h), a(std::size_t(w) * h, 0.0f) {}
    float at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : a[std::size_t(y) * w + x];
    }
};

Mask mask_of(Image const& image)
{
    Mask m(image.width(), image.height());
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.a[std::size_t(y) * m.w + x] = image.get(x, y).a;
    return m;
}

Mask dilate(Mask const& m, int radius)
{
    Mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            for (int j = -radius; j <= radius && best < 1; ++j)
                for (int i = -radius; i <= radius; ++i)
                    if (i * i + j * j <= radius * radius)
                        best = std::max(best, m.at(x + i, y + j));
            out.a[std::size_t(y) * m.w + x] = best;
        }
    return out;
}

Mask blur(Mask const& m, int radius)
{
    Mask across(m.w, m.h), out(m.w, m.h);
    float const n = float(2 * radius + 1);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int i = -radius; i <= radius; ++i)
                s += m.at(x + i, y);
            across.a[std::size_t(y) * m.w + x] = s / n;
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int j = -radius; j <= radius; ++j)
                s += across.at(x, y + j);
            out.a[std::size_t(y) * m.w + x] = s / n;
        }
    return out;
}

// Texels of the title picture (x0, y0, x1, y1) around the band where the title screen prints its
// start prompt, on every screen shape, with a margin: kept dark, since the prompt is white.
constexpr float PROMPT_BAND[4] = {300, 615, 765, 720};

// A five-pointed star outline's distance field at (x, y) around (cx, cy).
float star_distance(float x, float y, float cx, float cy, float outer, float inner)
{
    float best = 1e9f;
    for (int k = 0; k < 10; ++k) {
        float const a0 = -PI / 2 + k * PI / 5, a1 = -PI / 2 + (k + 1) * PI / 5;
        float const r0 = k % 2 == 0 ? outer : inner, r1 = k % 2 == 0 ? inner : outer;
        float const ax = cx + r0 * std::cos(a0), ay = cy + r0 * std::sin(a0);
        float const bx = cx + r1 * std::cos(a1), by = cy + r1 * std::sin(a1);
        float const dx = bx - ax, dy = by - ay;
        float const t = clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

} // namespace

Image store_sky(Image const& upright, SkyKind kind)
{
    return kind == SkyKind::ISLAND ? upright.flipped_vertically() : upright.rotated_180();
}

Image sky_marker(int width, int height)
{
    return paint(width, height, [&](float px, float py) {
        return rgb(px / width, py / height, px < width / 2.0f ? 1.0f : 0.0f);
    });
}

std::vector<TexturePainter> arena_textures()
{
    return {
        {"storm_floor.png", storm_floor},   {"storm_wall.png", storm_wall},
        {"storm_trim.png", storm_trim},     {"storm_grate.png", storm_grate},
        {"storm_plate.png", storm_plate},   {"island_floor.png", island_floor},
        {"island_bamboo.png", island_wall}, {"island_rope.png", island_rope},
        {"island_water.png", island_water}, {"island_planks.png", island_planks},
    };
}

std::vector<TexturePainter> sky_textures()
{
    return {
        {"storm_clouds.png", [] { return store_sky(storm_clouds_upright(), SkyKind::STORM); }},
        {"storm_clouds_env.png", storm_env},
        {"palm_trees.png", [] { return store_sky(palm_trees_upright(), SkyKind::ISLAND); }},
        {"palm_trees_env.png", palm_env},
        {"sky_city_night.png", [] { return store_sky(city_night_upright(), SkyKind::CITY); }},
        {"sky_city_night_env.png", city_env},
    };
}

Image title_picture(Font const& title_font)
{
    int const size = TITLE_SIZE, rows = TITLE_ROWS;
    Image image = paint(size, size, [&](float px, float py) {
        if (py >= rows)
            return rgb(0, 0, 0);
        float const v = py / rows;
        float const neb = 0.5f + 0.5f * fbm(px / 160, py / 160, 64, 64, 5, 501);
        float const neb2 = 0.5f + 0.5f * fbm(px / 90 + 3, py / 90, 64, 64, 4, 502);
        Rgba c = mix(rgb(0.01f, 0.01f, 0.05f), rgb(0.05f, 0.02f, 0.09f), v);
        c = c + rgb(0.16f, 0.04f, 0.22f) * std::pow(neb, 3.0f) + rgb(0.0f, 0.08f, 0.16f) * std::pow(neb2, 4.0f);
        return c;
    });
    // stars, two to three texels wide so they survive point sampling, none in the start prompt's band
    for (int k = 0; k < 260; ++k) {
        float const x = 8 + (size - 16) * hash01(k, 1, 503), y = 8 + (rows - 16) * hash01(k, 2, 503);
        if (x > PROMPT_BAND[0] && x < PROMPT_BAND[2] && y > PROMPT_BAND[1] && y < PROMPT_BAND[3])
            continue;
        float const b = hash01(k, 3, 503);
        disc(image, x, y, b > 0.85f ? 2.2f : 1.3f, rgb(0.75f, 0.8f, 1.0f) * (0.45f + 0.55f * b), 0.8f);
    }
    // a glowing five-pointed star, the puck's shape, behind the name
    float const cx = size / 2.0f, cy = 345;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < size; ++x) {
            float const d = star_distance(x + 0.5f, y + 0.5f, cx, cy, 275, 112);
            image.blend(x, y, rgb(0.9f, 0.2f, 0.9f), std::exp(-d * d / 900) * 0.35f);
            image.blend(x, y, rgb(1.0f, 0.55f, 1.0f), smoothstep(4.5f, 2.5f, d));
        }
    // the name: a dark extruded shadow, a bright outline and a gold-to-fire gradient fill
    std::string const name = "KORVANADE";
    // as large as fits the part of the plane that every screen shape shows, with room for the outline
    float const pixel_size = 200.0f * 840 / float(std::max(1, title_font.paint_width(name, 200)));
    int const text_width = title_font.paint_width(name, pixel_size);
    int const x0 = (size - text_width) / 2, baseline = 400;
    Image letters(size, size, Rgba(0, 0, 0, 0));
    title_font.paint(letters, name, pixel_size, x0, baseline, rgb(1, 1, 1));
    Mask const fill = mask_of(letters);
    Mask const outline = dilate(fill, 6);
    Mask const glow = blur(dilate(fill, 10), 14);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < size; ++x) {
            image.blend(x, y, rgb(0.2f, 0.5f, 1.0f), glow.at(x, y) * 0.8f);
            image.blend(x, y, rgb(0.02f, 0.0f, 0.05f), outline.at(x - 9, y - 9));
            image.blend(x, y, rgb(0.85f, 0.95f, 1.0f), outline.at(x, y));
            float const t = clamp01((y - (baseline - 0.72f * pixel_size)) / (0.72f * pixel_size));
            Rgba const gold = lerp3(rgb(1.0f, 0.97f, 0.7f), rgb(1.0f, 0.72f, 0.15f), rgb(0.85f, 0.2f, 0.05f), t);
            image.blend(x, y, gold, fill.at(x, y));
        }
    // a glowing arena floor in perspective below the start prompt's band; its lines are kept
    // four texels wide so they survive point sampling
    int const floor_top = 722;
    float const rows_below = float(rows - floor_top);
    auto distance_at = [&](float y) { return 1.0f / std::max(0.03f, (y - floor_top) / rows_below); };
    for (int y = floor_top; y < rows; ++y) {
        float const depth = (y - floor_top) / rows_below;  // 0 at the horizon, 1 at the bottom
        bool const row_line = std::floor(distance_at(y - 2.0f) / 1.5f) != std::floor(distance_at(y + 2.0f) / 1.5f);
        float const spacing = 150 * std::max(depth, 0.03f);
        for (int x = 0; x < size; ++x) {
            bool const column_line = std::floor((x - 2 - cx) / spacing) != std::floor((x + 2 - cx) / spacing);
            float const fade = smoothstep(0.0f, 0.5f, depth);
            if (row_line || column_line)
                image.blend(x, y, rgb(0.1f, 0.9f, 1.0f), 0.2f + 0.8f * fade);
            else
                image.blend(x, y, rgb(0.05f, 0.3f, 0.45f), 0.35f * (1 - depth));
        }
    }
    return image;
}

Image contact_sheet(std::vector<TextureFile> const& textures, Font const& label_font)
{
    int const tile = 256, label = 24, columns = 5;
    int const count = int(textures.size());
    int const sheet_rows = (count + columns - 1) / columns;
    Image sheet(columns * tile, sheet_rows * (tile + label), rgb(0.15f, 0.15f, 0.15f));
    for (int i = 0; i < count; ++i) {
        Image const& source = textures[std::size_t(i)].image;
        int const ox = (i % columns) * tile, oy = (i / columns) * (tile + label);
        float const scale = std::min(float(tile) / source.width(), float(tile) / source.height());
        Image const shown = source.scaled_to(std::max(1, int(source.width() * scale)),
                                              std::max(1, int(source.height() * scale)));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                Rgba c = shown.get(x, y);
                c.a = 1;
                sheet.set(ox + x, oy + y, c);
            }
        label_font.paint(sheet, textures[std::size_t(i)].file, 14, ox + 4, oy + tile + 17, rgb(1, 1, 1));
    }
    return sheet;
}

} // namespace make_data
