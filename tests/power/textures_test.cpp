#include <gtest/gtest.h>

#include "power/textures.h"

#include <cmath>

namespace {

struct px {
    int r, g, b, a;
};

// Pixel of a bottom-first RGBA image: row 0 is the bottom (south) edge.
px pixel_at(const texture_image& t, int x, int row)
{
    const auto* p = reinterpret_cast<const unsigned char*>(t.rgba.constData())
                    + (static_cast<size_t>(row) * t.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Pixel of the Earth map nearest to a longitude and latitude in degrees:
// x = (lon + 180) / 360 * 512, row = (lat + 90) / 180 * 256.
px earth_at(const texture_image& t, double lon_deg, double lat_deg)
{
    const int x = static_cast<int>(std::floor((lon_deg + 180.0) / 360.0 * t.width));
    const int row = static_cast<int>(std::floor((lat_deg + 90.0) / 180.0 * t.height));
    return pixel_at(t, x, row);
}

TEST(textures, seven_images_of_the_declared_sizes)
{
    const auto all = load_scene_textures();
    // name, width, height: 512 x 256 x 4 = 524288 bytes, 128 x 128 x 4 = 65536 bytes
    struct row { const char* name; int w, h; qsizetype bytes; };
    const row rows[] = {
        {"tx_terre512", 512, 256, 524288}, {"tx_facepx", 128, 128, 65536},
        {"tx_facemx", 128, 128, 65536},    {"tx_facepy", 128, 128, 65536},
        {"tx_facemy", 128, 128, 65536},    {"tx_facepz", 128, 128, 65536},
        {"tx_facemz", 128, 128, 65536},
    };
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(all[k].name, QString::fromLatin1(rows[k].name));
        EXPECT_EQ(all[k].width, rows[k].w);
        EXPECT_EQ(all[k].height, rows[k].h);
        ASSERT_EQ(all[k].rgba.size(), rows[k].bytes) << rows[k].name;
        for (int y = 0; y < all[k].height; y += 37)
            for (int x = 0; x < all[k].width; x += 29)
                EXPECT_EQ(pixel_at(all[k], x, y).a, 255);
    }
    EXPECT_TRUE(load_texture_resource(QStringLiteral("tx_unknown")).rgba.isEmpty());
    EXPECT_TRUE(build_face_texture(6).isEmpty());
}

TEST(textures, earth_map_orientation)
{
    const texture_image earth = load_texture_resource(QStringLiteral("tx_terre512"));
    ASSERT_EQ(earth.rgba.size(), 524288);
    // Places whose colour on a true-colour map is known from geography:
    // ice (white), open ocean (blue dominant), desert (red above blue).
    const px antarctica = earth_at(earth, 0.0, -85.0);
    const px arctic_cap = earth_at(earth, -40.0, 75.0);   // Greenland ice sheet
    const px pacific = earth_at(earth, -150.0, 0.0);
    const px indian_ocean = earth_at(earth, 80.0, -30.0);
    const px sahara = earth_at(earth, 20.0, 23.0);         // Libyan desert
    const px arabia = earth_at(earth, 47.0, 21.0);         // Rub' al Khali
    for (const px& ice : {antarctica, arctic_cap})
        EXPECT_GT(ice.r + ice.g + ice.b, 3 * 170);
    for (const px& sea : {pacific, indian_ocean}) {
        EXPECT_GT(sea.b, sea.r);
        EXPECT_LT(sea.r + sea.g + sea.b, 3 * 120);
    }
    for (const px& sand : {sahara, arabia})
        EXPECT_GT(sand.r, sand.b + 30);
}

TEST(textures, side_faces_are_cells_end_faces_are_gold)
{
    // Sample the centre of a cell away from the grid lines and the label:
    // a 4 x 4 cell array of 32 px pitch, the label in the middle third.
    for (int face = 0; face < 6; ++face) {
        texture_image t{QString(), 128, 128, build_face_texture(face)};
        const px c = pixel_at(t, 10, 10);
        if (face < 4)
            EXPECT_GT(c.b, c.r + 60) << face;   // blue cell
        else
            EXPECT_GT(c.r, c.b + 100) << face;  // gold foil
    }
    // The faces differ by their label.
    EXPECT_NE(build_face_texture(0), build_face_texture(1));
    EXPECT_NE(build_face_texture(4), build_face_texture(5));
}

}  // namespace
