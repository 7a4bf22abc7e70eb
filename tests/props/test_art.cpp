// The procedural textures: the noise and speck masks against numpy (python3 runs
// art_noise_peer.py), the colour operations and the grade by their worked numbers, and every entry
// of the texture table: its size, its stored checksum, its look not blank, painting on workers.
// A contact sheet of the whole table goes to build/pictures/textures.png for a person to look at.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "base/pyrules.h"
#include "props/art.h"
#include "tests/support/build_dirs.h"

namespace {

// Noise and speck masks are compared byte by byte with the output of a peer script, while painted
// textures are compared by checksum or by sampled pixels. run_peer() passes a whole batch of
// requests on one command line and returns the raw output joined together, so a test must walk its
// cases in the order it sent them and move an offset along. Painters return surfaces that own
// their pixels, and grade() takes its surface by move and hands back either a new one or the same
// one. The grading strengths in art::GRADE are shared by all the tests, so a test that changes
// them has to put them back.
std::string run_peer(const std::string& args) {
    std::string cmd = "/usr/bin/python3 " GRAVINDOR_SOURCE_DIR "/tests/props/art_noise_peer.py " + args;
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // An EXPECT is needed here because an ASSERT returns without a value, which a function
        // returning a string does not allow. If the script fails, the failure is recorded and the
        // caller still gets whatever output came.
        EXPECT_EQ(::pclose(p), 0) << cmd;
    }
    return out;
}

SDL_Color px(const art::Surface& s, int x, int y) {
    return raster::get_pixel(s.get(), x, y);
}

// SDL_Color has no equality operator; an array of ints can be compared whole and is printed as
// numbers when a check fails.
std::array<int, 4> rgba(const art::Surface& s, int x, int y) {
    SDL_Color c = px(s, x, y);
    return {c.r, c.g, c.b, c.a};
}

// Rows are gathered one at a time because pitch may be larger than the row's own bytes, and
// padding must not enter the checksum. The surface has to have four bytes a pixel; a 64 pixel row
// gives 256 bytes.
uint32_t checksum(const SDL_Surface* s) {
    std::string bytes;
    for (int y = 0; y < s->h; ++y)
        bytes.append(static_cast<const char*>(s->pixels) + size_t(y) * s->pitch, size_t(s->w) * 4);
    return py::crc32(bytes);
}

art::Surface uniform(int w, int h, SDL_Color c, bool alpha = false) {
    art::Surface s = raster::make_surface(w, h, alpha);
    raster::fill(s.get(), c);
    return s;
}

}  // namespace

