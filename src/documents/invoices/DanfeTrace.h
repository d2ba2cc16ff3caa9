#pragma once
// The current step of the DANFE printout: each step of the NF-e reader (and of the renderer
// built on it) records its label before it runs, so that a failure can be traced to the step
// that raised it. The step is kept per thread: two printouts on their own threads never see
// each other's labels. It starts empty on every thread.
#include "platform/Types.h"

// Makes label the calling thread's current step.
void RegistraPassoDanfe(StringView label);
// The calling thread's current step.
const String& PassoAtualDanfe();
// Empties the calling thread's current step (the library's unload).
void LimpaPassoDanfe() noexcept;
