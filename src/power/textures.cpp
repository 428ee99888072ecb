/*
 * Produces the seven RGBA images of the 3D view: the Earth map, read from an embedded resource
 * with a plain ocean map as fallback, and six box faces painted in code. A face is drawn top-down
 * into a canvas, first as solar cells or gold foil and then with a two-character label, and is
 * turned into bottom-first RGBA rows at the end. load_texture_resource picks the image by matching
 * the name against scene_texture_names, with index 0 for the Earth and 1..6 for faces 0..5.
 * load_scene_textures calls it for each name in order.
 */
#include "power/textures.h"

#include <QFile>

#include <cstdint>
#include <vector>

const std::array<const char*, 7> scene_texture_names = {
    "tx_terre512", "tx_facepx", "tx_facemx", "tx_facepy", "tx_facemy", "tx_facepz", "tx_facemz"};

namespace {

struct rgb {
    int r, g, b;
};

// Top-down work image; converted to bottom-first rows at the end.
class canvas {
public:
    // Pixels start black; x grows to the right and y grows downward.
    explicit canvas(int size) : size_(size), px_(static_cast<size_t>(size) * size, rgb{0, 0, 0}) {}
    int size() const { return size_; }
    void set(int x, int y, rgb c)
    {
        // Writes outside the image are dropped, so fills and label outlines may run past the
        // edges.
        if (x >= 0 && y >= 0 && x < size_ && y < size_)
            px_[static_cast<size_t>(y) * size_ + x] = c;
    }
    // Unlike set, get expects x and y within 0 .. size - 1.
    rgb get(int x, int y) const { return px_[static_cast<size_t>(y) * size_ + x]; }
    void fill(int x0, int y0, int w, int h, rgb c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                set(x, y, c);
    }
    QByteArray bottom_first_rgba() const
    {
        QByteArray out(size_ * size_ * 4, '\0');
        char* p = out.data();
        for (int row = 0; row < size_; ++row) {
            // Output row 0 is the canvas's bottom line y = size - 1, as the bottom-first layout
            // needs; alpha is always 255.
            const int y = size_ - 1 - row;
            for (int x = 0; x < size_; ++x) {
                const rgb c = get(x, y);
                *p++ = static_cast<char>(c.r);
                *p++ = static_cast<char>(c.g);
                *p++ = static_cast<char>(c.b);
                *p++ = static_cast<char>(255);
            }
        }
        return out;
    }

private:
    int size_;
    std::vector<rgb> px_;
};

int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Small deterministic hash for the texture grain (same image on every run).
int grain(int x, int y, int seed)
{
    // Mixes the coordinates and the seed with fixed multipliers and xor-shifts, so neighbouring
    // pixels get unrelated values. Only the low 8 bits are kept, giving 0..255.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
                 + static_cast<uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<int>(h & 0xff);
}

// 5 x 7 glyphs of the labels.
const char* glyph(char c)
{
    // Each glyph is 35 characters, read as 7 rows of 5, where '#' marks an inked dot; any other
    // character gets a blank glyph.
    switch (c) {
    case '+': return ".....""..#..""..#..""#####""..#..""..#.."".....";
    case '-': return "..............." "#####" "...............";
    case 'X': return "#...#""#...#"".#.#.""..#.."".#.#.""#...#""#...#";
    case 'Y': return "#...#""#...#"".#.#.""..#..""..#..""..#..""..#..";
    case 'Z': return "#####""....#""...#.""..#.."".#...""#....""#####";
    default: return "...................................";
    }
}

void draw_label(canvas& img, const char* text, rgb ink, rgb outline)
{
    const int scale = 5;
    const int gw = 5 * scale, gh = 7 * scale, gap = scale;
    // Only the first two characters of text are drawn.
    const int n = 2;
    const int total = n * gw + (n - 1) * gap;
    const int x0 = (img.size() - total) / 2;
    // Each dot is a 5 px square, so a glyph is 25 x 35 px. Two glyphs and a 5 px gap make 55 px,
    // centred on a 128 px face at x0 = 36, y0 = 46.
    const int y0 = (img.size() - gh) / 2;
    // All outlines are drawn first, each dot grown by 2 px on every side, and all ink after, so no
    // outline covers the ink of a neighbouring dot.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < n; ++k) {
            const char* g = glyph(text[k]);
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx) {
                    if (g[gy * 5 + gx] != '#')
                        continue;
                    const int px = x0 + k * (gw + gap) + gx * scale;
                    const int py = y0 + gy * scale;
                    if (pass == 0)
                        img.fill(px - 2, py - 2, scale + 4, scale + 4, outline);
                    else
                        img.fill(px, py, scale, scale, ink);
                }
        }
    }
}

