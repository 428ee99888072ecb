/*
 * Draws Earth, the satellite's body and the Sun with fixed-function OpenGL in a Qt widget, and
 * lets a left-button drag orbit the camera. compute_view3d_scene turns the orbit, attitude and
 * eclipse state at a date into a view3d_scene whose axes are the inertial or body (Y, Z, X) and
 * whose lengths are Earth radii. paintGL takes the frame's date from the clock phase given by
 * set_clock_phase, asks for that scene and draws it. initializeGL creates seven textures and a
 * quadric once; release_gl frees them when the context is about to go or the widget is destroyed,
 * and the next paintGL creates them again.
 */
#include "power/power_view3d_widget.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "common/sim_control.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_records.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPixmap>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

// Kilometres divided by this become scene units, so Earth is drawn as a sphere of radius 1.
constexpr double earth_radius_km = earth_equatorial_radius;  // [km] scene unit

// Lets a NaN or infinite model value hide an object rather than reach GL.
bool finite3(const double v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// One face of the box: texture index (0-based into tex_names), normal and the
// four corners with their texture coordinates, in model coordinates where the
// model (x, y, z) is the body (Y, Z, X) and h is half the box side.
struct face_vertex {
    // The drawn box spans plus or minus h along model x and z (body Y and X) and plus or minus 0.5
    // along model y (body Z): w wide and 1 tall.
    float x, y, z;  // [units of h or 1/2] multipliers of h (x, z) and of 1/2 (y)
    float s, t;     // [-] texture coordinates
};
struct box_face {
    int tex;
    float nx, ny, nz;
    face_vertex v[4];
};
// Texture indices run 1 to 6; index 0 is the Earth texture. Each label names the body face whose
// normal the entry carries.
const box_face box_faces[6] = {
    {1, 0, 0, 1, {{-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0}, {1, 1, 1, 1, 1}, {-1, 1, 1, 0, 1}}},        // +X
    {2, 0, 0, -1, {{-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}, {1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}}},   // -X
    {3, 1, 0, 0, {{1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}, {1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}}},        // +Y
    {4, -1, 0, 0, {{-1, -1, -1, 0, 0}, {-1, -1, 1, 1, 0}, {-1, 1, 1, 1, 1}, {-1, 1, -1, 0, 1}}},   // -Y
    {5, 0, 1, 0, {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}}},        // +Z
    {6, 0, -1, 0, {{-1, -1, 1, 1, 0}, {1, -1, 1, 0, 0}, {1, -1, -1, 0, 1}, {-1, -1, -1, 1, 1}}},   // -Z
};

}  // namespace

