/*
 * Supplies the program's colours, most of them as a light and a dark value for the same purpose. A
 * getter hands both constants to pickShade(), which takes the one for the mode it is asked for;
 * without an argument that mode comes from isDark(), which reads the application's palette. No
 * mode is stored here, so the answer follows the palette. The fixed colours at the end ignore the
 * mode.
 */
#include "ui/kit/theme/app_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace ui {

namespace {

// The constants are 0xAARRGGBB, and fromRgba() keeps their alpha byte. They must therefore begin
// with FF to be opaque: 0x1A1917 without it would be fully transparent.
QColor pickShade(bool dark, QRgb light, QRgb darkValue)
{
    return QColor::fromRgba(dark ? darkValue : light);
}

} // namespace

bool AppColors::isDark()
{
    // The dark theme's window is its scaffold (#1A1917), the light one's a pale tint.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// The dark value must keep a lightness under 128, because the dark palette uses it as its window
// colour and isDark() tests that.
QColor AppColors::scaffold(bool dark)
{
    return pickShade(dark, 0xFFF7F4F0, 0xFF1A1917);
}
QColor AppColors::scaffoldCool(bool dark)
{
    return pickShade(dark, 0xFFF6F6F8, 0xFF1A1917);
}
QColor AppColors::surface(bool dark)
{
    return pickShade(dark, 0xFFFFFFFF, 0xFF262523);
}
QColor AppColors::surfaceMuted(bool dark)
{
    return pickShade(dark, 0xFFF5F5F5, 0xFF302E2B);
}
QColor AppColors::border(bool dark)
{
    return pickShade(dark, 0xFFE0E0E0, 0xFF3A3733);
}
QColor AppColors::textStrong(bool dark)
{
    return pickShade(dark, 0xFF2A2A2A, 0xFFF3F1EE);
}
QColor AppColors::textBody(bool dark)
{
    return pickShade(dark, 0xFF222222, 0xFFE7E4E0);
}
QColor AppColors::textMuted(bool dark)
{
    return pickShade(dark, 0xFF757575, 0xFFA9A39A);
}
QColor AppColors::textFaint(bool dark)
{
    return pickShade(dark, 0xFF999999, 0xFF837D75);
}
QColor AppColors::primaryTint(bool dark)
{
    return pickShade(dark, 0xFFFFF3E0, 0xFF2C2318);
}
QColor AppColors::primaryDark(bool dark)
{
    return pickShade(dark, 0xFFE65100, 0xFFFFA24D);
}
QColor AppColors::successTint(bool dark)
{
    return pickShade(dark, 0xFFE8F5E9, 0xFF17281A);
}
QColor AppColors::successDark(bool dark)
{
    return pickShade(dark, 0xFF1B5E20, 0xFF8FD69A);
}
QColor AppColors::warningTint(bool dark)
{
    return pickShade(dark, 0xFFFFF8E1, 0xFF2B2410);
}
QColor AppColors::warningDark(bool dark)
{
    return pickShade(dark, 0xFF8D6E00, 0xFFEBC94E);
}
QColor AppColors::dangerTint(bool dark)
{
    return pickShade(dark, 0xFFFFEBEE, 0xFF2E1718);
}
QColor AppColors::dangerDark(bool dark)
{
    return pickShade(dark, 0xFFB71C1C, 0xFFF09595);
}
QColor AppColors::infoTint(bool dark)
{
    return pickShade(dark, 0xFFE3F2FD, 0xFF16232E);
}
QColor AppColors::infoDark(bool dark)
{
    return pickShade(dark, 0xFF0D47A1, 0xFF85B7EB);
}
QColor AppColors::tablesDark(bool dark)
{
    return pickShade(dark, 0xFF00695C, 0xFF6FD3BE);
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
// Black at alpha 138 of 255, about 54 %, so what lies below stays visible.
QColor AppColors::scrim()
{
    return QColor(0, 0, 0, 138);
}
QColor AppColors::sheetRule()
{
    return QColor::fromRgba(0xFFBDBDBD);
}

} // namespace ui
