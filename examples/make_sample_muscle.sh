#!/bin/sh
# writes the synthetic sample muscle (a point file) to standard output:
#   examples/make_sample_muscle.sh > examples/sample_muscle.raw
#
# a made-up bipennate calf-like muscle lying in front of the arm, about 16 cm long:
# two heads side by side, three layers in the medial head and two in the lateral one,
# 34 fibres of 5 to 9 points. fibres run from a deep aponeurosis up to the tendon at a
# pennation angle of about 20 degrees, with a gentle bow and a little hand tremor.
# the medial head keeps the identity frame; each lateral layer has its own frame of
# three landmarks, and its points are stored in that frame, as the digitiser does.
awk 'BEGIN {
  pi = 3.14159265358979
  printf "%f\n%f\n%f\n", 280, 110, 0        # view centre: the middle of the muscle
  print "sample_calf"
  print 2
  emit_head("medial head", 3, -28, 0)
  emit_head("lateral head", 2, 26, 1)
}

function emit_head(name, layers, zmid, framed,    l) {
  print name
  print layers
  for (l = 0; l < layers; l++) emit_layer(layers, l, zmid, framed)
}

function emit_layer(layers, l, zmid, framed,    n, f, depth, ox, oy, oz, t) {
  n = (framed ? 7 : 8) - l                  # deeper layers are narrower
  depth = 140 - 9 * l                       # height of the layer above the arm base
  if (framed) {
    # landmarks on the lateral side: origin, a point along the muscle, one above it
    ox = 215 + 4 * l; oy = depth - 25; oz = zmid + 30
    set_frame(ox + 90, oy + 12, oz - 6,  ox, oy, oz,  ox + 10, oy + 60, oz + 4)
  } else {
    set_frame(10, 0, 0,  0, 0, 0,  0, 0, 10)
  }
  print n
  printf "%f\n%f\n%f\n%f\n%f\n%f\n%f\n%f\n%f\n", A[1], A[2], A[3], O[1], O[2], O[3], C[1], C[2], C[3]
  for (f = 0; f < n; f++) emit_fibre(l, f, n, depth, zmid, framed)
}

function emit_fibre(l, f, n, depth, zmid, framed,    k, pts, x0, len, ang, side, s, x, y, z, seed) {
  side = (f % 2 == 0) ? 1 : -1               # bipennate: fibres leave both sides
  x0 = 205 + f * (120 / n) + 3 * l          # origin along the aponeurosis
  len = 42 + 14 * sin(pi * (f + 0.5) / n)   # longest fibres in the belly
  ang = (18 + 4 * l + 3 * sin(f)) * pi / 180
  pts = 5 + int(len / 14)
  print pts
  for (k = 0; k < pts; k++) {
    s = k / (pts - 1)
    seed = 37 * l + 11 * f + 3 * k
    x = x0 + s * len * cos(ang)
    y = depth - 6 + s * 9 + 2.5 * sin(pi * s) + 0.3 * sin(seed * 1.7)
    z = zmid + side * s * len * sin(ang) + 1.5 * sin(pi * s) + 0.3 * cos(seed * 2.3)
    if (framed) to_frame(x, y, z); else { P[1] = x; P[2] = y; P[3] = z }
    printf "%f\n%f\n%f\n", P[1], P[2], P[3]
  }
}

# the frame of three reference points: O the origin, A along the first axis, C fixing
# the plane of the first and third axes (u, w = d x u, d)
function set_frame(ax, ay, az, ox, oy, oz, cx, cy, cz,    lu, ld, dot) {
  A[1] = ax; A[2] = ay; A[3] = az; O[1] = ox; O[2] = oy; O[3] = oz; C[1] = cx; C[2] = cy; C[3] = cz
  U[1] = ax - ox; U[2] = ay - oy; U[3] = az - oz
  lu = sqrt(U[1] ^ 2 + U[2] ^ 2 + U[3] ^ 2); U[1] /= lu; U[2] /= lu; U[3] /= lu
  D[1] = cx - ox; D[2] = cy - oy; D[3] = cz - oz
  dot = D[1] * U[1] + D[2] * U[2] + D[3] * U[3]
  D[1] -= dot * U[1]; D[2] -= dot * U[2]; D[3] -= dot * U[3]
  ld = sqrt(D[1] ^ 2 + D[2] ^ 2 + D[3] ^ 2); D[1] /= ld; D[2] /= ld; D[3] /= ld
  W[1] = D[2] * U[3] - D[3] * U[2]; W[2] = D[3] * U[1] - D[1] * U[3]; W[3] = D[1] * U[2] - D[2] * U[1]
}

function to_frame(x, y, z,    q1, q2, q3) {
  q1 = x - O[1]; q2 = y - O[2]; q3 = z - O[3]
  P[1] = q1 * U[1] + q2 * U[2] + q3 * U[3]
  P[2] = q1 * W[1] + q2 * W[2] + q3 * W[3]
  P[3] = q1 * D[1] + q2 * D[2] + q3 * D[3]
}'
