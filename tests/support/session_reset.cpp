#include "shell/session.h"
#include "support/headless.h"

namespace testsupport {

void resetSession() { session() = Session{}; }

}  // namespace testsupport
