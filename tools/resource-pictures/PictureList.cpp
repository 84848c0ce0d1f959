/*
 * Ties each picture's kind and id to the function that draws it, in one constant table handed out
 * as a span. Looking at the table draws nothing; a picture is made when the caller invokes an
 * entry's draw.
 */
#include "Pictures.h"

namespace corvantix::pictures {
namespace {

// PictureMaker holds a plain function pointer without arguments, so the id is fixed as a template
// argument: dot<202> calls drawMemoryDot(202).
template <int Id>
QImage dot() {
  return drawMemoryDot(Id);
}
template <int Id>
QImage icon() {
  return drawIcon(Id);
}

// Kind and id together name the output file, so each pair must be unique; 241 serves both a bitmap
// and an icon without a clash.
constexpr PictureMaker kMakers[] = {
    {Kind::bitmap, 101, drawOliveTrack},
    {Kind::bitmap, 102, drawBlueTrack},
    {Kind::bitmap, 120, drawThumb},
    {Kind::bitmap, 127, drawWordmark},
    {Kind::bitmap, 131, drawBanner},
    {Kind::bitmap, 136, drawMakerLogo},
    {Kind::bitmap, 145, drawInfoCard},
    {Kind::bitmap, 148, drawRefusalIcon},
    {Kind::bitmap, 156, drawPadBackground},
    {Kind::bitmap, 202, dot<202>},
    {Kind::bitmap, 203, dot<203>},
    {Kind::bitmap, 208, dot<208>},
    {Kind::bitmap, 210, dot<210>},
    {Kind::bitmap, 211, dot<211>},
    {Kind::bitmap, 212, dot<212>},
    {Kind::bitmap, 213, dot<213>},
    {Kind::bitmap, 214, dot<214>},
    {Kind::bitmap, 215, dot<215>},
    {Kind::bitmap, 216, dot<216>},
    {Kind::bitmap, 217, drawDotPreviewFrame},
    {Kind::bitmap, 239, drawFace},
    {Kind::bitmap, 241, drawLogo},
    {Kind::icon, 5, icon<5>},
    {Kind::icon, 122, icon<122>},
    {Kind::icon, 151, icon<151>},
    {Kind::icon, 152, icon<152>},
    {Kind::icon, 153, icon<153>},
    {Kind::icon, 169, icon<169>},
    {Kind::icon, 186, icon<186>},
    {Kind::icon, 225, icon<225>},
    {Kind::icon, 231, icon<231>},
    {Kind::icon, 232, icon<232>},
    {Kind::icon, 235, icon<235>},
    {Kind::icon, 236, icon<236>},
    {Kind::icon, 237, icon<237>},
    {Kind::icon, 240, icon<240>},
    {Kind::icon, 241, icon<241>},
    {Kind::icon, 242, icon<242>},
    {Kind::cursor, 107, drawClosedHandCursor},
    {Kind::cursor, 109, drawPointingHandCursor},
};

}  // namespace

// The span points into static storage and stays valid for the whole run.
std::span<const PictureMaker> pictureMakers() { return kMakers; }

}  // namespace corvantix::pictures
