// The web page of the filled memory dots, each rendered afresh, opened in the user's browser.
#pragma once

namespace corvantix::dialog {

void WriteMemoryDotsPage();

}  // namespace corvantix::dialog
