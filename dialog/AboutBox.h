// The About box: the maker's wordmark, logo and the product banner, and a button to the maker's
// web site.
#pragma once

namespace corvantix::dialog {

constexpr int kAboutWebsiteButton = 5;

// Runs "ABOUTBOX" modally without owner, so a main dialog stays usable; does nothing while it
// is already open. Returns the code it closed with (kAboutWebsiteButton after opening the site),
// or ui::kDialogCannotOpen when it did not open.
int showAboutBox();

}  // namespace corvantix::dialog