TEST(ArtNoise, value_noise_is_numpys_field_bit_for_bit) {
    struct Case {
        int size, cells;
        int64_t seed;
        int octaves;
        double persistence;
    };
    const Case cases[] = {
        {64, 4, 53, 2, 0.5},           // the props' plain texture
        {48, 6, 26, 6, 0.55},          // rock's tone field: persistence other than a half
        {32, 0, 7, 3, 0.5},            // cells 0 and 1 start from a 2-cell lattice
        {32, 1, 7, 3, 0.5},            //
        {40, 64, 2147483655, 2, 0.5},  // lattice finer than the pixels; a seed above 31 bits
        {24, 3, -1, 4, 0.5},           // a negative seed
        {20, 5, 99, 3, 0.0},           // later octaves weigh nothing but still draw
        {37, 5, 12345, 1, 0.5},        // a size that divides nothing
    };
    // Each request is put in single quotes so that the shell hands it to the script as one
    // argument, spaces included.
    std::string args;
    for (const Case& c : cases)
        args += " 'noise " + std::to_string(c.size) + " " + std::to_string(c.cells) + " " +
                std::to_string(c.seed) + " " + std::to_string(c.octaves) + " " + py::repr(c.persistence) +
                "'";
    const std::string want = run_peer(args);
    size_t at = 0;
    for (const Case& c : cases) {
        art::Field f = art::value_noise(c.size, c.cells, c.seed, c.octaves, c.persistence);
        ASSERT_EQ(f.w, c.size);
        ASSERT_EQ(f.h, c.size);
        // A field value is a four-byte float, so the 64 by 64 case takes 16384 bytes of the peer's
        // output, and the next case starts right after them.
        const size_t bytes = f.v.size() * 4;
        // This must stay ahead of the memcmp, which would otherwise read past the end of a short
        // answer.
        ASSERT_LE(at + bytes, want.size()) << "the peer gave too little";
        // Comparing bytes is stricter than comparing floats: a difference in the last bit fails,
        // and so does 0 against -0.
        EXPECT_EQ(std::memcmp(want.data() + at, f.v.data(), bytes), 0)
            << "size " << c.size << " cells " << c.cells << " seed " << c.seed;
        at += bytes;
        for (float v : f.v) {
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
    }
    // All the output must be used up, so a peer that writes more than was asked for fails too.
    EXPECT_EQ(at, want.size());
}

TEST(ArtNoise, seeds_count_only_their_low_31_bits) {
    // Adding 2147483648 sets only bit 31, so the seed still counts as 7. The low 31 bits of -1 are
    // all ones, which is 2147483647. The third line shows that a change within those bits does
    // alter the field.
    EXPECT_EQ(art::value_noise(32, 4, 7, 3).v, art::value_noise(32, 4, 7 + 2147483648LL, 3).v);
    EXPECT_EQ(art::value_noise(32, 4, -1, 3).v, art::value_noise(32, 4, 2147483647, 3).v);
    EXPECT_NE(art::value_noise(32, 4, 7, 3).v, art::value_noise(32, 4, 8, 3).v);
}

TEST(ArtNoise, speck_masks_are_numpys_draws) {
    const std::tuple<int, int64_t, double> cases[] = {{64, 35, 0.985}, {48, 71, 0.996}, {16, 0, 0.5}};
    std::string args;
    for (auto [size, seed, above] : cases)
        args += " 'specks " + std::to_string(size) + " " + std::to_string(seed) + " " + py::repr(above) + "'";
    const std::string want = run_peer(args);
    size_t at = 0;
    for (auto [size, seed, above] : cases) {
        // The mask has one byte a pixel, so the three cases take 4096, 2304 and 256 bytes of the
        // answer in turn.
        std::vector<uint8_t> mask = art::speck_mask(size, seed, above);
        ASSERT_LE(at + mask.size(), want.size());
        EXPECT_EQ(std::memcmp(want.data() + at, mask.data(), mask.size()), 0) << "seed " << seed;
        at += mask.size();
    }
}

TEST(ArtNoise, snow_sparkles_exactly_on_its_speck_mask) {
    art::Surface s = art::paint_snow(64, 71);
    // The mask is built with the same size and seed as the snow. The loop then checks both
    // directions: each marked pixel must be pure white, and pure white anywhere else is counted
    // and must come to zero.
    std::vector<uint8_t> mask = art::speck_mask(64, 71, 0.996);
    int white_off_mask = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::array<int, 4> c = rgba(s, x, y);
            bool white = c[0] == 255 && c[1] == 255 && c[2] == 255;
            if (mask[size_t(y) * 64 + x])
                EXPECT_TRUE(white) << x << "," << y;
            else
                white_off_mask += white;
        }
    EXPECT_EQ(white_off_mask, 0);
}

