// Who made a picture: written into every JPEG and IPTC block the plug-in produces.
#pragma once

namespace corvantix {

constexpr const char* kProductName = "Corvantix";
constexpr const char* kMakerWebsite = CORVANTIX_WEBSITE;  // a build setting

}  // namespace corvantix
