/*
 * Round-trips a descriptor through GIMP's session data as text; both functions must be given the
 * same keptAs to meet.
 */
#include "hosts/gimp/LastValues.h"

#include <libgimp/gimp.h>

#include "hosts/parameters/ActionFile.h"

namespace corvantix::hosts {

Descriptor lastValues(const ParameterCatalog& catalog, const char* keptAs) {
  Descriptor descriptor = catalog.defaults;
  const gint size = gimp_get_data_size(keptAs);
  if (size <= 0) return descriptor;
  std::string text(size_t(size), '\0');
  if (!gimp_get_data(keptAs, text.data())) return descriptor;
  std::string ignored;
  // Parsed into a copy of its own, so text that fails half-way leaves no partly read values in the
  // result.
  Descriptor kept = catalog.defaults;
  if (readActionText(text, "last values", catalog, kept, ignored)) descriptor = kept;
  return descriptor;
}

void keepLastValues(const ParameterCatalog& catalog, const Descriptor& recorded, const char* keptAs) {
  const std::string text = actionFileText(catalog, recorded);
  gimp_set_data(keptAs, text.data(), guint32(text.size()));
}

}  // namespace corvantix::hosts