TEST(ArtOperations, to_surface_clips_and_truncates_and_keeps_rows_first) {
    art::Image img(3, 2);
    const float values[3] = {-20.0f, 300.0f, 127.9f};
    for (int i = 0; i < 3; ++i) img.at(0, 0)[i] = values[i];
    // at() takes the row first and the column second, while the pixel helpers take x first. So
    // this value, at row 1 and column 2, is read back below as x 2, y 1.
    img.at(1, 2)[0] = 9.0f;
    art::Surface s = art::to_surface(img);
    ASSERT_EQ(s->w, 3);
    ASSERT_EQ(s->h, 2);
    EXPECT_EQ(rgba(s, 0, 0), (std::array<int, 4>{0, 255, 127, 255}));
    EXPECT_EQ(rgba(s, 2, 1), (std::array<int, 4>{9, 0, 0, 255}));
    // Changing the image after the conversion must not reach the surface, which would happen if
    // both shared one buffer.
    img.at(0, 0)[0] = 200.0f;
    EXPECT_EQ(px(s, 0, 0).r, 0) << "the surface owns its pixels";
    art::Image back = art::to_array(s.get());
    // The fraction is lost for good on the way through a surface: 127.9 was cut to 127 and comes
    // back as 127.0.
    EXPECT_EQ(back.at(0, 0)[2], 127.0f);
}

TEST(ArtOperations, shade_tint_and_mix_by_their_worked_numbers) {
    EXPECT_EQ(art::shade({250, 10, 5}, 10), (art::Colour{255, 20, 15}));
    EXPECT_EQ(art::shade({10, 20, 30}, -15), (art::Colour{0, 5, 15}));
    // The amount may be fractional, and the sum is cut to a whole number: 100.7 gives 100. A sum
    // outside the range is clipped, as 250 + 10 is to 255 above.
    EXPECT_EQ(art::shade({100, 100, 100}, 0.7), (art::Colour{100, 100, 100}));
    EXPECT_EQ(art::shade({0, 0, 0}, -0.5), (art::Colour{0, 0, 0}));

    art::Field k = art::value_noise(16, 4, 53, 2);
    art::Image t = art::tint({235, 235, 235}, k);
    // The image stores three floats a pixel, so i * 3 + 1 is the green of pixel i. Tinting
    // multiplies without rounding, which is why exact equality can be asked for.
    for (size_t i = 0; i < k.v.size(); ++i) ASSERT_EQ(t.px[i * 3 + 1], k.v[i] * 235.0f);

    art::Image a = art::tint({100, 0, 40}, art::Field(2, 2, 1.0f));
    art::Image b = art::tint({200, 80, 0}, art::Field(2, 2, 1.0f));
    // A weight of 0.25 goes a quarter of the way from a to b: 100 to 200 gives 125, 0 to 80 gives
    // 20, and 40 to 0 gives 30.
    art::Image m = art::mix(a, b, 0.25f);
    EXPECT_FLOAT_EQ(m.px[0], 125.0f);
    EXPECT_FLOAT_EQ(m.px[1], 20.0f);
    EXPECT_FLOAT_EQ(m.px[2], 30.0f);
    art::Field half(2, 2, 0.0f);
    // Only the last of the four pixels gets a weight, and its floats start at index 9. Halfway
    // from (100, 0, 40) to (0, 200, 0) is (50, 100, 20), while pixel 0 with weight 0 keeps its
    // colour.
    half.v[3] = 0.5f;
    art::Image mc = art::mix(a, art::Colour{0, 200, 0}, half);
    EXPECT_FLOAT_EQ(mc.px[0], 100.0f);
    EXPECT_FLOAT_EQ(mc.px[9], 50.0f);
    EXPECT_FLOAT_EQ(mc.px[10], 100.0f);
    EXPECT_FLOAT_EQ(mc.px[11], 20.0f);
}

