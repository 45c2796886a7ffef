// The batch self-test behind --selftest: prints its report and returns the exit code.
#pragma once

namespace desktop {

// 0 when every capability of the model was answered (PASS), 1 otherwise (FAIL).
int selftest();

}  // namespace desktop