view3d_scene compute_view3d_scene(double t)
{
    view3d_scene s;
    // A non-finite angle is drawn as 0 so Earth is still shown.
    s.earth_angle_deg = compute_orb_sidereal_angle(t) * rad_to_deg;
    if (!std::isfinite(s.earth_angle_deg))
        s.earth_angle_deg = 0.0;

    // Sun at the current date; the shared Sun position is left as the models
    // put it, since a batch run may be using it while the view redraws.
    double saved_sun[3] = {g_orb_state.sun_pos[0], g_orb_state.sun_pos[1], g_orb_state.sun_pos[2]};
    // compute_sun_position writes g_orb_state.sun_pos, so the position is copied out and the saved
    // value put back at once. It uses the current date, not the sub-step date t.
    compute_sun_position(g_sim_control.sim_date_current);
    double sun[3] = {g_orb_state.sun_pos[0], g_orb_state.sun_pos[1], g_orb_state.sun_pos[2]};
    for (int i = 0; i < 3; ++i)
        g_orb_state.sun_pos[i] = saved_sun[i];
    if (finite3(sun)) {
        // The light sits at the Sun's true distance and the drawn Sun at 1/1000 of it. If the
        // position is not finite, both keep the values view3d_scene starts with.
        s.light[0] = sun[1] / earth_radius_km;
        s.light[1] = sun[2] / earth_radius_km;
        s.light[2] = sun[0] / earth_radius_km;
        s.sun[0] = sun[1] / 1000.0 / earth_radius_km;
        s.sun[1] = sun[2] / 1000.0 / earth_radius_km;
        s.sun[2] = sun[0] / 1000.0 / earth_radius_km;
    }
    // A w of 1 makes GL treat light 0 as a point source at that position.
    s.light[3] = 1.0;

    // Body axes in inertial coordinates, then the yaw-pitch-roll of the box.
    double x1, x2, x3, y1, y2, y3, z1, z2, z3;
    // The three body axes in inertial coordinates are the columns of the body-to-inertial
    // rotation, which the yaw-pitch-roll angles below are taken from.
    rotate_orb_body_to_inertial_vec(1.0, 0.0, 0.0, x1, x2, x3);
    rotate_orb_body_to_inertial_vec(0.0, 1.0, 0.0, y1, y2, y3);
    rotate_orb_body_to_inertial_vec(0.0, 0.0, 1.0, z1, z2, z3);
    const double to_deg = 180.0 / pi;
    // Yaw is the heading of body X in the inertial XY plane, pitch is from its Z component, and
    // roll is from the Z components of body Y and Z.
    s.yaw_deg = math_atan2(x2, x1) * to_deg;
    s.pitch_deg = math_arcsin(-x3) * to_deg;
    s.roll_deg = math_atan2(y3, z3) * to_deg;

    // paintGL treats -1 as shadow and 0 as sunlit; any other value leaves the Earth's material on
    // the box.
    s.eclipse = g_env_state.env_eclipse;

    // Compressed distance: 1.66 + 1.74 exp((1 - r_apo / r) / 2) Earth radii,
    // 3.4 at apogee, never below 1.66.
    const double* pos = g_orb_state.orb_pos;
    const double r_apo = (1.0 + g_orb.orb_eccentricity) * g_orb.orb_semi_major_axis;
    const double r = std::sqrt(pos[0] * pos[0] + pos[1] * pos[1] + pos[2] * pos[2]);
    // A zero height makes w infinite or NaN, and the isfinite test below then hides the box.
    const double w = static_cast<double>(g_pan_geometry.pan_body_width)
                     / static_cast<double>(g_pan_geometry.pan_body_height);
    // Without a usable position, sat and sat_visible are left as view3d_scene starts them.
    if (r > 0.0 && std::isfinite(r) && finite3(pos)) {
        // k scales pos to the compressed length but keeps its direction. At r = r_apo, exp(0) = 1
        // gives 3.4; at r = r_apo / 2, exp(-0.5) is about 0.607, giving about 2.72; as r tends to
        // 0 the length tends to 1.66.
        const double k = (1.66 + 1.74 * std::exp((1.0 - r_apo / r) / 2.0)) / r;
        s.sat[0] = k * pos[1];
        s.sat[1] = k * pos[2];
        s.sat[2] = k * pos[0];
        s.box_w = w;
        // A body of zero height or width has no drawable box.
        s.sat_visible = std::isfinite(k) && std::isfinite(w) && w > 0.0 && finite3(s.sat)
                        && std::isfinite(s.yaw_deg + s.pitch_deg + s.roll_deg);
    }
    return s;
}

// ---------------------------------------------------------------- widget

power_view3d_widget::power_view3d_widget(QWidget* parent) : QOpenGLWidget(parent)
{
    setObjectName(QStringLiteral("Pict_visu3d"));
    // A 2.1 compatibility profile is asked for because everything drawn here uses glBegin, fixed
    // lighting and GLU quadrics.
    QSurfaceFormat fmt = format();
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setVersion(2, 1);
    fmt.setDepthBufferSize(24);
    fmt.setRedBufferSize(8);
    fmt.setGreenBufferSize(8);
    fmt.setBlueBufferSize(8);
    setFormat(fmt);
    // user_scale maps whatever size the widget has to the same angular range.
    setFixedSize(444, 444);
    reset_camera();
}

power_view3d_widget::~power_view3d_widget()
{
    // Disconnecting first keeps the context's aboutToBeDestroyed from calling release_gl on a
    // widget that is being destroyed.
    QObject::disconnect(context_watch_);
    release_gl();
}

