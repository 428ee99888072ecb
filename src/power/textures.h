#pragma once
// Images of the 3D view: the Earth map and the six faces of the satellite box.
//
// Every image is raw RGBA (red, green, blue, alpha; alpha 255), rows from the
// bottom of the image to the top, each row left to right: exactly
// width x height x 4 bytes, ready for glTexImage2D with GL_RGBA.

#include <QByteArray>
#include <QString>

#include <array>

struct texture_image {
    QString name;      // resource name ("tx_terre512", "tx_facepx", ...)
    int width = 0;     // [pixel]
    int height = 0;    // [pixel]
    QByteArray rgba;   // width x height x 4 bytes, bottom row first
};

constexpr int earth_tex_width = 512;   // [pixel]
constexpr int earth_tex_height = 256;  // [pixel]
constexpr int face_tex_size = 128;     // [pixel] side of a face texture

// Names of the seven textures in texture-name order 1..7: the Earth, then the
// faces +X, -X, +Y, -Y, +Z, -Z.
extern const std::array<const char*, 7> scene_texture_names;

// The Earth: equirectangular map, longitude -180 deg at the left edge, south
// pole in the first row. Read from the program's embedded resource; when it is
// missing, a plain ocean-blue map of the same size so that a reader of
// width x height x 4 bytes never runs past the end.
QByteArray load_earth_texture();

// One face of the box, face index 0..5 in the order +X, -X, +Y, -Y, +Z, -Z:
// the four side faces carry solar cells (blue, yellow grid), the two end faces
// gold foil; each shows its label ("+X", ...). Empty for another index.
QByteArray build_face_texture(int face);

// A texture by its resource name (one of scene_texture_names); empty when the
// name is unknown.
texture_image load_texture_resource(const QString& name);

// The seven textures in texture-name order 1..7.
std::array<texture_image, 7> load_scene_textures();
