/*
 * Supplies the palette by choosing between a light and a dark value on one flag kept in the
 * current service registry. The flag is read at each call, so a colour already fetched stays as it
 * was when the mode changes and has to be fetched again. The fixed colours at the end never
 * consult it.
 */
#include "ui/kit/app_colors.h"

#include "base/service_registry.h"

namespace ui {

namespace {

struct ColorsPart
{
    bool dark = false;
};

// Gives a reference so that setDark() writes to the registry's own flag; it is looked up anew each
// time, following whichever registry is current.
bool &darkFlag()
{
    return base::ServiceRegistry::current().part<ColorsPart>().dark;
}

QColor pick(QRgb light, QRgb dark)
{
    // The values are 0xAARRGGBB and fromRgba keeps the alpha byte: 0xFFF7F4F0 is opaque with red
    // 247, green 244, blue 240.
    return QColor::fromRgba(darkFlag() ? dark : light);
}

} // namespace

bool AppColors::isDark()
{
    return darkFlag();
}

void AppColors::setDark(bool dark)
{
    darkFlag() = dark;
}

QColor AppColors::scaffold()
{
    return pick(0xFFF7F4F0, 0xFF1A1917);
}
QColor AppColors::scaffoldCool()
{
    // Differs from scaffold() in light mode only; the dark values are equal.
    return pick(0xFFF6F6F8, 0xFF1A1917);
}
QColor AppColors::surface()
{
    return pick(0xFFFFFFFF, 0xFF262523);
}
QColor AppColors::surfaceMuted()
{
    return pick(0xFFF5F5F5, 0xFF302E2B);
}
QColor AppColors::border()
{
    return pick(0xFFE0E0E0, 0xFF3A3733);
}
QColor AppColors::textStrong()
{
    return pick(0xFF2A2A2A, 0xFFF3F1EE);
}
QColor AppColors::textBody()
{
    return pick(0xFF222222, 0xFFE7E4E0);
}
QColor AppColors::textMuted()
{
    return pick(0xFF757575, 0xFFA9A39A);
}
QColor AppColors::textFaint()
{
    return pick(0xFF999999, 0xFF837D75);
}
QColor AppColors::primaryTint()
{
    return pick(0xFFFFF3E0, 0xFF2C2318);
}
QColor AppColors::primaryDark()
{
    // The "Dark" colours are deep in light mode but turn pale in dark mode, where the matching
    // tints turn deep, so each pair keeps its contrast.
    return pick(0xFFE65100, 0xFFFFA24D);
}
QColor AppColors::successTint()
{
    return pick(0xFFE8F5E9, 0xFF17281A);
}
QColor AppColors::successDark()
{
    return pick(0xFF1B5E20, 0xFF8FD69A);
}
QColor AppColors::warningTint()
{
    return pick(0xFFFFF8E1, 0xFF2B2410);
}
QColor AppColors::warningDark()
{
    return pick(0xFF8D6E00, 0xFFEBC94E);
}
QColor AppColors::dangerTint()
{
    return pick(0xFFFFEBEE, 0xFF2E1718);
}
QColor AppColors::dangerDark()
{
    return pick(0xFFB71C1C, 0xFFF09595);
}
QColor AppColors::infoTint()
{
    return pick(0xFFE3F2FD, 0xFF16232E);
}
QColor AppColors::infoDark()
{
    return pick(0xFF0D47A1, 0xFF85B7EB);
}
QColor AppColors::tablesDark()
{
    return pick(0xFF00695C, 0xFF6FD3BE);
}

QColor AppColors::brandOrange()
{
    return QColor::fromRgba(0xFFF57C00);
}
QColor AppColors::errorRed()
{
    return QColor::fromRgba(0xFFC62828);
}
QColor AppColors::successGreen()
{
    return QColor::fromRgba(0xFF2E7D32);
}

QColor AppColors::onFill()
{
    return QColor(Qt::white);
}
QColor AppColors::scrim()
{
    // An alpha of 138 out of 255 is about 54% black, so what lies beneath still shows.
    return QColor(0, 0, 0, 138);
}
QColor AppColors::sheetRule()
{
    return QColor::fromRgba(0xFFBDBDBD);
}

} // namespace ui
