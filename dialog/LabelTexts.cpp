/*
 * Looks up label and prompt texts by index in a constant table. The indices have gaps, so the
 * search compares the stored index and never uses it as a position.
 */
#include "dialog/LabelTexts.h"

#include <utility>

namespace corvantix::dialog {
namespace {

// clang-format off
constexpr std::pair<int32_t, std::string_view> kLabelTexts[] = {
    {3, "Vortices"},      {4, "Monopoles"},   {5, "Radius"},      {6, "Smear"},        {7, "Radius"},
    {8, "Width"},         {9, "Brightness"},  {10, "Count"},      {11, "Radius"},      {12, "Cold/hot"},
    {13, "Swirl size"},   {14, "Swirl count"},{15, "Smear"},      {16, "Detail"},      {17, "Gamma"},
    {18, "Radius"},       {19, "Width"},      {21, "Detail"},     {22, "Brightness"},  {23, "Diffraction"},
    {24, "Detail"},       {25, "Width"},      {26, "Count"},      {27, "Radius"},      {28, "Brightness"},
    {34, "Brightness"},   {35, "Choose the sun color."},   {36, "Choose the flare color."},
    {37, "Choose the halo color."},   {38, "Choose the spike color."},
    {39, "Glue"},         {40, "Style"},      {41, "Flip"},
};
// clang-format on

}  // namespace

// The views point at string literals, so callers may keep them for as long as they like.
std::string_view LabelText(int32_t labelIndex) {
  for (const auto& [index, text] : kLabelTexts)
    if (index == labelIndex) return text;
  // Reached for 20 and for 29 to 33, for example; the visible placeholder takes the place of an
  // error.
  return kUndefinedLabelText;
}

}  // namespace corvantix::dialog
