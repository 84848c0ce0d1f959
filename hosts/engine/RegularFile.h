// Reading a whole file the user names, as a file and no more: a device, a folder or a FIFO
// would make us read forever or wait forever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvantix::hosts {

// The bytes of the regular file at `path`, when it holds at most `limit` of them; otherwise
// false and a message that names the path and the reason. `kind` names the file in it
// ("the action file").
bool readRegularFile(const std::string& path, uint64_t limit, const char* kind, std::vector<uint8_t>& bytes,
                     std::string& error);

}  // namespace corvantix::hosts
