#pragma once
// A 4x4 float matrix, column-major as GL wants it. The world is left-handed (x right, y up, z forward),
// so a camera looking along +z sees +x on its right.
#include <cmath>

#include "Engine/Math.h"

namespace render {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 Identity() { return {}; }

    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += a.At(row, k) * b.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }

    Vec3 TransformPoint(Vec3 p) const {
        return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
                At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
                At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
    }

    // Translation * rotation * scale, the usual placement of an object.
    static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
        q = q.Normalized();
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Mat4 r;
        r.At(0, 0) = (1 - 2 * (yy + zz)) * s.x;
        r.At(1, 0) = 2 * (xy + wz) * s.x;
        r.At(2, 0) = 2 * (xz - wy) * s.x;
        r.At(0, 1) = 2 * (xy - wz) * s.y;
        r.At(1, 1) = (1 - 2 * (xx + zz)) * s.y;
        r.At(2, 1) = 2 * (yz + wx) * s.y;
        r.At(0, 2) = 2 * (xz + wy) * s.z;
        r.At(1, 2) = 2 * (yz - wx) * s.z;
        r.At(2, 2) = (1 - 2 * (xx + yy)) * s.z;
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }

    // View matrix of a left-handed camera; the result maps into GL's right-handed eye space
    // (camera looking down -z), so the standard GL projection below can follow it.
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up) {
        Vec3 f = (target - eye).Normalized();
        Vec3 r = Vec3::Cross(up, f).Normalized();
        if (r.Length() == 0) r = Vec3::Cross(Vec3{0, 0, 1}, f).Normalized();  // looking straight up or down
        Vec3 u = Vec3::Cross(f, r);
        Mat4 v;
        v.At(0, 0) = r.x, v.At(0, 1) = r.y, v.At(0, 2) = r.z, v.At(0, 3) = -Vec3::Dot(r, eye);
        v.At(1, 0) = u.x, v.At(1, 1) = u.y, v.At(1, 2) = u.z, v.At(1, 3) = -Vec3::Dot(u, eye);
        v.At(2, 0) = -f.x, v.At(2, 1) = -f.y, v.At(2, 2) = -f.z, v.At(2, 3) = Vec3::Dot(f, eye);
        return v;
    }

    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        float t = 1.f / std::tan(fovYDegrees * 3.14159265358979f / 360.f);
        Mat4 p;
        p.At(0, 0) = t / aspect;
        p.At(1, 1) = t;
        p.At(2, 2) = (farZ + nearZ) / (nearZ - farZ);
        p.At(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
        p.At(3, 2) = -1;
        p.At(3, 3) = 0;
        return p;
    }
};

}  // namespace render
