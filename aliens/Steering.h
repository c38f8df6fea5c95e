#pragma once

// One axis of an alien's steering toward a point: a step of accel toward it,
// taken only while the velocity is inside the limit. The limit is soft — the
// last step may pass it — and a velocity beyond it toward the point is kept;
// level with the point, nothing changes.
void steerAxis(float& velocity, float position, double target, float accel, float topSpeed);
