// What a failed call into GIMP said, for the message the procedure fails with.
#pragma once

#include <libgimp/gimp.h>

#include <string>

namespace corvantix::hosts {

// "Corvantix could not <doing>: <GIMP's own error>", or without the colon when GIMP gave none.
inline std::string gimpCallError(const std::string& doing) {
  const gchar* said = gimp_get_pdb_error();
  std::string message = "Corvantix could not " + doing;
  if (said && *said && std::string(said) != "success") message += std::string(": ") + said;
  return message;
}

}  // namespace corvantix::hosts
