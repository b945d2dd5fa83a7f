// The time axis compiled for a processor with fused multiply-add (this file alone gets -mfma).
#include "volume1/record.h"

float sample_time_with_fma(long long j, float dt) { return volume1::sample_time(j, dt); }
