/*
 * Nudges one velocity component toward a target coordinate; chasers call it once per axis.
 */
#include "aliens/Steering.h"

void steerAxis(float& velocity, float position, double target, float accel, float topSpeed)
{
    if (target < position && velocity > -topSpeed)
        velocity -= accel;
    if (target > position && velocity < topSpeed)
        velocity += accel;
}
