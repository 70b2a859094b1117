// What the process needs before Qt starts: the standard descriptors open, a
// write to a dead reader failing instead of killing, and the terminate signals
// (SIGTERM, SIGINT, SIGHUP) caught from the first line of main on.
#pragma once

namespace korvalin {

// Called first thing in main; idempotent, so the application object calls it too.
void guardProcess();

// Whether a terminate signal has come since guardProcess().
bool terminateSignalled();

// The descriptor that becomes readable when a terminate signal comes; -1 if
// there is none. Reading it empty is the reader's business.
int terminateSignalDescriptor();

// Back to the default dispositions; the descriptor is closed.
void releaseTerminateSignals();

} // namespace korvalin
