// The time axis compiled for a processor with fused multiply-add (this file alone gets -mfma).
#include "frame/time_axis.h"

float sample_time_with_fma(long long j, float dt) { return frame::sample_time(j, dt); }
