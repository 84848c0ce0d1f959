/*
 * Derives the heading baselines and the memory-dot centres from the dialog's own tables, so these
 * decorations follow the controls when a table changes.
 */
#include "FaceLayout.h"

#include "dialog/ControlTable.h"

namespace corvantix::pictures {

bool isInZoomGroup(int id) { return id == 32 || id == 33 || id == 34; }

std::vector<SectionHeading> sectionHeadings() {
  using dialog::Section;
  struct Name {
    Section section;
    const char* text;
    int x;
  };
  static constexpr Name kNames[] = {
      {Section::sun, "Sun", 12},       {Section::flares, "Flares", 12},
      {Section::spikes, "Spikes", 12}, {Section::halo, "Halo", 12},
      {Section::bow, "Bow", 572},      {Section::masterBrightness, "Master Brightness", 572},
  };
  std::vector<SectionHeading> headings;
  for (const Name& name : kNames)
    for (const dialog::SliderRow& row : dialog::kSliderRows)
      if (row.section == name.section) {
        // A label's text sits 2 pixels above its rectangle and 10 pixels of ascent lower.
        headings.push_back({name.text, name.x, row.sliderRect.top + 8});
        // Only a section's first row in table order gets the heading; a section without rows gets
        // none.
        break;
      }
  return headings;
}

std::vector<QPointF> memoryDotCentres() {
  std::vector<QPointF> centres;
  // The picture starts at x - 1, y + 1 and its middle is 4 further on: an entry at 100, 200 gives
  // 103, 205.
  for (const auto& [x, y] : dialog::kMemoryDotRing) centres.emplace_back(x - 1 + 4, y + 1 + 4);
  return centres;
}

}  // namespace corvantix::pictures
