#pragma once
// 3D view of the live power window: the textured Earth turning with sidereal
// time, the satellite box in its attitude at a compressed distance, and the
// Sun, which is also the scene's light. Drawn with OpenGL 1.1 and GLU in a
// compatibility-profile context.
//
// Scene unit: one Earth radius (6378.137 km). Scene axes (x, y, z) are the
// inertial (Y, Z, X), so the Earth's pole points up at elevation 0.

#include "power/textures.h"

#include <QCursor>
#include <QOpenGLWidget>

#include <array>
#include <cstdint>

struct GLUquadric;

// What one frame shows, computed from the shared state (no GL involved).
struct view3d_scene {
    double earth_angle_deg = 0.0;    // [deg] Greenwich sidereal angle at the frame time
    double sun[3] = {};              // [scene units] Sun sphere centre (1/1000 of its distance)
    double light[4] = {};            // [scene units] positional light at the Sun, w = 1
    bool sat_visible = false;        // false when the position or the box aspect is undefined
    double sat[3] = {};              // [scene units] satellite centre
    double yaw_deg = 0.0;            // [deg] body attitude angles of the box, see gl_draw_scene
    double pitch_deg = 0.0;          // [deg]
    double roll_deg = 0.0;           // [deg]
    double box_w = 0.0;              // [scene units] box side along body X and Y (height is 1)
    int16_t eclipse = 0;             // [bool, true = -1] satellite in the Earth's shadow
};

// Scene of the frame at day count t (the Earth's angle), with the Sun at
// sim_date_current; reads the shared state and leaves it unchanged.
view3d_scene compute_view3d_scene(double t);

class power_view3d_widget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit power_view3d_widget(QWidget* parent = nullptr);
    ~power_view3d_widget() override;

    // Camera of a freshly loaded window: eye (16, 0, 0), distance 16,
    // elevation and azimuth 0.
    void reset_camera();

    // GL state and the seven textures; creates them the first time only, the
    // same context serving the whole life of the window.
    void gl_initialize();

    // Draws one frame (scheduled repaint of the view).
    void gl_draw_scene();

    // Clock phase of the frame: sub-tick and timer interval [ms], so that the
    // Earth's angle follows the sub-step time.
    void set_clock_phase(int16_t subtick, int interval_ms);

    // Camera orbiting, positions in the view's user scale (x -180 .. 180 from
    // left to right, y 90 .. -90 from top to bottom).
    void Pict_visu3d_MouseDown(Qt::MouseButton button, float x, float y);
    void Pict_visu3d_MouseMove(Qt::MouseButtons buttons, float x, float y);
    void Pict_visu3d_MouseUp(Qt::MouseButton button, float x, float y);

    const float* eye() const { return view3d_eye; }
    double elevation() const { return view3d_elev; }
    double azimuth() const { return view3d_azim; }
    bool textures_ready() const { return textures_loaded_; }
    int frames_drawn() const { return frames_drawn_; }
    double frame_date() const { return frame_date_; }
    // Cursor shown while the left button drags.
    static QCursor h_move_cursor();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPointF user_scale(const QPointF& px) const;
    void release_gl();

    float view3d_eye[3] = {16.0f, 0.0f, 0.0f};  // [scene units] camera position
    double view3d_dist = 16.0;                   // [scene units] camera distance from the Earth's centre
    double view3d_elev = 0.0;                    // [rad] camera elevation, [-pi/2, pi/2]
    double view3d_azim = 0.0;                    // [rad] camera azimuth, [0, 2 pi]
    float view3d_last_x = 0.0f;                  // [user scale] mouse x at the last press or drag
    float view3d_last_y = 0.0f;                  // [user scale] mouse y at the last press or drag
    std::array<texture_image, 7> tex_images;     // the texture images as loaded
    std::array<unsigned int, 7> tex_names = {};  // GL texture names of textures 1..7
    GLUquadric* quadric_ = nullptr;
    QMetaObject::Connection context_watch_;      // release of the GL objects with the context
    bool textures_loaded_ = false;
    int16_t sim_subtick_ = 0;                    // [-] clock sub-tick of the frame
    int interval_ms_ = 50;                       // [ms] clock timer interval
    int frames_drawn_ = 0;
    double frame_date_ = 0.0;                    // [day count since 1950-01-01] date of the last frame drawn
};
