/*
 * Handles vectors, rotations and colours as plain values. Rotations are built from axis and angle,
 * combined by quaternion product and applied to vectors, and EulerAngles takes the result back to
 * degrees. Sine, arcsine and arctangent go through the exact helpers. The rotation formulas count
 * on unit quaternions, so one filled in by hand needs Normalized first.
 */
#pragma once
// Small vector and rotation types. Rotations follow the usual game-engine convention: Euler angles in
// degrees, applied about z, then x, then y.
#include <cmath>

#include "Engine/ExactMath.h"

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    Vec3 Normalized() const {
        float l = Length();
        // A vector too short to have a dependable direction gives zero instead of being divided by
        // almost nothing.
        return l > 0.00001f ? *this / l : Vec3{};
    }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    static Quat AxisAngle(Vec3 axis, float degrees) {
        // A quaternion holds half the angle: 90 degrees about y gives y and w of about 0.7071
        // each.
        float h = degrees * 0.5f * 3.14159265358979f / 180.f;
        float s = 0, c = 1;
        exact::SinCos(h, s, c);
        Vec3 n = axis.Normalized();
        return {n.x * s, n.y * s, n.z * s, c};
    }
    // Rotation about z, then x, then y.
    static Quat Euler(Vec3 degrees) {
        // A product applies its right factor first, so z stands last.
        return AxisAngle({0, 1, 0}, degrees.y) * AxisAngle({1, 0, 0}, degrees.x) * AxisAngle({0, 0, 1}, degrees.z);
    }
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        // For a unit q this equals q * v * inverse(q), with two cross products in place of two
        // quaternion products.
        Vec3 t = Vec3::Cross(u, v) * 2.f;
        return v + t * q.w + Vec3::Cross(u, t);
    }
    // The conjugate: it undoes the rotation only at unit length, since nothing is divided by the
    // squared length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        // Zero length falls back to the identity, not to an all-zero quaternion.
        return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // Euler angles in degrees (0..360), the inverse of Euler().
    Vec3 EulerAngles() const;
};

inline Vec3 Quat::EulerAngles() const {
    constexpr float kRad = 180.f / 3.14159265358979f;
    auto wrap = [](float a) { return a < 0 ? a + 360.f : a; };
    float sinX = 2.f * (w * x - y * z);
    // Rounding can push the sine past 1, where arcsine has no value, so from there on x is pinned
    // to 90 degrees with the sine's sign; wrap then turns -90 into 270.
    float ex = std::fabs(sinX) >= 1.f ? std::copysign(90.f, sinX) : exact::Asin(sinX) * kRad;
    float ey = exact::Atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y)) * kRad;
    float ez = exact::Atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z)) * kRad;
    return {wrap(ex), wrap(ey), wrap(ez)};
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // 0xFF8000 gives r 1, g 128/255 (about 0.502) and b 0. Bits above the low 24 are masked off,
    // so alpha comes only from its own argument.
    static constexpr Color Hex(unsigned rgb, float a = 1) {
        return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
    }
};