TEST(ArtGrade, worked_examples) {
    struct Case {
        const char* name;
        SDL_Color left, right;  // the picture's left and right halves
        std::array<int, 3> want_left, want_right;
    };
    // The cave row is contrast and lift alone: (40 - 128) x 1.08 + 134 is 38.96, cut to 38. The
    // same greys under "stone wall" or an empty name come out much lighter. The wood rows fit a
    // saturation of 1.1 about the luminance 124.5: red becomes 124.5 + 75.5 x 1.1 = 207.55, then
    // 219.9 after contrast and lift, cut to 219. Brick is pushed further, to 240.
    const Case cases[] = {
        {"stone wall", {128, 128, 128, 255}, {128, 128, 128, 255}, {134, 134, 134}, {134, 134, 134}},
        {"stone wall", {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0}, {0, 0, 0}},
        {"stone wall", {40, 40, 40, 255}, {80, 80, 80, 255}, {67, 67, 67}, {142, 142, 142}},
        {"cave rock", {40, 40, 40, 255}, {80, 80, 80, 255}, {38, 38, 38}, {82, 82, 82}},
        {"", {40, 40, 40, 255}, {80, 80, 80, 255}, {67, 67, 67}, {142, 142, 142}},
        {"brick", {200, 100, 50, 255}, {200, 100, 50, 255}, {240, 94, 21}, {240, 94, 21}},
        {"wood", {200, 100, 50, 255}, {200, 100, 50, 255}, {219, 101, 41}, {219, 101, 41}},
        {"temple floor", {200, 100, 50, 255}, {200, 100, 50, 255}, {219, 101, 41}, {219, 101, 41}},
        {"prop_wood", {200, 100, 50, 255}, {200, 100, 50, 255}, {219, 101, 41}, {219, 101, 41}},
    };
    for (const Case& c : cases) {
        art::Surface s = uniform(8, 4, c.right);
        SDL_Rect left{0, 0, 4, 4};
        raster::fill(s.get(), c.left, &left);
        // The address is noted before the move only to tell a new surface from the old one; it is
        // compared and not followed, since s no longer owns the surface after the call.
        SDL_Surface* before = s.get();
        art::Surface g = art::grade(std::move(s), c.name);
        ASSERT_NE(g.get(), before) << c.name;
        std::array<int, 4> l = rgba(g, 1, 1), r = rgba(g, 6, 2);
        EXPECT_EQ((std::array<int, 3>{l[0], l[1], l[2]}), c.want_left) << c.name;
        EXPECT_EQ((std::array<int, 3>{r[0], r[1], r[2]}), c.want_right) << c.name;
    }
}

TEST(ArtGrade, exempt_names_come_back_as_the_same_surface) {
    for (const char* name : {"shore", "prop_plain", "night sky", "window glass"}) {
        art::Surface s = uniform(4, 4, {40, 40, 40, 255});
        SDL_Surface* before = s.get();
        art::Surface g = art::grade(std::move(s), name);
        EXPECT_EQ(g.get(), before) << name;
        EXPECT_EQ(px(g, 0, 0).r, 40);
    }
}

TEST(ArtGrade, keeps_per_pixel_alpha_exactly) {
    art::Surface s = uniform(4, 2, {128, 128, 128, 255}, true);
    raster::set_pixel(s.get(), 0, 0, {128, 128, 128, 0});
    raster::set_pixel(s.get(), 1, 0, {128, 128, 128, 77});
    art::Surface g = art::grade(std::move(s), "rail");
    ASSERT_NE(g->format->Amask, 0u);
    // A fully transparent pixel still has its colour graded, 128 to 134 like the opaque one, and
    // only its alpha is left alone.
    EXPECT_EQ(rgba(g, 0, 0), (std::array<int, 4>{134, 134, 134, 0}));
    EXPECT_EQ(rgba(g, 1, 0)[3], 77);
    EXPECT_EQ(rgba(g, 3, 1), (std::array<int, 4>{134, 134, 134, 255}));
}

