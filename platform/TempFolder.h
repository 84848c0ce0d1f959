// The plug-in's temporary folder: a folder private to the user, never a shared one,
// because its files have fixed names that another local user could otherwise plant.
#pragma once

#include <string>

namespace corvantix {

// $XDG_CACHE_HOME/corvantix/ (default ~/.cache/corvantix/) with a trailing '/', created
// with mode 0700 when missing. Empty when no such folder can be had safely: the path is
// a link or not a folder, or the folder belongs to someone else.
std::string temporaryFolder();

}  // namespace corvantix