void power_view3d_widget::reset_camera()
{
    // The eye starts on +x at view3d_dist, which is what MouseMove's formula gives for azimuth 0
    // and elevation 0.
    view3d_eye[0] = 16.0f;
    view3d_eye[1] = 0.0f;
    view3d_eye[2] = 0.0f;
    view3d_dist = 16.0;
    view3d_azim = 0.0;
    view3d_elev = 0.0;
}

void power_view3d_widget::set_clock_phase(int16_t subtick, int interval_ms)
{
    // paintGL uses both to put the frame's date between two steps of the clock.
    sim_subtick_ = subtick;
    interval_ms_ = interval_ms;
}

void power_view3d_widget::gl_initialize()
{
    // isValid is false until the widget has a context, so an early call does nothing and paintGL
    // initializes later.
    if (textures_loaded_ || !isValid())
        return;  // the context, quadric and textures live as long as the window
    makeCurrent();
    initializeGL();
    doneCurrent();
}

void power_view3d_widget::initializeGL()
{
    // paintGL also calls this, so the flag keeps the textures and the quadric from being created
    // twice.
    if (textures_loaded_)
        return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);

    tex_images = load_scene_textures();
    // Seven names: 0 for Earth and 1 to 6 for the box faces, as box_faces indexes them.
    glGenTextures(7, tex_names.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int k = 0; k < 7; ++k) {
        const texture_image& img = tex_images[k];
        glBindTexture(GL_TEXTURE_2D, tex_names[k]);
        // An image with fewer bytes than width x height x 4 is not uploaded, and its texture is
        // left without an image.
        if (img.rgba.size() >= qsizetype(img.width) * img.height * 4)
            glTexImage2D(GL_TEXTURE_2D, 0, 4, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         img.rgba.constData());
        // Linear minification needs no mipmaps, so the single level uploaded is enough for the
        // texture to be used.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    quadric_ = gluNewQuadric();
    gluQuadricTexture(quadric_, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.2f, 1.0f);
    textures_loaded_ = true;

    // The textures and the quadric go with the context.
    QObject::disconnect(context_watch_);
    // The direct connection runs release_gl while the dying context still exists, so its names can
    // be deleted in it; disconnecting first avoids a second connection when initialization runs
    // again.
    context_watch_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { release_gl(); },
                             Qt::DirectConnection);
}

void power_view3d_widget::release_gl()
{
    if (!textures_loaded_)
        return;
    // Without a context, nothing is deleted in GL; the state is still cleared so the next paintGL
    // recreates it.
    if (context() != nullptr) {
        makeCurrent();
        glDeleteTextures(7, tex_names.data());
        if (quadric_ != nullptr)
            gluDeleteQuadric(quadric_);
        doneCurrent();
    }
    quadric_ = nullptr;
    tex_names = {};
    textures_loaded_ = false;
}

void power_view3d_widget::gl_draw_scene()
{
    // update only schedules paintGL; nothing is drawn in this call.
    update();
}