TEST(ArtGrade, reads_its_strengths_at_every_call) {
    art::GRADE.sat = 1.0;
    art::Surface g = art::grade(uniform(2, 2, {200, 100, 50, 255}), "brick");
    // lum 124.5 stays; only contrast and lift: (c - 128) x 1.08 + 134
    EXPECT_EQ(rgba(g, 0, 0), (std::array<int, 4>{211, 103, 49, 255}));
    art::Surface w = art::grade(uniform(2, 2, {200, 100, 50, 255}), "wood");
    EXPECT_EQ(px(w, 0, 0).r, 219) << "warm names keep their own saturation";
    // This puts the default strengths back for the tests that follow. The checks above are EXPECTs
    // for that reason: a failing ASSERT would leave the test before this line.
    art::GRADE = {};
}

TEST(ArtTable, names_painters_and_lookups) {
    EXPECT_EQ(art::TEXTURES.size(), 45u);
    std::map<std::string_view, int> seen;
    for (const art::TextureEntry& e : art::TEXTURES) EXPECT_EQ(++seen[e.name], 1) << e.name;
    EXPECT_EQ(art::TEXTURES.front().name, "grasslands");
    EXPECT_EQ(art::TEXTURES.back().name, "prop_marble");
    EXPECT_TRUE(art::has_texture("cave ceiling"));
    // Lookup minds upper and lower case: the table's name is "floor".
    EXPECT_FALSE(art::has_texture("Floor"));
    EXPECT_EQ(art::try_painter("nothing"), nullptr);
}

// Every entry paints at its set size on the worker pool, graded as the renderer asks, with its
// stored checksum (a change that alters a texture or the grade is seen here), and shows
// something: not one flat colour.
TEST(ArtTable, every_entry_paints_its_picture) {
    struct Want {
        int w, h;
        uint32_t crc;
    };
    const std::map<std::string_view, Want> want{
#include "art_checksums.inc"
    };
    std::vector<art::TextureRequest> all;
    for (const art::TextureEntry& e : art::TEXTURES) all.push_back({std::string(e.name), {}});
    // A texture size of 0 keeps each picture at the size its painter made it. Results come back in
    // the order of the requests, so index i means the same texture in both vectors.
    std::vector<art::PaintedTexture> painted = art::make_textures(all, 0, 4);
    ASSERT_EQ(painted.size(), all.size());
    std::string table;
    for (size_t i = 0; i < painted.size(); ++i) {
        const std::string& name = all[i].name;
        ASSERT_TRUE(painted[i].surf) << name;
        const art::Surface& s = painted[i].surf;
        uint32_t crc = checksum(s.get());
        // Each row is written in the form of the initialiser that art_checksums.inc supplies. When
        // a change of picture is intended, the table printed at the end can take the place of the
        // stored one.
        table += "{\"" + name + "\", {" + std::to_string(s->w) + ", " + std::to_string(s->h) + ", " +
                 std::to_string(crc) + "u}},\n";
        auto it = want.find(name);
        if (it == want.end()) {
            ADD_FAILURE() << name << " has no stored checksum";
            // Without a stored entry there is nothing to compare, and the iterator must not be
            // followed. The row is already in the table by now, so a new texture is printed along
            // with the others.
            continue;
        }
        EXPECT_EQ(s->w, it->second.w) << name;
        EXPECT_EQ(s->h, it->second.h) << name;
        EXPECT_EQ(crc, it->second.crc) << name;
        EXPECT_EQ(s->format->Amask != 0, name == "rail") << name;
        int lo = 255, hi = 0;
        // Looking at every third pixel in both directions is enough to judge flatness. Only green
        // is measured, and its spread has to be more than 12.
        for (int y = 0; y < s->h; y += 3)
            for (int x = 0; x < s->w; x += 3) {
                SDL_Color c = px(s, x, y);
                lo = std::min(lo, int(c.g));
                hi = std::max(hi, int(c.g));
            }
        EXPECT_GT(hi - lo, 12) << name << " is flat";
    }
    if (HasFailure()) std::printf("%s", table.c_str());
}

