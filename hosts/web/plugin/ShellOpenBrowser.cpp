// The browser has no desktop to hand a file or an address to: a web address opens in a tab of
// the browser's own, and a page the plug-in wrote (a catalog) is made whole first, its pictures
// put inside it, since the page can offer it only as one download and show it only as one tab.
#include <emscripten/emscripten.h>

#include "platform/ShellOpen.h"

namespace corvantix {

namespace {

// The bodies are JavaScript.
// clang-format off
EM_JS(int, openInPage, (const char* target), {
  const text = UTF8ToString(target);
  const lower = text.toLowerCase();
  if (lower.startsWith("https:") || lower.startsWith("http:")) {
    self.postMessage({ui : {type : "open", url : text}});
    return 1;
  }
  if (!lower.endsWith(".html") && !lower.endsWith(".htm")) return 0;
  let html;
  try {
    html = FS.readFile(text, {encoding : "utf8"});
  } catch (error) {
    return 0;
  }
  const folder = text.slice(0, text.lastIndexOf("/") + 1) + "web_images/";
  const kinds = {jpg : "image/jpeg", jpeg : "image/jpeg", png : "image/png", gif : "image/gif"};
  const inlined = new Map();
  // A reference ends at a quote, a space, ")" or ">" (spelt as codes: this text passes through
  // the C preprocessor, which would take quotes and backslashes for its own).
  const ends = String.fromCharCode(34, 39, 32, 9, 10, 13, 41, 62);
  html = html.replace(new RegExp("web_images/([^" + ends + "]+)", "g"), (reference, escaped) => {
    let name;
    try {
      name = decodeURIComponent(escaped);
    } catch (error) {
      return reference;
    }
    if (!inlined.has(name)) {
      let bytes;
      try {
        bytes = FS.readFile(folder + name);
      } catch (error) {
        return reference;
      }
      let binary = "";
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      const kind = kinds[name.split(".").pop().toLowerCase()] || "application/octet-stream";
      inlined.set(name, "data:" + kind + ";base64," + btoa(binary));
    }
    return inlined.get(name);
  });
  FS.writeFile(text, html);
  try {
    for (const name of FS.readdir(folder))
      if (name !== "." && name !== "..") FS.unlink(folder + name);
    FS.rmdir(folder);
  } catch (error) {
  }
  self.postMessage({ui : {type : "open", html}});
  return 1;
});
// clang-format on

}  // namespace

bool shellOpen(const char* target) { return target && openInPage(target) != 0; }

}  // namespace corvantix
