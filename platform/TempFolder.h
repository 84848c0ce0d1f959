// The plug-in's temporary folder: a folder private to the user, never a shared one,
// because its files have fixed names that another local user could otherwise plant.
#pragma once

#include <string>

namespace corvantix {

// $XDG_CACHE_HOME/corvantix/ (default ~/.cache/corvantix/) with a trailing '/', created
// with mode 0700 when missing. Empty when no such folder can be had safely: the path is
// a link or not a folder, the folder belongs to someone else or others can write to it;
// `problem`, when given, then says which.
std::string temporaryFolder(std::string* problem = nullptr);

}  // namespace corvantix
