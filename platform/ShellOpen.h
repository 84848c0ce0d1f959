#pragma once

namespace corvantix {

// The shell's "open" verb: shows a document or web address in the user's preferred program.
// Returns false when the opener could not be started.
bool shellOpen(const char* target);

}  // namespace corvantix
