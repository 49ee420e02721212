#pragma once

// Clears the upper halves of the processor's 256-bit vector registers where it has them. Qt's
// seeded hash of texts runs on such registers and leaves them in use; on processors with AVX-512
// the C library's string functions never clear them either, and as long as they are in use every
// SSE instruction waits on them. The embedded engine is compiled for SSE alone, and a statement
// over many rows takes a third longer in that state; numbers read from the server's text and the
// texts a grid shows pay a sixth. Called before each row the engine steps to or a data set reads,
// and before each cell a grid shows; costs a few cycles, and nothing on processors without AVX.
void clearVectorUpperState();