TEST(ArtTable, same_arguments_paint_the_same_pixels) {
    // Each temporary surface lives until the end of the whole statement, so the pointer from get()
    // is still valid while checksum() reads it.
    EXPECT_EQ(checksum(art::paint_grass_dark().get()), checksum(art::paint_grass(512, 82).get()));
    EXPECT_EQ(checksum(art::paint_shore().get()), checksum(art::paint_rock({92, 84, 70}, 512, 37).get()));
    EXPECT_EQ(checksum(art::try_painter("stone")().get()), checksum(art::try_painter("cobbles")().get()));
    EXPECT_NE(checksum(art::paint_door(256, 512, {78, 46, 26}, 34).get()), checksum(art::paint_door().get()));
}

TEST(ArtTable, make_texture_falls_back_to_floor_and_reduces_to_the_texture_size) {
    struct Case {
        const char* name;
        const char* painter;
        int tex_res, w, h;
    };
    // The size limits the longer side and keeps the proportions: a door at 128 is 64 by 128. A
    // picture already smaller is not enlarged, as the plain texture stays at 64, and 0 means no
    // reduction. A given painter decides the picture in place of the name, so the gable has a
    // door's shape.
    const Case cases[] = {
        {"stone wall", "", 128, 128, 128}, {"door", "", 128, 64, 128}, {"prop_plain", "", 128, 64, 64},
        {"stone wall", "", 0, 512, 512},   {"door", "", 20, 10, 20},   {"no such name", "", 256, 256, 256},
        {"gable", "door", 64, 32, 64},
    };
    for (const Case& c : cases) {
        art::Surface s = art::make_texture(c.name, c.painter, c.tex_res);
        EXPECT_EQ(s->w, c.w) << c.name;
        EXPECT_EQ(s->h, c.h) << c.name;
    }
    // A name the table lacks paints the floor but is graded under its own name: a cave stays dark.
    uint32_t floor = checksum(art::make_texture("floor").get());
    uint32_t cave = checksum(art::make_texture("cave of nothing").get());
    uint32_t odd = checksum(art::make_texture("nothing").get());
    uint32_t floor_as_cave = checksum(art::grade(art::try_painter("floor")(), "cave of nothing").get());
    EXPECT_EQ(cave, floor_as_cave);
    EXPECT_NE(odd, floor);
    EXPECT_NE(cave, odd);
}

TEST(ArtPainters, rail_is_transparent_between_its_spindles) {
    art::Surface s = art::paint_rail();
    ASSERT_EQ(s->w, 256);
    EXPECT_EQ(rgba(s, 45, 120), (std::array<int, 4>{0, 0, 0, 0})) << "between the first two spindles";
    EXPECT_EQ(rgba(s, 250, 100), (std::array<int, 4>{0, 0, 0, 0}));
    for (auto [x, y] : {std::pair{0, 0}, {100, 25}, {100, 240}, {25, 120}, {25, 70}, {25, 46}})
        EXPECT_EQ(px(s, x, y).a, 255) << x << "," << y;
    int clear = 0;
    // Rows 26 to 233 lie between the solid rails at the top and bottom. Their alpha must be fully
    // on or fully off, with no soft edges, and more than half of the 256 x 208 pixels must be
    // clear.
    for (int y = 26; y < 234; ++y)
        for (int x = 0; x < 256; ++x) {
            int a = px(s, x, y).a;
            ASSERT_TRUE(a == 0 || a == 255);
            clear += a == 0;
        }
    EXPECT_GT(clear, 256 * 208 / 2);
}

