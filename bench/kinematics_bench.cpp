// one sample's kinematics: joint angles from six counts, then the chain to the tip.
// runs once per idle tick, so it must stay far below a frame's time.
#include <benchmark/benchmark.h>

#include "arm/kinematics.h"

static void BM_SampleToTip(benchmark::State& state) {
  ArmSession s;
  for (int i = 0; i < 6; ++i) {
    s.link.maxCount[i] = 16383;
    s.radPerCount[i] = float(6.2831853071796 / 16384);
    s.degPerCount[i] = float(360.0 / 16384);
    s.A[i] = 100.0f + i;
    s.D[i] = 50.0f - i;
    s.alpha[i] = 0.3f * float(i);
  }
  s.beta = 0.01f;
  updateTwistTrig(s);
  for (bool& u : s.link.encoderUpdated) u = true;
  int count = 0;
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) s.link.encoder[i] = (count + 1000 * i) & 16383;
    ++count;
    updateJointAngles(s);
    computeTip(s);
    benchmark::DoNotOptimize(s.tip);
  }
}
BENCHMARK(BM_SampleToTip);

BENCHMARK_MAIN();
