// Compiled once with a header from a folder below the probed one, which must
// build, and once with a header from a folder above it, which must not.
#include PROBE_HEADER
