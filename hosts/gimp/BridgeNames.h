// The names the bridge registers with GIMP.
#pragma once

namespace corvantix::hosts {

inline constexpr char kFilterProcedure[] = "plug-in-corvantix";
inline constexpr char kAssignmentsProcedure[] = "plug-in-corvantix-set";
// The sun as a layer of its own above the active one; assignments as kAssignmentsProcedure's.
inline constexpr char kLayerProcedure[] = "plug-in-corvantix-layer";
// Frames as layers from a start to an end keyframe.
inline constexpr char kAnimationProcedure[] = "plug-in-corvantix-animation";
// Where the plug-in library is, beside the program.
inline constexpr char kPluginFileName[] = "corvantix.so";

}  // namespace corvantix::hosts