void power_view3d_widget::paintGL()
{
    // Recreates the textures and quadric after release_gl has run for a lost context.
    if (!textures_loaded_)
        initializeGL();
    ++frames_drawn_;

    // Frame time: the current date plus the sub-step reached by the clock.
    const double offset_s =
        static_cast<double>(sim_subtick_) * g_sim_control.sim_step * interval_ms_ / 1000.0;
    const double t = g_sim_control.sim_date_current + offset_s / seconds_per_day;
    frame_date_ = t;
    const view3d_scene s = compute_view3d_scene(t);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);

    // Light 0 at the Sun, one material for the Earth.
    const GLfloat earth_ambient[4] = {1.5f, 1.5f, 1.5f, 1.0f};
    const GLfloat earth_diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // GL divides the light by the constant attenuation when the linear and quadratic terms are
    // zero, so 0.1 makes it ten times stronger.
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0.1f);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, earth_ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, earth_diffuse);

    // Orthographic projection of an 8 x 8 Earth-radius square.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Plus or minus 4 Earth radii holds the satellite, whose compressed distance stays at or below
    // 3.4 for r up to r_apo. The depth range covers the eye at 16.
    glOrtho(-4.0, 4.0, -4.0, 4.0, 1.0, 25000.0);
    glClearColor(0.0f, 0.0f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Up is model y, which is the inertial Z and so Earth's polar axis.
    gluLookAt(view3d_eye[0], view3d_eye[1], view3d_eye[2], 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // The light is placed in world coordinates, so it stays with the scene.
    const GLfloat light_pos[4] = {static_cast<GLfloat>(s.light[0]), static_cast<GLfloat>(s.light[1]),
                                  static_cast<GLfloat>(s.light[2]), 1.0f};
    // GL transforms the position by the modelview in place at this call, so it must come after
    // gluLookAt.
    glLightfv(GL_LIGHT0, GL_POSITION, light_pos);
    glEnable(GL_TEXTURE_2D);

    // Earth, turned by the sidereal angle, with its polar axis.
    glPushMatrix();
    // Turns the quadric's z axis, where gluSphere puts its poles, onto model y, so the sidereal
    // turn below is about the polar axis.
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glPushMatrix();
    glRotated(s.earth_angle_deg, 0.0, 0.0, 1.0);
    glBindTexture(GL_TEXTURE_2D, tex_names[0]);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    gluSphere(quadric_, 1.0, 30, 30);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    // The axis line sticks out 0.5 Earth radius beyond each pole.
    glVertex3f(0.0f, 0.0f, 1.5f);
    glVertex3f(0.0f, 0.0f, -1.5f);
    glEnd();
    glPopMatrix();
    glPopMatrix();

    // Satellite material: ambient only in the Earth's shadow.
    if (s.eclipse == -1) {
        const GLfloat amb[4] = {2.0f, 2.0f, 2.0f, 1.0f};
        const GLfloat dif[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dif);
    } else if (s.eclipse == 0) {
        const GLfloat amb[4] = {2.0f, 2.0f, 2.0f, 2.0f};
        const GLfloat dif[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dif);
    }

    // Satellite box, w x w x 1 along body X, Y, Z.
    if (s.sat_visible) {
        // Example: w = 2 gives h = 1, a box 2 x 2 x 1.
        const float h = static_cast<float>(s.box_w / 2.0);
        glPushMatrix();
        glTranslated(s.sat[0], s.sat[1], s.sat[2]);
        // The rotations turn about model y, x and z, which are inertial Z, Y and X, matching the
        // angles' order.
        glRotated(s.yaw_deg, 0.0, 1.0, 0.0);
        glRotated(s.pitch_deg, 1.0, 0.0, 0.0);
        glRotated(s.roll_deg, 0.0, 0.0, 1.0);
        for (const box_face& f : box_faces) {
            glBindTexture(GL_TEXTURE_2D, tex_names[f.tex]);
            glBegin(GL_QUADS);
            glNormal3f(f.nx, f.ny, f.nz);
            for (const face_vertex& v : f.v) {
                glTexCoord2f(v.s, v.t);
                glVertex3f(v.x * h, v.y * 0.5f, v.z * h);
            }
            glEnd();
        }
        glPopMatrix();
    }

    // The Sun: an unlit yellow sphere at 1/1000 of its distance.
    glDisable(GL_LIGHTING);
    // Texture 0 has no image, so the Sun sphere is drawn untextured.
    glBindTexture(GL_TEXTURE_2D, 0);
    glPushMatrix();
    // Colour values above 1 are clamped, so this is full yellow.
    glColor3f(255.0f, 255.0f, 0.0f);
    glTranslated(s.sun[0], s.sun[1], s.sun[2]);
    gluSphere(quadric_, 0.1, 10, 10);
    glPopMatrix();
}

// ---------------------------------------------------------------- camera

QCursor power_view3d_widget::h_move_cursor()
{
    // Built once on first use and shared by all widgets.
    static const QCursor cursor = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPointF c(15.5, 15.5);
        // A wide white stroke drawn first, then a thin black one over it, keeps the cross visible
        // on light and dark backgrounds.
        for (int pass = 0; pass < 2; ++pass) {
            p.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 4.0 : 1.6, Qt::SolidLine,
                          Qt::RoundCap));
            p.drawLine(QPointF(3, c.y()), QPointF(28, c.y()));
            p.drawLine(QPointF(c.x(), 3), QPointF(c.x(), 28));
            p.setBrush(pass == 0 ? Qt::white : Qt::black);
            for (int k = 0; k < 4; ++k) {
                const QPointF d = k == 0 ? QPointF(1, 0) : k == 1 ? QPointF(-1, 0) : k == 2 ? QPointF(0, 1) : QPointF(0, -1);
                // Each arrowhead's tip is 14 px from the centre, with a base 6 px back and 8 px
                // wide.
                const QPointF tip = c + d * 14.0;
                const QPointF n(-d.y(), d.x());
                QPolygonF head;
                head << tip << tip - d * 6.0 + n * 4.0 << tip - d * 6.0 - n * 4.0;
                p.drawPolygon(head);
            }
        }
        return QCursor(pm, 15, 15);
    }();
    return cursor;
}

