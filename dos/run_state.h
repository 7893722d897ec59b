// The state of a program's run over the DOS services. The DOS program is
// one run and has no threads; on the host, a run belongs to the thread that
// makes it (meldor-pack reads kits on several threads at once), so the
// state a run keeps between calls is the thread's own.
#pragma once

#ifdef MELDOR_DOS16
#define MELDOR_RUN_STATE
#else
#define MELDOR_RUN_STATE thread_local
#endif