TEST(ArtPainters, fixed_shapes_land_where_they_are_drawn) {
    art::Surface metal = art::paint_metal();
    EXPECT_EQ(rgba(metal, 14, 16), (std::array<int, 4>{120, 122, 128, 255})) << "a rivet";
    EXPECT_EQ(rgba(metal, 242, 216), (std::array<int, 4>{120, 122, 128, 255})) << "the last rivet";
    EXPECT_EQ(rgba(metal, 128, 3), (std::array<int, 4>{46, 46, 52, 255})) << "the rim";
    art::Surface door = art::paint_door();
    EXPECT_EQ(rgba(door, 200, 276), (std::array<int, 4>{90, 86, 80, 255})) << "the ring pull's boss";
    EXPECT_EQ(rgba(door, 200 + 14, 276), (std::array<int, 4>{40, 38, 36, 255})) << "the ring";
    art::Surface interior = art::paint_interior();
    // The expected colour is worked out by shade() and not typed in: (84, 54, 34) raised by 12 is
    // (96, 66, 46).
    art::Colour crown = art::shade({84, 54, 34}, 12);
    EXPECT_EQ(rgba(interior, 100, 10), (std::array<int, 4>{crown[0], crown[1], crown[2], 255}));
    art::Surface tile = art::damask_tile({74, 22, 30}, {98, 36, 44}, 128);
    EXPECT_EQ(px(tile, 64, 60).a, 255);
    EXPECT_EQ(px(tile, 64, 124).a, 0);
    int asymmetric = 0;
    // Columns at equal distance left and right of column 64 are compared by alpha alone. The limit
    // of 768 allows on average just under six unequal pairs a row, which leaves room for edges
    // that are one pixel off.
    for (int y = 0; y < 128; ++y)
        for (int dx = 1; dx < 60; ++dx) asymmetric += (px(tile, 64 + dx, y).a != px(tile, 64 - dx, y).a);
    EXPECT_LT(asymmetric, 128 * 6) << "the motif mirrors left and right within a pixel";
}

TEST(ArtPainters, temple_wall_cracks_advance_the_callers_generator) {
    art::Surface s = art::paint_plaster({150, 140, 122}, 64, 1);
    uint32_t before = checksum(s.get());
    // Generators with equal seeds give equal sequences. One is handed to cracks() and the other
    // stays as the reference, so equal next numbers afterwards mean that both have moved the same
    // distance.
    pyrandom::PyRandom a(5), b(5);
    art::cracks(s.get(), a, 0, {0, 0, 0});
    EXPECT_EQ(checksum(s.get()), before) << "no cracks, no pixels";
    EXPECT_EQ(a.random(), b.random()) << "no cracks, no draws";
    pyrandom::PyRandom c(5), d(5);
    art::cracks(s.get(), c, 1, {0, 0, 0});
    EXPECT_NE(checksum(s.get()), before);
    // One crack takes 5 + 2 x its segments draws; its segment count is the fourth draw.
    d.uniform(0, 1), d.uniform(0, 1), d.uniform(0, 1);
    int64_t segments = d.randint(4, 9);
    // The values are thrown away; the calls only move the reference generator along. With four
    // segments that makes 3 + 1 + 8 + 1 = 13 draws.
    for (int64_t i = 0; i < segments; ++i) d.uniform(0, 1), d.uniform(0, 1);
    d.randint(1, 2);
    EXPECT_EQ(c.random(), d.random());
}

TEST(ArtPictures, contact_sheet_of_every_texture) {
    std::vector<art::TextureRequest> all;
    for (const art::TextureEntry& e : art::TEXTURES) all.push_back({std::string(e.name), {}});
    std::vector<art::PaintedTexture> painted = art::make_textures(all, 128, 4);
    // The painters no table entry uses go on the last row, reduced the same way.
    std::vector<art::Surface> extra;
    extra.push_back(art::paint_parquet());
    extra.push_back(art::paint_wallpaper());
    extra.push_back(art::paint_grass_dark());
    // A cell holds a 128 pixel picture with a margin of 4 on each side. The 45 table entries fill
    // five rows of nine, which leaves the sixth row for the extras; a 46th entry would land on the
    // first of them. Picture 10 goes to column 1, row 1, at (140, 140).
    const int cols = 9, cell = 136;
    art::Surface sheet = raster::make_surface(cols * cell, 6 * cell, false);
    raster::fill(sheet.get(), {255, 0, 255, 255});
    for (size_t i = 0; i < painted.size(); ++i) {
        ASSERT_TRUE(painted[i].surf);
        raster::blit(sheet.get(), painted[i].surf.get(), int(i % cols) * cell + 4, int(i / cols) * cell + 4);
    }
    for (size_t i = 0; i < extra.size(); ++i) {
        art::Surface small = raster::smooth_scale(extra[i].get(), 128, 128);
        raster::blit(sheet.get(), small.get(), int(i) * cell + 4, 5 * cell + 4);
    }
    // Saving does not create folders, so the directory has to be there first; this call does no
    // harm when it already is.
    std::filesystem::create_directories(test_support::binary_dir() + "/pictures");
    ASSERT_EQ(IMG_SavePNG(sheet.get(), (test_support::binary_dir() + "/pictures/textures.png").c_str()), 0);
}

