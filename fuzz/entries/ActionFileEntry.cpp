#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/entries/FuzzTargets.h"
#include "fuzz/entries/MemoryFile.h"
#include "hosts/parameters/ActionFile.h"
#include "hosts/parameters/DefaultsProbe.h"

namespace corvantix::hosts {

namespace {

constexpr const char* kName = "action_file";

// The catalog the command-line host builds: the real plug-in's terminology and recorded defaults.
struct CatalogSource {
  std::unique_ptr<Engine> engine;
  ParameterCatalog catalog;
};

const CatalogSource& catalogSource() {
  static const CatalogSource source = [] {
    const char* path = std::getenv("CORVANTIX_PLUGIN");
    std::string error;
    CatalogSource made{openEngine(path ? path : CORVANTIX_FUZZ_PLUGIN, error), {}};
    Descriptor defaults;
    if (!made.engine || !recordDefaults(*made.engine, defaults, error))
      fuzzFailure(kName, ("cannot record the plug-in's defaults: " + error).c_str());
    made.catalog = buildCatalog(made.engine->plugin, defaults);
    return made;
  }();
  return source;
}

bool sameValue(const DescriptorValue& a, const DescriptorValue& b) {
  return a.key == b.key && a.type == b.type && a.integer == b.integer && a.enumType == b.enumType &&
         a.enumValue == b.enumValue && (a.number == b.number || (a.number != a.number && b.number != b.number));
}

}  // namespace

// Reads the input as an action file over the defaults; what was read must survive being
// written as an action file and read back.
void fuzzActionFile(FuzzInput input) {
  const ParameterCatalog& catalog = catalogSource().catalog;
  const MemoryFile file(input, kName);
  const std::string path = file.path();

  Descriptor read = catalog.defaults;
  std::string error;
  if (readActionFile(path, catalog, read, error) != ActionReadResult::read) {
    fuzzCheck(error.rfind(path, 0) == 0, kName, "a refusal does not start with the file's path");
    // Beside the path and a few cut quotations, a refusal may list what a parameter takes.
    size_t longestListing = 0;
    for (const CatalogParameter& parameter : catalog.parameters)
      longestListing = std::max(longestListing, expectedValues(parameter).size());
    fuzzCheck(error.size() < path.size() + 400 + longestListing, kName, "a refusal quotes too much of the file");
    for (const char c : error)
      fuzzCheck(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, kName, "a refusal holds a control character");
    return;
  }

  const std::string text = actionFileText(catalog, read);
  const MemoryFile written(FuzzInput(reinterpret_cast<const uint8_t*>(text.data()), text.size()), kName);
  Descriptor reread = catalog.defaults;
  fuzzCheck(readActionFile(written.path(), catalog, reread, error) == ActionReadResult::read, kName,
            "an action file we wrote does not read back");
  fuzzCheck(reread.size() == read.size(), kName, "writing and reading back changed the number of values");
  for (std::size_t i = 0; i < read.size() && i < reread.size(); ++i)
    fuzzCheck(sameValue(read[i], reread[i]), kName, "writing and reading back changed a value");
}

}  // namespace corvantix::hosts