QPointF power_view3d_widget::user_scale(const QPointF& px) const
{
    // A zero size is taken as 1 to avoid dividing by zero.
    const double w = width() > 0 ? width() : 1;
    const double h = height() > 0 ? height() : 1;
    // x maps from -180 to 180 and y from 90 to -90, so upward is positive. On the 444 px widget,
    // pixel (222, 222) maps to (0, 0).
    return QPointF(-180.0 + px.x() * 360.0 / w, 90.0 - px.y() * 180.0 / h);
}

void power_view3d_widget::Pict_visu3d_MouseDown(Qt::MouseButton button, float x, float y)
{
    if (button != Qt::LeftButton)
        return;
    setCursor(h_move_cursor());
    // The last position is stored so that MouseMove works on deltas.
    view3d_last_x = x;
    view3d_last_y = y;
}

void power_view3d_widget::Pict_visu3d_MouseMove(Qt::MouseButtons buttons, float x, float y)
{
    if (!(buttons & Qt::LeftButton))
        return;
    const float dy = view3d_last_y - y;
    const float dx = x - view3d_last_x;
    // Fifty user units turn the camera by one radian, so a drag across the full width (360) turns
    // it by 7.2 rad.
    view3d_elev += dy / 50.0f;
    view3d_azim += dx / 50.0f;
    if (view3d_elev > pi / 2.0)
        view3d_elev = pi / 2.0;
    if (view3d_elev < -pi / 2.0)
        view3d_elev = -pi / 2.0;
    // A single step of wrapping is done each move, which keeps the azimuth near 0 to 2 pi.
    if (view3d_azim > two_pi)
        view3d_azim -= two_pi;
    if (view3d_azim < 0.0)
        view3d_azim += two_pi;
    view3d_last_x = x;
    view3d_last_y = y;
    // The eye is put on a sphere of radius view3d_dist around Earth, with elevation measured
    // toward model y.
    view3d_eye[0] = static_cast<float>(view3d_dist * std::cos(view3d_elev) * std::cos(view3d_azim));
    view3d_eye[1] = static_cast<float>(view3d_dist * std::sin(view3d_elev));
    view3d_eye[2] = static_cast<float>(view3d_dist * std::cos(view3d_elev) * std::sin(view3d_azim));
    gl_draw_scene();
}

void power_view3d_widget::Pict_visu3d_MouseUp(Qt::MouseButton, float, float)
{
    // The cursor is restored whichever button is released.
    unsetCursor();
}

void power_view3d_widget::mousePressEvent(QMouseEvent* e)
{
    const QPointF u = user_scale(e->position());
    Pict_visu3d_MouseDown(e->button(), static_cast<float>(u.x()), static_cast<float>(u.y()));
}

void power_view3d_widget::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF u = user_scale(e->position());
    Pict_visu3d_MouseMove(e->buttons(), static_cast<float>(u.x()), static_cast<float>(u.y()));
}

void power_view3d_widget::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF u = user_scale(e->position());
    Pict_visu3d_MouseUp(e->button(), static_cast<float>(u.x()), static_cast<float>(u.y()));
}
