// The web page of the filled memory dots, each rendered afresh, opened in the user's browser.
#pragma once

namespace corvantix::dialog {

struct DialogSession;

void WriteMemoryDotsPage(DialogSession& session);

}  // namespace corvantix::dialog