// Where a painter's layout puts mortar, joints, beams and shadows, by the pixel rows and columns
// its figures give: every pixel of the band dark (red at most `max_r`) or light (at least `min_r`).
TEST(ArtPainters, layouts_put_joints_beams_and_bands_where_they_belong) {
    struct Band {
        const char* what;
        // A lambda that captures nothing converts to this plain function pointer, so painters with
        // different parameters fit one table and are called with their default arguments.
        art::Surface (*paint)();
        SDL_Rect area;
        int min_r, max_r;
    };
    const Band bands[] = {
        {"castle stone: mortar under the last course",
         [] { return art::paint_castle_stone(); },
         {0, 507, 512, 5},
         0,
         70},
        {"castle stone: mortar above the first",
         [] { return art::paint_castle_stone(); },
         {0, 0, 512, 3},
         0,
         70},
        {"castle stone: a block", [] { return art::paint_castle_stone(); }, {20, 20, 200, 130}, 80, 255},
        {"brick: the joint after the first brick", [] { return art::paint_brick(); }, {93, 3, 6, 26}, 0, 85},
        {"timber: the left post", [] { return art::paint_timber(); }, {0, 0, 28, 512}, 0, 90},
        {"timber: the middle rail", [] { return art::paint_timber(); }, {0, 242, 512, 28}, 0, 90},
        {"timber: a plaster panel", [] { return art::paint_timber(); }, {300, 300, 150, 150}, 110, 255},
        {"ceiling: the beam down", [] { return art::paint_ceiling(); }, {0, 70, 64, 150}, 0, 70},
        {"ceiling: the shadows' corner", [] { return art::paint_ceiling(); }, {64, 64, 6, 6}, 0, 40},
        {"planks: the gap between rows", [] { return art::paint_planks(); }, {0, 64, 512, 2}, 0, 45},
        {"logs: the first log's shadow", [] { return art::paint_logs(); }, {0, 0, 3, 512}, 0, 55},
        {"wallpaper: skirting", [] { return art::paint_wallpaper(); }, {0, 493, 512, 19}, 0, 60},
        {"flagstones: the joint at the top", [] { return art::paint_flagstones(); }, {0, 0, 512, 4}, 0, 45},
    };
    for (const Band& b : bands) {
        art::Surface s = b.paint();
        // The extremes start at the wrong ends so that the first pixel sets both. Checking only
        // the darkest and the lightest red is enough to hold every pixel of the area within the
        // limits, and a limit of 0 or 255 leaves that side open.
        int lo = 255, hi = 0;
        for (int y = b.area.y; y < b.area.y + b.area.h; ++y)
            for (int x = b.area.x; x < b.area.x + b.area.w; ++x) {
                int r = px(s, x, y).r;
                lo = std::min(lo, r);
                hi = std::max(hi, r);
            }
        EXPECT_GE(lo, b.min_r) << b.what;
        EXPECT_LE(hi, b.max_r) << b.what;
    }
}
