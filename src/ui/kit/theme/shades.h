#pragma once

// Shades: the small coloured labels (pills) and strips (banners) that say how a record
// stands: done, waiting, in progress, overdue, neutral, open work. Each has a light and a
// dark look in the theme; widgets carry the role, never the colours.

#include <QString>

class QWidget;

namespace ui::kit {

enum class Shade { Green, Amber, Blue, Red, Grey, Orange };

// The role of a pill ("pillGreen", ...) or a banner ("bannerGreen", ...) of the shade.
QString pillRole(Shade shade);
QString bannerRole(Shade shade);
// The theme's rules of every shade's pills and banners.
QString shadeRules(bool dark);

} // namespace ui::kit
