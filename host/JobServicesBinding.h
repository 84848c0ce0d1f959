#pragma once

namespace corvantix {

// Points the job dispatcher's host services at the current call's host.
void bindJobServices();

}  // namespace corvantix