// Solar cells: a 4 x 4 array of blue cells with silver fingers, set in a
// yellow interconnection grid.
void draw_cells(canvas& img)
{
    const int n = img.size();
    // On a 128 px face the pitch is 32, giving 4 cells per side.
    const int pitch = n / 4;
    const rgb grid{235, 200, 40};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int cx = x % pitch, cy = y % pitch;
            // Grid lines take the first two columns and rows of each pitch square and its last
            // one: cx 0, 1 and 31 on a 128 px face.
            const bool on_grid = cx < 2 || cx >= pitch - 1 || cy < 2 || cy >= pitch - 1;
            if (on_grid) {
                img.set(x, y, grid);
                continue;
            }
            // Blue cell, lighter towards its upper-left corner, with a faint grain.
            const int shade = 30 - (cx + cy) / 3 + (grain(x, y, 1) % 9);
            rgb c{clamp255(18 + shade / 2), clamp255(38 + shade), clamp255(120 + shade * 2)};
            // With cy % 6 == 3, the fingers fall on cy 3, 9, 15, 21 and 27.
            if (cy % 6 == 3)  // current-collecting fingers
                c = rgb{clamp255(c.r + 45), clamp255(c.g + 45), clamp255(c.b + 35)};
            // Set after the fingers, so the bus bar (cx 16 and 17 on a 32 px pitch) overrides
            // them.
            if (cx == pitch / 2 || cx == pitch / 2 + 1)  // bus bar
                c = rgb{190, 190, 200};
            img.set(x, y, c);
        }
}

// Gold multilayer insulation: a creased foil with light and dark folds.
void draw_gold(canvas& img)
{
    const int n = img.size();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int crease = ((x * 3 + y * 5) / 11 + (x * 7 - y * 2) / 17) % 6;
            // The grain is sampled per 3 x 3 block, so the foil is coarser than the cells, and the
            // crease index shifts each band's brightness by 6 per step.
            const int g = grain(x / 3, y / 3, 7) % 28 - 14 + crease * 6 - 15;
            img.set(x, y, rgb{clamp255(214 + g), clamp255(168 + g), clamp255(52 + g / 2)});
        }
    // Edge tape.
    const rgb tape{150, 110, 30};
    // The tape is 3 px wide on all four edges and is drawn over the foil.
    img.fill(0, 0, n, 3, tape);
    img.fill(0, n - 3, n, 3, tape);
    img.fill(0, 0, 3, n, tape);
    img.fill(n - 3, 0, 3, n, tape);
}

}  // namespace

QByteArray load_earth_texture()
{
    // 512 x 256 x 4 = 524288 bytes.
    const qsizetype expected = qsizetype(earth_tex_width) * earth_tex_height * 4;
    QFile f(QStringLiteral(":/textures/tx_terre512"));
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        // A shorter resource is rejected; a longer one is returned as it is.
        if (bytes.size() >= expected)
            return bytes;
    }
    // The fallback has the same size, so every pixel is a single blue with alpha 255.
    QByteArray ocean(expected, '\0');
    for (qsizetype i = 0; i < expected; i += 4) {
        ocean[i] = static_cast<char>(20);
        ocean[i + 1] = static_cast<char>(60);
        ocean[i + 2] = static_cast<char>(140);
        ocean[i + 3] = static_cast<char>(255);
    }
    return ocean;
}

QByteArray build_face_texture(int face)
{
    static const char* const labels[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    if (face < 0 || face > 5)
        return QByteArray();
    canvas img(face_tex_size);
    // Faces 0..3 (+X, -X, +Y, -Y) carry cells with white ink on a dark outline; faces 4 and 5 (+Z,
    // -Z) carry gold with dark ink on a light outline.
    if (face < 4) {
        draw_cells(img);
        draw_label(img, labels[face], rgb{255, 255, 255}, rgb{10, 10, 40});
    } else {
        draw_gold(img);
        draw_label(img, labels[face], rgb{40, 25, 5}, rgb{245, 225, 150});
    }
    return img.bottom_first_rgba();
}

texture_image load_texture_resource(const QString& name)
{
    texture_image t;
    t.name = name;
    // The Earth is read, not built, and has its own size.
    if (name == QLatin1String(scene_texture_names[0])) {
        t.width = earth_tex_width;
        t.height = earth_tex_height;
        t.rgba = load_earth_texture();
        return t;
    }
    for (int k = 1; k < 7; ++k)
        if (name == QLatin1String(scene_texture_names[k])) {
            t.width = face_tex_size;
            t.height = face_tex_size;
            // Name index k maps to face k - 1, so tx_facepx (index 1) builds face 0, +X.
            t.rgba = build_face_texture(k - 1);
            return t;
        }
    // An unknown name gives an empty name, a width and height of 0, and no pixels.
    t.name.clear();
    return t;
}

std::array<texture_image, 7> load_scene_textures()
{
    std::array<texture_image, 7> all;
    for (int k = 0; k < 7; ++k)
        all[k] = load_texture_resource(QLatin1String(scene_texture_names[k]));
    return all;
}
