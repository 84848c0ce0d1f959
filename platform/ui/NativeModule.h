// The toolkit adapter is a module of its own, loaded on the first dialog request, so that loading
// the library holding the layer never loads a toolkit. Each side hands the other a table of the
// functions it offers: the adapter's are WindowSystem.h, the layer's what the adapter calls back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

// Beside the file of the library that holds the layer.
constexpr const char* kNativeModuleFile = "corvantix-ui-qt.so";
constexpr const char* kNativeModuleEntry = "corvantixUiQtAttach";
// Raised whenever a table changes; the sizes catch a change that forgot to.
constexpr uint32_t kNativeModuleVersion = 3;

struct CoreEntries {
  bool (*sendMessage)(Dialog&, Message&);
  void (*mouseInput)(Dialog&, MessageKind, Point, bool);
  void (*ctrlChanged)(bool);
  void (*enterPressed)(Dialog&);
  void (*escapePressed)(Dialog&);
  void (*closeRequested)(Dialog&);
  void (*windowDestroyed)(Dialog&);
  void (*buttonClicked)(Dialog&, int32_t);
  void (*checkClicked)(Dialog&, int32_t, bool);
  void (*editTyped)(Dialog&, int32_t, const std::string&);
  void (*comboPicked)(Dialog&, int32_t, int32_t);
  void (*drawOwnerItem)(Dialog&, int32_t, uint32_t);
  void (*pointerOverControl)(Dialog&, int32_t, MessageKind, Point);
  void (*pointerLeftControl)(Dialog&, int32_t);
  void (*childAreaCreated)(Dialog&);
  void (*fileSelectionChanged)(Dialog&, const std::string&);
  void (*processPostedMessages)();
  void (*processDueTimers)();
  void (*invalidate)(Dialog&);
  std::vector<Dialog*>& (*liveDialogs)();
  Control* (*findControl)(Dialog&, int32_t);
  int32_t (*borderWidth)(const Control&);
  Rect (*controlWindowRect)(const Dialog&, int32_t);
  Dialog* (*ownerOf)(const Dialog&);
  uintptr_t (*hostWindow)();
};

struct NativeEntries {
  bool (*open)();
  void (*createWindow)(Dialog&);
  void (*destroyWindow)(Dialog&);
  void (*showWindow)(Dialog&, bool);
  void (*setWindowEnabled)(Dialog&, bool);
  Rect (*windowRect)(const Dialog&);
  Point (*clientOrigin)(const Dialog&);
  void (*moveWindow)(Dialog&, Point);
  void (*resizeClient)(Dialog&);
  void (*raiseWindow)(Dialog&);
  void (*repaintWindow)(Dialog&);
  void (*syncControl)(Dialog&, Control&);
  void (*refreshFace)(Dialog&, const Rect&);
  int32_t (*focusedControl)(const Dialog&);
  uint32_t (*itemState)(const Dialog&, const Control&);
  void (*runLoop)(Dialog&);
  void (*quitLoop)(Dialog&);
  void (*schedulePosted)();
  void (*scheduleWake)(int64_t);
  void (*setCapture)(Dialog*);
  void (*applyCursor)(const CursorState&);
  void (*showTooltip)(std::string_view, Point);
  void (*hideTooltip)();
  ScreenMetrics (*screenMetrics)();
  TextExtent (*measureText)(std::string_view);
  native::TextRaster (*rasterizeText)(std::string_view);
  std::optional<std::string> (*runFileDialog)(const FileDialogRequest&, Dialog*);
  std::optional<Rgb> (*runColourDialog)(Rgb, std::array<Rgb, 16>&);
  void (*cancelCommonDialogs)();
};

// The module's one export: keeps core for its callbacks and returns its own table, or null when
// the layer was built with other tables.
using AttachNativeModule = const NativeEntries* (*)(const CoreEntries* core, uint32_t version, size_t coreSize,
                                                    size_t nativeSize);

}  // namespace corvantix::ui
