#pragma once
// Upper halves of the AVX registers.

// The event loop's pass and the drawing of a window run library code that may leave the upper halves
// of the AVX registers in use; the model's SSE2 code then pays a state-transition penalty on every
// instruction and runs several times slower. A loop of model steps that lets window code run between
// steps calls this at the start of each step. Does nothing where the processor has no AVX.
void clean_vector_state();
