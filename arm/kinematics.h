#pragma once
// joint angles and stylus tip of the six-link arm from one motion packet's encoder counts.
//
// convention: modified denavit-hartenberg. link i maps frame i+1 into frame i by
//   RotX(alpha) * TransX(a) * RotZ(theta) * TransZ(d)
// (twist and length first, then the joint rotation and offset); the third link has an
// extra RotY(beta) between TransX(a) and RotZ(theta). the tip is the origin of the last
// frame, so the stylus offset lives in D[4], D[5] and A[5].
#include "arm/arm_session.h"

// cosTwist / sinTwist from alpha; once per configuration, not per sample
void updateTwistTrig(ArmSession& s);

// angles of joints 1-3 when the packet carried encoder counts, of joints 4-6 only when it
// carried a sixth count; each count is masked with maxCount, which is also one turn less one
void updateJointAngles(ArmSession& s);

// joint sines, link matrices, chain, jointOrigins, tipTransform and tip; computed in double
// precision and stored as float
void computeTip(ArmSession& s);
