/*
 * Turns the colours of AppColors into the application's look for one mode, light or dark: a
 * QPalette and one long style sheet. apply() sets the Fusion style, then the palette, then the
 * sheet. The sheet is text put together block by block: widget and screen rules first, then the
 * kit's, then the focus ring. Widgets are picked by type and by dynamic properties such as uiRole,
 * variant or selected, so a screen changes a widget's look by setting a property. Rules of equal
 * weight are settled by order, the later one winning, so moving a block can change the look.
 */
#include "ui/kit/theme/app_theme.h"

#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/shades.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace ui {

namespace {

// Style sheets take colours as text, so a QColor is written as #rrggbb: brandOrange(), 0xFFF57C00,
// becomes "#f57c00". HexRgb drops the alpha channel, so a translucent colour passed here would
// come out opaque; the scrim, black at alpha 138, would turn into plain "#000000". Translucent
// fills are therefore written as rgba() strings in the rules.
QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// The looks of the widget kit (ui/kit) and of the screens' named parts. Roles are set with
// kit::setRole or the kit's widgets; nothing else in the program sets colours.
QString kitRules(bool dark)
{
    // The brand orange is the same in both modes, so it is taken without `dark`. Some rules below
    // write it out instead, as #F57C00 or as rgba(245, 124, 0, ...), which is the same colour: F5
    // is 245, 7C is 124 and 00 is 0. A new brand colour has to be carried into those rules as
    // well.
    const QString orange = hex(AppColors::brandOrange());
    // The fourth number is the alpha on a scale of 0 to 255, so 20 is about 8 % orange. Being
    // translucent, it lets the surface behind show through, and one string serves both modes.
    const QString tint = QStringLiteral("rgba(245, 124, 0, 20)");
    // A block with markers numbers them from %1 and fills them with arg(). A call with several
    // strings replaces the lowest-numbered markers in one pass, and a second call continues with
    // what is left: in the first block seven colours fill %1 to %7, then surface, border and
    // surfaceMuted fill %8, %9 and %10. Adding or removing a colour in the middle shifts the ones
    // after it, so the numbers in the text have to move along.
    QString s;
    // Text tones (kit::Tone).
    s += QStringLiteral(
            "QLabel[uiRole=\"body\"] { color: %1; font-size: 13px; }\n"
            "QLabel[uiRole=\"strong\"] { color: %2; font-weight: bold; }\n"
            "QLabel[uiRole=\"muted\"] { color: %3; }\n"
            "QLabel[uiRole=\"caption\"] { color: %3; font-size: 12px; }\n"
            "QLabel[uiRole=\"display\"] { color: %2; font-size: 22px; font-weight: bold; }\n"
            "QLabel[uiRole=\"accent\"] { color: %4; }\n"
            "QLabel[uiRole=\"error\"] { color: %5; font-size: 12px; }\n"
            "QLabel[uiRole=\"success\"] { color: %6; }\n"
            "QLabel[uiRole=\"displaySuccess\"] { color: %6; font-size: 22px; font-weight: bold; }\n"
            "QLabel[uiRole=\"displayError\"] { color: %5; font-size: 22px; font-weight: bold; }\n"
            "QLabel[uiRole=\"onBrand\"] { color: white; }\n"
            "QLabel[uiRole=\"onBrandDisplay\"] { color: white; font-size: 26px; font-weight: bold; }\n"
            "QLabel[uiRole=\"onBrandTitle\"] { color: white; font-size: 18px; font-weight: bold; }\n"
            "QLabel[uiRole=\"onBrandSubtitle\"] { color: rgba(255, 255, 255, 215);"
            " font-size: 13px; }\n"
            "QLabel[uiRole=\"sectionHeader\"] { color: %3; font-weight: 600; font-size: 12pt;"
            " padding: 8px 12px 2px; }\n"
            "QLabel[uiRole=\"stateIcon\"] { color: %7; }\n"
            "QLabel[uiRole=\"errorIcon\"] { color: %5; }\n"
            "QLabel[uiRole=\"errorText\"] { color: %5; font-size: 14px; }\n"
            "QLabel[uiRole=\"messageText\"] { color: white; font-size: 14px; }\n"
            "QLabel[uiRole=\"dialogMessage\"] { color: %3; font-size: 14px; }\n"
            "QLabel[uiRole=\"ink\"] { color: %2; }\n"
            "QLabel[uiRole=\"faint\"] { color: %7; }\n"
            "QProgressBar[uiRole=\"stepProgress\"] { background: %10; border: none;"
            " border-radius: 3px; }\n"
            "QProgressBar[uiRole=\"stepProgress\"]::chunk { background: %4; border-radius: 3px; }\n"
            "QLabel[uiRole=\"barTitle\"] { color: %2; font-size: 16px; font-weight: bold; }\n"
            "QPlainTextEdit[uiRole=\"bootLog\"] { background: %8; color: %1; border: 1px solid %9;"
            " border-radius: 10px; padding: 8px; font-size: 11px; }\n")
                 .arg(hex(AppColors::textBody(dark)), hex(AppColors::textStrong(dark)),
                         hex(AppColors::textMuted(dark)), orange, hex(AppColors::errorRed()),
                         hex(AppColors::successGreen()), hex(AppColors::textFaint(dark)))
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::border(dark)),
                         hex(AppColors::surfaceMuted(dark)));
    // Pages and surfaces.
    s += QStringLiteral(
            "QWidget[uiRole=\"introPage\"] { background: #E36B28; }\n"
            "QWidget[uiRole=\"plainPage\"] { background: %2; }\n"
            "QWidget[uiRole=\"tintPage\"] { background: %8; }\n"
            "QWidget[uiRole=\"brandBar\"] { background: %1; }\n"
            "QFrame[uiRole=\"outlinedCard\"] { background: %2; border: 1px solid %3;"
            " border-radius: 14px; }\n"
            "QFrame[uiRole=\"tintCard\"], QLabel[uiRole=\"tintCard\"] { background: %4;"
            " border: none; border-radius: 12px; padding: 12px; }\n"
            "QFrame[uiRole=\"errorBox\"] { background: %5; border: 1px solid %6;"
            " border-radius: 10px; }\n"
            "QFrame[uiRole=\"helpBox\"] { background: %7; border-radius: 10px; }\n")
                 .arg(orange, hex(AppColors::surface(dark)), hex(AppColors::border(dark)), tint,
                         hex(AppColors::dangerTint(dark)), hex(AppColors::errorRed()),
                         hex(AppColors::surfaceMuted(dark)), hex(AppColors::primaryTint(dark)));
    // The kit's buttons beyond primary, text and outlined.
    s += QStringLiteral(
            "QPushButton[variant=\"danger\"] { background: %1; color: white; border: none; }\n"
            "QPushButton[variant=\"success\"] { background: %4; color: white; border: none; }\n"
            "QPushButton[variant=\"onBrand\"] { background: transparent; color: white;"
            " border: 1px solid rgba(255, 255, 255, 150); padding: 8px 14px; }\n"
            "QPushButton[variant=\"onBrand\"]:hover { background: rgba(255, 255, 255, 40); }\n"
            "QPushButton[variant=\"onBrand\"]:focus { border: 2px solid white; }\n"
            "QPushButton[variant=\"primary\"]:disabled { background: %2; color: white; }\n"
            "QPushButton[variant=\"muted\"] { background: transparent; color: %3; border: none;"
            " padding: 8px 12px; }\n"
            "QPushButton[variant=\"onBrandQuiet\"] { background: transparent;"
            " color: rgba(255, 255, 255, 178); border: none; padding: 6px 10px; }\n"
            "QPushButton[variant=\"onBrandQuiet\"]:focus { color: white; }\n"
            "QToolButton[variant=\"onBrand\"] { background: transparent; color: white;"
            " border: none; border-radius: 18px; }\n"
            "QToolButton[variant=\"onBrand\"]:hover, QToolButton[variant=\"onBrand\"]:focus {"
            " background: rgba(255, 255, 255, 40); }\n")
                 .arg(hex(AppColors::errorRed()), hex(AppColors::textFaint(dark)),
                         hex(AppColors::textMuted(dark)), hex(AppColors::successGreen()));
    // A field whose value differs from what the record held when the form opened.
    s += QStringLiteral("QLineEdit[changed=\"true\"], QComboBox[changed=\"true\"] { background: %1;"
                        " border: 2px solid #F57C00; }\n"
                        "QPushButton[changed=\"true\"] { border: 2px solid #F57C00; }\n")
                 .arg(hex(AppColors::warningTint(dark)));
    // A field the chat message filled (green) and one it only guessed (orange, with its help
    // line in bold orange), until the user types in it.
    s += QStringLiteral("QLineEdit[filled=\"true\"], QComboBox[filled=\"true\"] { background: rgba(46, 125, 50, 18);"
                        " border: 1px solid %1; }\n"
                        "QLineEdit[guessed=\"true\"], QComboBox[guessed=\"true\"] { background: %2;"
                        " border: 2px solid %3; }\n"
                        "QLabel[uiRole=\"error\"][guessed=\"true\"] { color: %4; font-weight: bold; }\n"
                        "QLabel[uiRole=\"assistNoImage\"] { background: %5; border-radius: 8px; }\n")
                 .arg(hex(AppColors::successGreen()), hex(AppColors::warningTint(dark)), orange,
                         hex(AppColors::warningDark(dark)), hex(AppColors::primaryTint(dark)));
    // The document look picker's cards: the chosen one bold, bordered in its own colour (the
    // document's, drawn by the picker as a ring over the card), the others quiet.
    s += QStringLiteral("QToolButton[uiRole=\"lookCard\"], QPushButton[uiRole=\"lookCard\"] { background: transparent;"
                        " border: 1px solid %1; border-radius: 10px; color: %2; font-weight: 500; }\n"
                        "QToolButton[uiRole=\"lookCard\"][selected=\"true\"],"
                        " QPushButton[uiRole=\"lookCard\"][selected=\"true\"] { border: 2px solid transparent;"
                        " color: %3; font-weight: bold; }\n")
                 .arg(dark ? hex(AppColors::border(dark)) : QStringLiteral("#E0D6CC"),
                         dark ? hex(AppColors::textMuted(dark)) : QStringLiteral("#8A7F76"),
                         hex(AppColors::textStrong(dark)));
    // The shop configuration page: each section framed, thicker and in its own colour while
    // open, its icon on a tint of that colour; sub-headings' icons in it; the closed web
    // orders' warning in bold red.
    {
        // Each id is matched against the widget's "section" property, so the two spellings must
        // agree exactly. The list is not static because all but the first colour depend on `dark`.
        // A section whose id is not in the list still gets the plain frame from the rule below,
        // but no open border and no icon colour from the loop.
        const std::pair<const char *, QColor> sections[] = {{"shop", AppColors::brandOrange()},
                {"money", AppColors::successDark(dark)}, {"sales", AppColors::infoDark(dark)},
                {"online", AppColors::tablesDark(dark)}, {"modes", AppColors::warningDark(dark)}};
        // The frame shared by all sections. The loop's rule for an open section names two more
        // attributes, section and open, so it outweighs this one and replaces the plain 1px border
        // with a 2px coloured one; the fill and the radius stay from here.
        s += QStringLiteral("QFrame[uiRole=\"configSection\"] { background: %1; border: 1px solid %2;"
                            " border-radius: 14px; }\n"
                            "QLabel[uiRole=\"dangerLine\"] { color: %3; font-weight: bold; font-size: 12px; }\n")
                     .arg(hex(AppColors::surface(dark)), hex(AppColors::border(dark)), hex(AppColors::errorRed()));
        for (const auto &[id, colour] : sections) {
            // %1 is the section's id, %2 its colour and %3 the same colour at alpha 36, about 14
            // %. The tint needs the channels as numbers, so it is built first from red, green and
            // blue. For "money" in light mode the colour is 0xFF1B5E20, which gives "#1b5e20" for
            // the border and the icon and "rgba(27, 94, 32, 36)" behind the icon.
            s += QStringLiteral("QFrame[uiRole=\"configSection\"][section=\"%1\"][open=\"true\"] { border: 2px solid %2; }\n"
                                "QLabel[uiRole=\"configSectionIcon\"][section=\"%1\"] { color: %2; background: %3;"
                                " border-radius: 10px; }\n"
                                "QLabel[uiRole=\"configSubIcon\"][section=\"%1\"] { color: %2; }\n")
                         .arg(QLatin1String(id), hex(colour),
                                 QStringLiteral("rgba(%1, %2, %3, 36)").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
        }
    }
    // The storefront's promotions: a coupon's ticket orange while the code is on, grey when
    // off; the flash sale's box violet while there is a sale.
    s += QStringLiteral("QLabel[uiRole=\"couponTicket\"] { color: %1; }\n"
                        "QLabel[uiRole=\"couponTicket\"][active=\"true\"] { color: %2; }\n"
                        "QFrame[uiRole=\"outlinedCard\"][flashOn=\"true\"] { border: 2px solid %3; }\n")
                 .arg(hex(AppColors::textFaint(dark)), orange, dark ? QStringLiteral("#CE93D8") : QStringLiteral("#7B1FA2"));
    // Staff cards: each role's icon on a tint of its colour and its chip in it (owner orange,
    // manager blue, sales staff green).
    {
        // The role names are compared exactly, capital letter included, with the widget's
        // "staffRole" property. A card with another role matches neither of the loop's rules, so
        // its icon and chip go without these colours and shapes.
        const std::pair<const char *, QColor> roles[] = {{"Admin", AppColors::brandOrange()},
                {"Manager", AppColors::infoDark(dark)}, {"Cashier", AppColors::successDark(dark)}};
        // The strings and the numbers go in by separate arg() calls: the first fills %1 and %2 in
        // one pass, then each channel takes the lowest marker left, so red, green and blue must
        // stay in this order to land in %3, %4 and %5. For "Manager" in light mode the colour
        // 0xFF0D47A1 gives a chip of "#0d47a1" and an icon fill of "rgba(13, 71, 161, 36)".
        for (const auto &[role, colour] : roles)
            s += QStringLiteral("QLabel[uiRole=\"staffRoleIcon\"][staffRole=\"%1\"] { color: %2;"
                                " background: rgba(%3, %4, %5, 36); border-radius: 22px; }\n"
                                "QLabel[uiRole=\"staffRoleChip\"][staffRole=\"%1\"] { color: white; background: %2;"
                                " border-radius: 10px; padding: 3px 10px; font-size: 12px; font-weight: bold; }\n")
                         .arg(QLatin1String(role), hex(colour))
                         .arg(colour.red())
                         .arg(colour.green())
                         .arg(colour.blue());
    }
    // A style sheet reads "::" as the start of a sub-control, so the namespace separator of a
    // class name is written as "--" and this selects ui::MenuRow. Alpha 31 makes the orange about
    // 12 % strong. The text has no markers, so there is no arg() call.
    s += QStringLiteral("ui--MenuRow[current=\"true\"] { background: rgba(245, 124, 0, 31);"
                        " border: none; border-radius: 8px; }\n");
    // The selected rules carry one attribute more than the plain ones and so win wherever they
    // stand. The tile's border grows from 1px to 2px and turns orange over a faint orange fill,
    // and its icon box goes from grey to orange. In light mode the border is written out as
    // #E0E0E0, the value AppColors::border() has there; a new light value in that getter has to be
    // repeated here.
    s += QStringLiteral(
            "QPushButton[uiRole=\"featureTile\"] { background: transparent; border: 1px solid %1;"
            " border-radius: 12px; text-align: left; }\n"
            "QPushButton[uiRole=\"featureTile\"][selected=\"true\"] {"
            " background: rgba(245, 124, 0, 20); border: 2px solid #F57C00; }\n"
            "QLabel[uiRole=\"featureIcon\"] { background: #9E9E9E; border-radius: 13px; }\n"
            "QLabel[uiRole=\"featureIcon\"][selected=\"true\"] { background: #F57C00; }\n")
                 .arg(dark ? hex(AppColors::border(dark)) : QStringLiteral("#E0E0E0"));
    // A row naming where a stream of printing goes; amber while it needs the user's attention.
    s += QStringLiteral(
            "QPushButton[uiRole=\"routeRow\"] { background: transparent; border: 1px solid %1;"
            " border-radius: 12px; text-align: left; padding: 0; }\n"
            "QPushButton[uiRole=\"routeRow\"][warn=\"true\"] { border: 1px solid %2; }\n"
            "QLabel[uiRole=\"routeLine\"] { color: %3; font-size: 12px; }\n"
            "QLabel[uiRole=\"routeLine\"][warn=\"true\"] { color: %2; }\n"
            "QLabel[uiRole=\"routeIcon\"] { background: rgba(245, 124, 0, 24); color: #F57C00;"
            " border-radius: 10px; }\n")
                 .arg(dark ? hex(AppColors::border(dark)) : QStringLiteral("#E0E0E0"),
                         hex(AppColors::warningDark(dark)), hex(AppColors::textMuted(dark)));
    // The large symbols and the accent title use fixed colours, the brand orange and the success
    // green (#2E7D32), so they look alike in both modes; only the border passed as %1 follows the
    // mode. The padding of 0 on logoPick lifts the base button's 13px by 20px, and a radius of
    // 48px makes a circle of a button 96px square. typeTile sets no background, so it keeps the
    // base button's until a tone rule of the next block fills it.
    s += QStringLiteral(
            "QLabel[uiRole=\"heroAccent\"] { font-size: 72px; color: #F57C00; }\n"
            "QLabel[uiRole=\"heroSuccess\"] { font-size: 72px; color: #2E7D32; }\n"
            "QLabel[uiRole=\"accentTitle\"] { font-size: 18px; font-weight: bold; color: #F57C00; }\n"
            "QPushButton[variant=\"logoPick\"] { border-radius: 48px; border: 1px solid %1;"
            " padding: 0; }\n"
            "QPushButton[uiRole=\"typeTile\"] { border: 1px solid %1; border-radius: 10px; }\n"
            "QPushButton[uiRole=\"typeTile\"][selected=\"true\"] { border: 2px solid #F57C00; font-weight: bold; }\n")
                 .arg(dark ? hex(AppColors::border(dark)) : QStringLiteral("#E0E0E0"));
    // Filter chips filled with their filter's colour when chosen (the console's "all" and "new"),
    // and the console's pinned strip and "new" badge.
    s += QStringLiteral(
            "QPushButton[uiRole=\"typeTile\"][tone=\"brand\"][selected=\"true\"] { background: %1; color: white; }\n"
            "QPushButton[uiRole=\"typeTile\"][tone=\"info\"][selected=\"true\"] { background: %2; color: white;"
            " border-color: %2; }\n"
            // A strip pinned over a scrolling list hides what scrolls under it.
            "QWidget[uiRole=\"pinnedStrip\"] { background: %3; }\n"
            "QLabel[uiRole=\"countBadge\"][tone=\"info\"] { background: %2; }\n")
                 .arg(hex(AppColors::brandOrange()), hex(AppColors::infoDark(dark)), hex(AppColors::scaffold(dark)));
    // Colours the part of the groove before the handle and the handle itself. A handle 14px wide
    // with a radius of 7px has fully rounded ends. arg() with one string replaces every %1 in the
    // text, so a single orange fills both rules.
    s += QStringLiteral(
            "QSlider[uiRole=\"zoomSlider\"]::sub-page:horizontal { background: %1; }\n"
            "QSlider[uiRole=\"zoomSlider\"]::handle:horizontal { background: %1; width: 14px;"
            " border-radius: 7px; }\n")
                 .arg(orange);
    // Selectable tiles and the dots of a page indicator.
    s += QStringLiteral(
            "QFrame[uiRole=\"tile\"] { background: %1; border: 1px solid %2;"
            " border-radius: 12px; }\n"
            "QFrame[uiRole=\"tile\"][selected=\"true\"] { background: %3; border: 2px solid %4; }\n"
            "QLabel[uiRole=\"tileIcon\"] { background: %5; color: %6; border-radius: 13px; }\n"
            "QLabel[uiRole=\"tileIcon\"][selected=\"true\"] { background: %4; color: white; }\n"
            "QLabel[uiRole=\"pageDot\"] { background: #E0E0E0; border-radius: 4px; }\n"
            "QLabel[uiRole=\"pageDot\"][selected=\"true\"] { background: %4; }\n")
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::border(dark)),
                         QStringLiteral("rgba(245, 124, 0, 20)"), orange,
                         hex(AppColors::surfaceMuted(dark)), hex(AppColors::textMuted(dark)));
    // The counter screen: its bar, tabs, search, table banner, cart panel and buttons.
    s += QStringLiteral(
            "QWidget[uiRole=\"counterPage\"] { background: %1; }\n"
            "QLabel[uiRole=\"posBarTitle\"] { color: white; font-size: 18px; font-weight: bold; }\n"
            "QLabel[uiRole=\"posBarTitleSmall\"] { color: white; font-size: 14px;"
            " font-weight: bold; }\n"
            "QLabel[uiRole=\"posAvatar\"] { background: rgba(255, 255, 255, 60); color: white;"
            " border-radius: 10px; }\n"
            "QPushButton[uiRole=\"posChip\"] { background: rgba(255, 255, 255, 38); color: white;"
            " border: none; border-radius: 10px; padding: 1px 8px; font-size: 12px;"
            " font-weight: normal; }\n"
            "QPushButton[uiRole=\"shiftPill\"] { background: %2; color: white; border: none;"
            " border-radius: 10px; padding: 1px 8px; font-size: 12px; }\n"
            "QPushButton[uiRole=\"shiftPill\"][open=\"true\"] { background: %3; }\n"
            "QPushButton[uiRole=\"barAction\"] { background: transparent; border: none;"
            " border-radius: 10px; padding: 0; }\n"
            "QPushButton[uiRole=\"barAction\"]:hover, QPushButton[uiRole=\"barAction\"]:focus {"
            " background: rgba(255, 255, 255, 40); }\n"
            "QLabel[uiRole=\"barActionIcon\"] { color: white; }\n"
            "QLabel[uiRole=\"barActionLabel\"] { color: white; font-size: 12px;"
            " font-weight: 500; }\n"
            "QLabel[uiRole=\"countBadge\"] { background: %3; color: white; border-radius: 8px;"
            " font-size: 9px; font-weight: bold; padding: 0 3px; }\n"
            "QTabBar[uiRole=\"categoryTabs\"] { background: %4; }\n"
            "QTabBar[uiRole=\"categoryTabs\"]::tab { background: transparent; color: %5;"
            " border: 1px solid %6; border-radius: 20px; padding: 8px 16px; margin: 16px 4px;"
            " font-weight: bold; }\n"
            "QTabBar[uiRole=\"categoryTabs\"]::tab:selected { background: %7; color: white;"
            " border: 1px solid %7; }\n"
            "QFrame[uiRole=\"tableBanner\"] { background: %8; border-radius: 10px; }\n"
            "QLabel[uiRole=\"tableBannerText\"] { color: %9; font-weight: bold; }\n")
                 .arg(hex(AppColors::scaffold(dark)), hex(AppColors::successGreen()),
                         hex(AppColors::errorRed()), hex(AppColors::surface(dark)),
                         hex(AppColors::textMuted(dark)), hex(AppColors::border(dark)), orange,
                         hex(AppColors::successTint(dark)))
                 .arg(hex(AppColors::tablesDark(dark)));
    // The panel and the body behind the lines share the muted fill %2, while the lines and the
    // header bar use the surface colour %4, so the lines stand out as cards. The dangerMenuEntry
    // rule undoes the base button's bold text, rounded corners and border to look like a menu row;
    // its hover fill is errorRed(), 198, 40, 40, at alpha 24. The quantity and icon buttons have a
    // radius of 22px, a circle at a size of 44px.
    s += QStringLiteral(
            "QPushButton[uiRole=\"dangerText\"] { background: transparent; color: %1;"
            " border: none; padding: 6px 10px; }\n"
            "QPushButton[uiRole=\"dangerMenuEntry\"] { background: transparent; color: %1; border: none;"
            " border-radius: 0; padding: 6px 24px; text-align: left; font-weight: normal; }\n"
            "QPushButton[uiRole=\"dangerMenuEntry\"]:hover { background: rgba(198, 40, 40, 24); }\n"
            "QFrame[uiRole=\"cartPanel\"] { background: %2; border-left: 1px solid %3; }\n"
            "QFrame[uiRole=\"cartHeaderBar\"] { background: %4; border: none; }\n"
            "QLabel[uiRole=\"cartHeader\"] { color: %5; font-size: 15px; font-weight: bold; }\n"
            "QWidget[uiRole=\"cartLinesBody\"] { background: %2; }\n"
            "QFrame[uiRole=\"cartLine\"] { background: %4; border: 1px solid %3;"
            " border-radius: 10px; }\n"
            "QLabel[uiRole=\"cartQtyBox\"] { background: %6; color: %7; border-radius: 6px;"
            " font-weight: bold; padding: 2px 4px; }\n"
            "QLabel[uiRole=\"cartLineTotal\"] { color: %5; font-weight: bold; }\n"
            "QLabel[uiRole=\"cartAddOn\"] { color: %8; font-size: 12px; }\n"
            "QLabel[uiRole=\"cartNote\"] { color: %1; font-size: 12px; }\n"
            "QToolButton[uiRole=\"qtyButton\"] { background: transparent; border: 1px solid %9;"
            " border-radius: 22px; }\n"
            "QToolButton[uiRole=\"cartIconButton\"] { background: transparent; border: none;"
            " border-radius: 22px; }\n")
                 .arg(hex(AppColors::errorRed()), hex(AppColors::surfaceMuted(dark)),
                         hex(AppColors::border(dark)), hex(AppColors::surface(dark)),
                         hex(AppColors::textStrong(dark)), hex(AppColors::primaryTint(dark)),
                         hex(AppColors::primaryDark(dark)), hex(AppColors::tablesDark(dark)), orange);
    // The three chips share one rule that gives the border a width and a style but no colour. The
    // rules after it set one colour for both text and border of each chip: successGreen for
    // chipHold, tablesDark for chipTable, infoDark for chipDoc. They weigh as much as the shared
    // rule, so they are kept after it to have the last word on the border.
    s += QStringLiteral(
            "QFrame[uiRole=\"cartFoot\"] { background: %1; border-top: 1px solid %2; }\n"
            "QLabel[uiRole=\"cartTotalCaption\"] { color: %3; font-size: 16px;"
            " font-weight: bold; }\n"
            "QLabel[uiRole=\"cartTotal\"] { color: %4; font-size: 20px; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdBanner\"] { background: %5; color: %6; border-radius: 8px;"
            " padding: 8px; }\n"
            "QPushButton[uiRole=\"chipHold\"], QPushButton[uiRole=\"chipTable\"],"
            " QPushButton[uiRole=\"chipDoc\"] { background: transparent; border: 1px solid;"
            " border-radius: 10px; padding: 4px 6px; font-size: 12px; }\n"
            "QPushButton[uiRole=\"chipHold\"] { color: %7; border-color: %7; }\n"
            "QPushButton[uiRole=\"chipTable\"] { color: %8; border-color: %8; }\n"
            "QPushButton[uiRole=\"chipDoc\"] { color: %9; border-color: %9; }\n")
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::border(dark)),
                         hex(AppColors::textStrong(dark)), orange, hex(AppColors::successTint(dark)),
                         hex(AppColors::successDark(dark)), hex(AppColors::successGreen()),
                         hex(AppColors::tablesDark(dark)), hex(AppColors::infoDark(dark)));
    // Order decides several cases here. The rule for a disabled cartMain weighs as much as the one
    // for table="true" and comes after it, so a disabled button is grey (%1) even with
    // table="true". The radius 0 of bottomCart likewise has to follow the shared 12px. A disabled
    // cartMain keeps white text, since its own rule comes later in the sheet than the base
    // QPushButton:disabled and weighs the same. The disabled chips need no such order: role plus
    // state outweighs the role alone.
    s += QStringLiteral(
            "QPushButton[uiRole=\"chipHold\"]:disabled, QPushButton[uiRole=\"chipTable\"]:disabled,"
            " QPushButton[uiRole=\"chipDoc\"]:disabled { color: %1; border-color: %2; }\n"
            "QPushButton[uiRole=\"cartMain\"], QPushButton[uiRole=\"bottomCart\"] {"
            " background: %3; color: white; border: none; border-radius: 12px; }\n"
            "QPushButton[uiRole=\"cartMain\"][table=\"true\"],"
            " QPushButton[uiRole=\"bottomCart\"][table=\"true\"] { background: %4; }\n"
            "QPushButton[uiRole=\"cartMain\"]:disabled { background: %1; }\n"
            "QPushButton[uiRole=\"bottomCart\"] { border-radius: 0; }\n"
            "QPushButton[uiRole=\"fab\"] { background: %3; border: none; border-radius: 28px;"
            " padding: 0; }\n"
            "QLabel[uiRole=\"stockLow\"] { color: %3; font-weight: bold; }\n"
            "QLabel[uiRole=\"stockOut\"] { color: %5; font-weight: bold; }\n")
                 .arg(hex(AppColors::textFaint(dark)), hex(AppColors::border(dark)), orange,
                         hex(AppColors::tablesDark(dark)), hex(AppColors::errorRed()));
    // The counter's new-order alarm and its notice bars.
    s += QStringLiteral(
            "QFrame[uiRole=\"alarmCard\"] { background: #2E7D32; border-radius: 18px; }\n"
            "QFrame[uiRole=\"alarmCardDelivery\"] { background: #00796B; border-radius: 18px; }\n"
            "QLabel[uiRole=\"alarmIcon\"] { color: white; font-size: 56px; }\n"
            "QPushButton[uiRole=\"alarmButton\"] { background: transparent; color: white;"
            " border: 1px solid white; border-radius: 10px; padding: 10px 14px; }\n"
            "QPushButton[uiRole=\"alarmButtonStrong\"] { background: white; color: black;"
            " border: none; border-radius: 10px; padding: 10px 14px; font-weight: bold; }\n"
            "QFrame[uiRole=\"noticeGreen\"] { background: %1; border-radius: 8px; }\n"
            "QFrame[uiRole=\"noticeOrange\"] { background: %2; border-radius: 8px; }\n"
            "QFrame[uiRole=\"noticeInfo\"] { background: #323232; border-radius: 8px; }\n"
            "QFrame[uiRole=\"noticeError\"] { background: %3; border-radius: 8px; }\n"
            "QLabel[uiRole=\"noticeText\"] { color: white; }\n"
            "QLabel[uiRole=\"noticeTextBold\"] { color: white; font-weight: bold; }\n"
            "QPushButton[uiRole=\"noticeAction\"] { background: transparent; color: white;"
            " border: none; font-weight: bold; padding: 4px 8px; }\n"
            "QPushButton[uiRole=\"removeBadge\"] { background: %3; color: white; border: none;"
            " border-radius: 11px; padding: 0; }\n")
                 .arg(hex(AppColors::successGreen()), dark ? QStringLiteral("#FF8A65") : QStringLiteral("#E64A19"),
                         hex(AppColors::errorRed()));
    // The expiry overview's groups (red, deep orange, green; bands at 12 %) and the rank
    // circles and counts of sales by variant.
    s += QStringLiteral(
            "QFrame[uiRole=\"expiryBand\"][tone=\"expired\"] { background: rgba(244, 67, 54, 31); }\n"
            "QFrame[uiRole=\"expiryBand\"][tone=\"soon\"] { background: rgba(255, 87, 34, 31); }\n"
            "QFrame[uiRole=\"expiryBand\"][tone=\"normal\"] { background: rgba(76, 175, 80, 31); }\n"
            "QLabel[uiRole=\"expiryTone\"] { font-weight: bold; }\n"
            "QLabel[uiRole=\"expiryTone\"][tone=\"expired\"] { color: #F44336; }\n"
            "QLabel[uiRole=\"expiryTone\"][tone=\"soon\"] { color: #FF5722; }\n"
            "QLabel[uiRole=\"expiryTone\"][tone=\"normal\"] { color: #4CAF50; }\n"
            "QLabel[uiRole=\"rankCircle\"] { border-radius: 14px; font-weight: bold; }\n"
            "QLabel[uiRole=\"rankCircle\"][tone=\"top\"] { background: %1; color: white; }\n"
            "QLabel[uiRole=\"rankCircle\"][tone=\"sold\"] { background: #FFCC80; color: white; }\n"
            "QLabel[uiRole=\"rankCircle\"][tone=\"none\"] { background: #EEEEEE; color: #9E9E9E; }\n"
            "QLabel[uiRole=\"salesQty\"] { font-size: 20px; font-weight: bold; color: #9E9E9E; }\n"
            "QLabel[uiRole=\"salesQty\"][tone=\"sold\"] { color: %1; }\n")
                 .arg(orange);
    // The stock room: stock lines by state, summary cards by kind, movements in and out, and the
    // ledger's figures by kind (opening blue grey, received green, sold red, adjusted indigo,
    // waste brown, closing orange).
    s += QStringLiteral(
            "QLabel[uiRole=\"stockLine\"] { font-weight: bold; }\n"
            "QLabel[uiRole=\"stockLine\"][tone=\"out\"] { color: #F44336; }\n"
            "QLabel[uiRole=\"stockLine\"][tone=\"low\"] { color: #FF9800; }\n"
            "QLabel[uiRole=\"stockLine\"][tone=\"ok\"] { color: #4CAF50; }\n"
            "QLabel[uiRole=\"stockLine\"][tone=\"none\"] { color: #9E9E9E; font-weight: normal; }\n"
            "QLabel[uiRole=\"lowBadge\"] { background: #FF9800; color: white; border-radius: 4px;"
            " padding: 0 4px; font-size: 11px; }\n"
            "QFrame[uiRole=\"infoBanner\"] { background: #E3F2FD; }\n"
            "QLabel[uiRole=\"infoBanner\"] { color: #1565C0; }\n"
            "QLabel[uiRole=\"warnBand\"] { background: #FFF3E0; color: #E65100; font-weight: bold; padding: 8px; }\n"
            "QPushButton[uiRole=\"statCard\"] { border-radius: 10px; padding: 8px; font-weight: bold;"
            " border: 2px solid transparent; }\n"
            "QPushButton[uiRole=\"statCard\"][tone=\"green\"] { background: rgba(76, 175, 80, 31); color: #2E7D32; }\n"
            "QPushButton[uiRole=\"statCard\"][tone=\"blueGrey\"] { background: rgba(96, 125, 139, 31); color: #455A64; }\n"
            "QPushButton[uiRole=\"statCard\"][tone=\"orange\"] { background: rgba(255, 152, 0, 31); color: #EF6C00; }\n"
            "QPushButton[uiRole=\"statCard\"][tone=\"red\"] { background: rgba(244, 67, 54, 31); color: #C62828; }\n"
            "QPushButton[uiRole=\"statCard\"][tone=\"deepOrange\"] { background: rgba(255, 87, 34, 31); color: #D84315; }\n"
            "QPushButton[uiRole=\"statCard\"][outlined=\"true\"] { border-color: #EF6C00; }\n"
            "QLabel[uiRole=\"moveArrow\"], QLabel[uiRole=\"moveChange\"] { font-weight: bold; }\n"
            "QLabel[uiRole=\"moveArrow\"][tone=\"in\"], QLabel[uiRole=\"moveChange\"][tone=\"in\"] { color: #4CAF50; }\n"
            "QLabel[uiRole=\"moveArrow\"][tone=\"out\"], QLabel[uiRole=\"moveChange\"][tone=\"out\"] { color: #F44336; }\n"
            "QLabel[uiRole=\"moveCost\"] { color: #4CAF50; font-size: 11px; }\n"
            "QLabel[uiRole=\"dangerPreview\"] { color: #F44336; font-weight: bold; }\n"
            "QLabel[uiRole=\"successPreview\"] { color: #4CAF50; font-weight: bold; }\n"
            "QLabel[uiRole=\"errorBox\"] { background: rgba(244, 67, 54, 31); color: #C62828; padding: 8px;"
            " border-radius: 8px; }\n"
            "QLabel[uiRole=\"ledgerFigure\"] { font-weight: bold; }\n"
            "QLabel[uiRole=\"ledgerFigure\"][big=\"true\"] { font-size: 18px; }\n"
            "QLabel[uiRole=\"ledgerFigure\"][kind=\"opening\"] { color: #607D8B; }\n"
            "QLabel[uiRole=\"ledgerFigure\"][kind=\"receive\"] { color: #4CAF50; }\n"
            "QLabel[uiRole=\"ledgerFigure\"][kind=\"sale\"] { color: #F44336; }\n"
            "QLabel[uiRole=\"ledgerFigure\"][kind=\"adjust\"] { color: #3F51B5; }\n"
            "QLabel[uiRole=\"ledgerFigure\"][kind=\"waste\"] { color: #795548; }\n"
            "QLabel[uiRole=\"ledgerFigure\"][kind=\"closing\"] { color: #FF9800; }\n"
            "QFrame[uiRole=\"ledgerStat\"] { border-radius: 10px; background: rgba(96, 125, 139, 20); }\n");
    // The rules from shades.h join at the end of the kit's, so at equal weight they win over the
    // blocks above. styleSheet() adds the focus ring after them, so at equal weight the ring in
    // turn wins over these.
    s += kit::shadeRules(dark);
    return s;
}

} // namespace

// The palette colours what the style sheet leaves alone, and it is also how the mode is
// remembered: AppColors::isDark() reads the Window colour back. The getters that depend on the
// mode are given `dark`, since during a change of mode the application may still carry the old
// palette and the default argument would answer for that one.
QPalette AppTheme::palette(bool dark)
{
    QPalette p;
    // isDark() takes a Window lightness under 128 as dark, so the two page colours must stay on
    // their sides of that line. The dark scaffold #1A1917 has (26 + 23) / 2, about 24; the light
    // primaryTint #FFF3E0 has (255 + 224) / 2, about 240. A dark page colour of 128 or more would
    // make getters called without an argument give light values in the dark mode.
    const QColor page = dark ? AppColors::scaffold(dark) : AppColors::primaryTint(dark);
    p.setColor(QPalette::Window, page);
    p.setColor(QPalette::WindowText, AppColors::textBody(dark));
    // Base is the fill of entry fields and lists. It is the same pair as inputFill in
    // styleSheet(), #302E2B dark and #F7F4F0 light, so fields drawn from the palette match those
    // drawn by the sheet; change both together.
    p.setColor(QPalette::Base, dark ? AppColors::surfaceMuted(dark) : AppColors::scaffold(dark));
    p.setColor(QPalette::AlternateBase, AppColors::surfaceMuted(dark));
    p.setColor(QPalette::Text, AppColors::textBody(dark));
    // The same pair as inputLabel in styleSheet(): textMuted in the dark mode and #8A8A8A in the
    // light one, so a placeholder and a field's label read alike.
    p.setColor(QPalette::PlaceholderText,
            dark ? AppColors::textMuted(dark) : QColor::fromRgba(0xFF8A8A8A));
    p.setColor(QPalette::Button, AppColors::surface(dark));
    p.setColor(QPalette::ButtonText, AppColors::textBody(dark));
    p.setColor(QPalette::Highlight, AppColors::brandOrange());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, AppColors::surface(dark));
    p.setColor(QPalette::ToolTipText, AppColors::textBody(dark));
    // Links are a deep orange, #E65100, on the light page and a pale one, #FFA24D, on the dark
    // page, to stand out from either.
    p.setColor(QPalette::Link, AppColors::primaryDark(dark));
    // setColor() with a role alone sets it for all colour groups, disabled included. The faint
    // colours therefore have to come after the calls above; placed before them they would be
    // overwritten, and a disabled widget's text would look like an enabled one's.
    p.setColor(QPalette::Disabled, QPalette::Text, AppColors::textFaint(dark));
    p.setColor(QPalette::Disabled, QPalette::WindowText, AppColors::textFaint(dark));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, AppColors::textFaint(dark));
    return p;
}

// Builds the whole sheet for one mode as a string and changes nothing itself. A selector weighs
// more the more attributes and states it names: QPushButton alone is weakest, [variant="primary"]
// and :hover weigh the same, and [uiRole="holdCard"][ready="true"] outweighs them both. Weight
// decides first, then the later rule wins. Properties a stronger rule does not name stay from the
// weaker one. Qt matches dynamic properties when a widget is polished, so a property changed later
// needs the widget polished again to show.
QString AppTheme::styleSheet(bool dark)
{
    const QString orange = hex(AppColors::brandOrange());
    // The muted fill in the dark mode and the scaffold colour in the light one set a field apart
    // from the surface colour of the card it lies on: #302E2B against #262523, and #F7F4F0 against
    // white.
    const QString inputFill = hex(dark ? AppColors::surfaceMuted(dark) : AppColors::scaffold(dark));
    const QString inputLabel = dark ? hex(AppColors::textMuted(dark)) : QStringLiteral("#8a8a8a");
    // A text button has no fill, so its letters carry the contrast: in the dark mode it takes the
    // pale #FFA24D of primaryDark(), in the light one the brand orange. Base and outlined buttons
    // use primaryDark() in both modes and so have a deeper orange, #E65100, in the light one.
    const QString textButton = dark ? hex(AppColors::primaryDark(dark)) : orange;
    // In the light mode the divider has a warm tone of its own, lighter than the #E0E0E0 that
    // AppColors::border() gives there.
    const QString divider = dark ? hex(AppColors::border(dark)) : QStringLiteral("#efe6dc");
    QString s;
    // The band's two top corners repeat the 18px of styledDialogCard. Qt does not clip a child
    // widget to the rounded border of its parent, so a band along the card's top edge with square
    // corners would paint over the curve; a change of one radius calls for the same change of the
    // other. dialogCard has its own 22px and does not take part in this.
    s += QStringLiteral("QFrame[uiRole=\"dialogCard\"] { background: %1; border-radius: 22px; }\n"
                        "QFrame[uiRole=\"styledDialogCard\"] { background: %1; border-radius: 18px; }\n"
                        "QWidget[uiRole=\"dialogBand\"] { background: %2; border-top-left-radius: 18px;"
                        " border-top-right-radius: 18px; }\n")
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::brandOrange()));
    // Only the two top corners are rounded; the bottom ones stay square, so a sheet lying against
    // the window's lower edge leaves no gaps in the corners. The fill is the same surface colour
    // as that of the dialog cards.
    s += QStringLiteral(
            "QFrame[uiRole=\"sheetCard\"] { background: %1; border-top-left-radius: 24px;"
            " border-top-right-radius: 24px; }\n")
                 .arg(hex(AppColors::surface(dark)));
    // A ticket as printed: white in both themes, so its QR code reads the same on screen.
    s += QStringLiteral(
            "QFrame[uiRole=\"ticketFace\"] { background: %2; border: 1px solid %1; border-radius: 14px; }\n"
            "QFrame[uiRole=\"ticketFace\"] QLabel { color: #212121; border: none; }\n")
                 .arg(hex(AppColors::border(dark)), hex(AppColors::onFill()));
    // The ticket list's status labels and the detail sheet's gate button.
    s += QStringLiteral(
            "QLabel[uiRole=\"ticketStatus\"] { font-weight: bold; color: %1; }\n"
            "QLabel[uiRole=\"ticketStatus\"][tone=\"void\"] { color: %2; }\n"
            "QLabel[uiRole=\"ticketStatus\"][tone=\"parked\"] { color: %3; }\n"
            "QLabel[uiRole=\"ticketStatus\"][tone=\"valid\"] { color: %4; }\n"
            "QPushButton[uiRole=\"successButton\"] { background: %4; color: %5; border: none; border-radius: 10px;"
            " padding: 10px 16px; font-weight: bold; }\n")
                 .arg(hex(AppColors::textMuted(dark)), hex(AppColors::errorRed()), hex(AppColors::warningDark(dark)),
                         hex(AppColors::successGreen()), hex(AppColors::onFill()));
    s += QStringLiteral(
            "QLabel[uiRole=\"dialogTitle\"] { color: %1; font-size: 19px; font-weight: bold; }\n")
                 .arg(hex(AppColors::textStrong(dark)));
    // The border is 2px wide but transparent until the field has the focus, when only its colour
    // changes to orange; with no border at rest the text would shift by 2px on each focus change.
    // The plain type selectors are the weakest kind, so the kit's rules for changed, filled and
    // guessed fields can replace the fill and the border. %3 is both the selection and the focus
    // colour.
    s += QStringLiteral(
            "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
            " background: %1; color: %2; border: 2px solid transparent; border-radius: 12px;"
            " padding: 14px 12px; selection-background-color: %3; }\n"
            "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
            " QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid %3; }\n"
            "QLabel[uiRole=\"inputLabel\"] { color: %4; }\n")
                 .arg(inputFill, hex(AppColors::textBody(dark)), orange, inputLabel);
    // The starting point of all push buttons: the selector names only the type, so a rule with a
    // variant or a uiRole overrides it property by property and keeps the rest. A
    // variant="outlined" button, for instance, only drops the fill and keeps this 1px border, the
    // 14px radius, the bold 15px text and the primaryDark() colour. A new role that wants no
    // padding or a normal weight has to say so itself.
    s += QStringLiteral(
            "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
            " padding: 13px 20px; font-size: 15px; font-weight: bold; }\n"
            "QPushButton:hover { background: %4; }\n"
            "QPushButton:disabled { color: %5; }\n")
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::primaryDark(dark)),
                         hex(AppColors::border(dark)), hex(AppColors::surfaceMuted(dark)),
                         hex(AppColors::textFaint(dark)));
    // These have to stay after the base button. [variant="primary"] weighs as much as
    // QPushButton:hover, and only by coming later does it keep a primary button orange under the
    // mouse instead of giving it the muted hover fill. kitRules() adds a rule for
    // primary:disabled, which names variant and state and so outweighs both, giving a grey fill
    // with white text.
    s += QStringLiteral(
            "QPushButton[variant=\"primary\"] { background: %1; color: white; border: none; }\n"
            "QPushButton[variant=\"text\"] { background: transparent; color: %2; border: none;"
            " padding: 8px 12px; }\n"
            "QPushButton[variant=\"outlined\"] { background: transparent; }\n")
                 .arg(orange, textButton);
    // The frame has no border; its fill is the line. The equal minimum and maximum height hold it
    // at 1px, whatever room the layout has to give.
    s += QStringLiteral(
            "QFrame[uiRole=\"divider\"] { background: %1; border: none; min-height: 1px;"
            " max-height: 1px; }\n")
                 .arg(divider);
    // outlinedCard in kitRules() has the same fill and 14px radius but adds a 1px border, so the
    // two looks differ only in that line.
    s += QStringLiteral(
            "QFrame[uiRole=\"card\"] { background: %1; border: none; border-radius: 14px; }\n")
                 .arg(hex(AppColors::surface(dark)));
    // Tabs are white on an orange strip: alpha 179 makes the unselected ones about 70 % white, and
    // the selected one is fully white with a white underline. The unselected tab keeps a
    // transparent 2px bottom border in the underline's place, so the text does not move when the
    // selection does. The counter's categoryTabs in kitRules() name a uiRole as well and come
    // later, and so replace this look with outlined pills.
    s += QStringLiteral(
            "QTabBar { background: %1; }\n"
            "QTabBar::tab { background: transparent; color: rgba(255, 255, 255, 179);"
            " padding: 10px 16px; border: none; border-bottom: 2px solid transparent; }\n"
            "QTabBar::tab:selected { color: white; border-bottom: 2px solid white; }\n")
                 .arg(orange);
    // Takes the frame and the fill off scroll areas and, since a type selector also matches
    // subclasses, off the classes derived from QScrollArea too.
    s += QStringLiteral("QScrollArea { background: transparent; border: none; }\n");
    // The counter's shift, branch and cashier dialogs.
    s += QStringLiteral(
            "QLabel[uiRole=\"pinDot\"] { background: transparent; border: 2px solid %1;"
            " border-radius: 8px; }\n"
            "QLabel[uiRole=\"pinDot\"][optional=\"true\"] { border-color: %2; }\n"
            "QLabel[uiRole=\"pinDot\"][filled=\"true\"] { background: %1; border-color: %1; }\n"
            "QLabel[uiRole=\"counterToast\"] { background: %3; color: white; font-weight: bold;"
            " border-radius: 24px; padding: 12px 20px; }\n"
            "QLabel[uiRole=\"cashierAvatar\"] { background: %4; color: %1; border-radius: 20px;"
            " font-weight: bold; font-size: 16px; }\n"
            "QLabel[uiRole=\"cashierAvatar\"][admin=\"true\"] { background: %1; color: white; }\n"
            "QPushButton[uiRole=\"cashierRow\"] { background: transparent; border: none;"
            " border-radius: 12px; padding: 0; text-align: left; }\n"
            "QPushButton[uiRole=\"cashierRow\"]:hover { background: %4; }\n"
            "QLabel[uiRole=\"sheetHandle\"] { background: %2; border-radius: 2px; }\n"
            "QLabel[uiRole=\"countEqual\"] { background: %5; color: %6; border-radius: 10px;"
            " padding: 10px; font-weight: bold; }\n"
            "QLabel[uiRole=\"countOver\"] { background: %7; color: %8; border-radius: 10px;"
            " padding: 10px; font-weight: bold; }\n"
            "QLabel[uiRole=\"countShort\"] { background: %9; color: %10; border-radius: 10px;"
            " padding: 10px; font-weight: bold; }\n")
                 .arg(orange, hex(AppColors::border(dark)), QStringLiteral("rgba(46, 125, 50, 242)"),
                         hex(AppColors::primaryTint(dark)), hex(AppColors::successTint(dark)),
                         hex(AppColors::successDark(dark)), hex(AppColors::infoTint(dark)),
                         hex(AppColors::infoDark(dark)), hex(AppColors::dangerTint(dark)))
                 .arg(hex(AppColors::dangerDark(dark)));
    // Held bills: cards (green and thicker when ready), step chips, pick-up dates, sums.
    s += QStringLiteral(
            "QPushButton[uiRole=\"holdCard\"] { background: %1; border: 1px solid %2;"
            " border-radius: 14px; padding: 0; text-align: left; }\n"
            "QPushButton[uiRole=\"holdCard\"][ready=\"true\"] { border: 2px solid %3; }\n"
            "QLabel[uiRole=\"holdLabel\"] { color: %4; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdDetailLabel\"] { color: %4; font-size: 22px; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdDetailName\"] { font-size: 18px; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdJob\"] { color: %4; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdJob\"][ready=\"true\"] { color: %3; }\n"
            "QLabel[uiRole=\"holdDue\"], QPushButton[uiRole=\"holdPhone\"] { color: %5; }\n"
            "QLabel[uiRole=\"holdDueStrong\"] { color: %5; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdDueLate\"] { color: %6; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdSumBold\"] { font-size: 16px; font-weight: bold; }\n"
            "QLabel[uiRole=\"holdSumDue\"] { color: %4; font-size: 16px; font-weight: bold; }\n"
            "QPushButton[uiRole=\"holdPay\"] { background: %3; color: white; border: none; }\n")
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::primaryTint(dark)),
                         hex(AppColors::successGreen()), orange, hex(AppColors::infoDark(dark)),
                         hex(AppColors::errorRed()));
    // The sales dashboard's bill rows: a voided bill on a faint red card.
    s += QStringLiteral(
            "QPushButton[uiRole=\"billRowPlain\"], QPushButton[uiRole=\"billRowVoided\"] { background: %1;"
            " border: 1px solid %2; border-radius: 14px; text-align: left; padding: 0; }\n"
            "QPushButton[uiRole=\"billRowVoided\"] { background: %3; }\n")
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::border(dark)), hex(AppColors::dangerTint(dark)));
    // The rent screen: tabs and rows in their bucket's colour (amber not yet collected, red in
    // arrears, green collected), the collection sheet's calendar cells filled by their state,
    // and the cell of now outlined.
    s += QStringLiteral(
            "QPushButton[bucket=\"unpaid\"]:checked { background: %1; color: white; border: none; }\n"
            "QPushButton[bucket=\"arrears\"]:checked { background: %2; color: white; border: none; }\n"
            "QPushButton[bucket=\"paid\"]:checked { background: %3; color: white; border: none; }\n"
            "QPushButton[uiRole=\"rentRow\"] { text-align: left; border: 1px solid %4; border-radius: 12px;"
            " background: %5; }\n"
            "QPushButton[uiRole=\"rentRow\"][bucket=\"unpaid\"] { border-left: 4px solid %1; }\n"
            "QPushButton[uiRole=\"rentRow\"][bucket=\"arrears\"] { border-left: 4px solid %2; }\n"
            "QPushButton[uiRole=\"rentRow\"][bucket=\"paid\"] { border-left: 4px solid %3; }\n"
            "QLabel[uiRole=\"rentCell\"] { border-radius: 6px; padding: 4px; border: 2px solid transparent; }\n"
            "QLabel[uiRole=\"rentCell\"][rentDay=\"paid\"] { background: %3; color: white; }\n"
            "QLabel[uiRole=\"rentCell\"][rentDay=\"due\"] { background: %2; color: white; }\n"
            "QLabel[uiRole=\"rentCell\"][rentDay=\"closed\"] { background: %6; }\n"
            "QLabel[uiRole=\"rentCell\"][today=\"true\"] { border: 2px solid %7; }\n")
                 .arg(hex(AppColors::warningDark(dark)), hex(AppColors::errorRed()), hex(AppColors::successGreen()),
                         hex(AppColors::border(dark)), hex(AppColors::surface(dark)), hex(AppColors::surfaceMuted(dark)),
                         hex(AppColors::textStrong(dark)));
    // Live selling: the bar red while on air and orange afterwards, claim statuses in their
    // colours (chips at 14 %, counts at 15 % behind the text), code tiles light red when
    // nothing is left.
    s += QStringLiteral(
            "QWidget[uiRole=\"liveBar\"][tone=\"open\"] { background: #C62828; }\n"
            "QWidget[uiRole=\"liveBar\"][tone=\"past\"] { background: #F57C00; }\n"
            "QWidget[uiRole=\"liveBar\"] QLabel, QWidget[uiRole=\"liveBar\"] QToolButton { color: white; }\n"
            "QLabel[uiRole=\"liveChip\"] { font-weight: bold; font-size: 12pt; border-radius: 9px; padding: 1px 8px; }\n"
            "QLabel[uiRole=\"liveCount\"] { font-weight: bold; font-size: 11pt; border-radius: 8px; padding: 1px 6px; }\n"
            "QLabel[uiRole=\"liveChip\"][tone=\"held\"] { color: #2E7D32; background: rgba(46, 125, 50, 36); }\n"
            "QLabel[uiRole=\"liveChip\"][tone=\"wait\"] { color: #FFC107; background: rgba(255, 193, 7, 36); }\n"
            "QLabel[uiRole=\"liveChip\"][tone=\"ordered\"] { color: #1565C0; background: rgba(21, 101, 192, 36); }\n"
            "QLabel[uiRole=\"liveChip\"][tone=\"grey\"] { color: %1; background: %2; }\n"
            "QLabel[uiRole=\"liveCount\"][tone=\"held\"] { color: #2E7D32; background: rgba(46, 125, 50, 38); }\n"
            "QLabel[uiRole=\"liveCount\"][tone=\"wait\"] { color: #FFC107; background: rgba(255, 193, 7, 38); }\n"
            "QLabel[uiRole=\"liveCount\"][tone=\"ordered\"] { color: #1565C0; background: rgba(21, 101, 192, 38); }\n"
            "QLabel[uiRole=\"liveCount\"][tone=\"red\"] { color: #C62828; background: rgba(198, 40, 40, 38); }\n"
            "QLabel[uiRole=\"liveCount\"][tone=\"grey\"] { color: %1; background: %3; }\n"
            "QFrame[uiRole=\"liveTile\"] { background: %4; border: 1px solid %5; border-radius: 12px; }\n"
            "QFrame[uiRole=\"liveTile\"][soldOut=\"true\"] { background: %6; }\n"
            "QLabel[uiRole=\"liveCodeBadge\"] { background: %7; color: white; font-weight: bold; font-size: 16pt;"
            " border-radius: 6px; padding: 1px 8px; }\n"
            "QLabel[uiRole=\"liveTileCount\"] { font-weight: bold; }\n"
            "QLabel[uiRole=\"liveTileCount\"][tone=\"out\"] { color: %8; }\n"
            "QLabel[uiRole=\"liveTileCount\"][tone=\"ok\"] { color: %9; }\n"
            "QLabel[uiRole=\"liveSeq\"] { background: %5; color: %10; border-radius: 14px; min-width: 28px;"
            " min-height: 28px; font-weight: bold; }\n")
                 .arg(dark ? QStringLiteral("#837D75") : QStringLiteral("#999999"),
                         dark ? QStringLiteral("rgba(131, 125, 117, 36)") : QStringLiteral("rgba(153, 153, 153, 36)"),
                         dark ? QStringLiteral("rgba(131, 125, 117, 38)") : QStringLiteral("rgba(153, 153, 153, 38)"),
                         hex(AppColors::surface(dark)), hex(AppColors::border(dark)),
                         dark ? QStringLiteral("#4A1C1C") : QStringLiteral("#FDECEA"), orange,
                         hex(AppColors::errorRed()), hex(AppColors::successGreen()))
                 .arg(hex(AppColors::textStrong(dark)));
    // The menu editor's rows: each on a card of its own, its switch a box large enough to
    // tap, filled orange when on.
    s += QStringLiteral(
            "QWidget[uiRole=\"menuRow\"] { background: %1; border: 1px solid %2; border-radius: 10px; }\n"
            "QCheckBox[uiRole=\"menuSwitch\"]::indicator { width: 24px; height: 24px; border: 2px solid %3;"
            " border-radius: 6px; background: %1; }\n"
            "QCheckBox[uiRole=\"menuSwitch\"]::indicator:checked { background: %4; border-color: %4; }\n"
            "QCheckBox[uiRole=\"menuSwitch\"]::indicator:disabled { background: %2; border-color: %2; }\n")
                 .arg(hex(AppColors::surface(dark)), hex(AppColors::border(dark)),
                         hex(AppColors::textMuted(dark)), hex(AppColors::brandOrange()));
    // The kit's rules come after the base ones because some tie with them in weight.
    // [variant="danger"], for instance, weighs as much as QPushButton:hover; placed before it, a
    // red button would lose its fill under the mouse. They also have to come before the focus
    // ring, which relies on being last.
    s += kitRules(dark);
    // The keyboard's focus ring: last, so it shows over every button look. The strong text
    // colour stands out on the surface and on the brand orange alike, in both themes.
    s += QStringLiteral(
            "QPushButton:focus, QToolButton:focus, QCheckBox:focus, QRadioButton:focus,"
            " QPushButton[uiRole]:focus, QPushButton[variant]:focus, QToolButton[uiRole]:focus,"
            " QToolButton[variant]:focus { border: 2px solid %1; }\n")
                 .arg(hex(AppColors::textStrong(dark)));
    return s;
}

// Switches the running application to one mode, for the widgets that exist as well as later ones.
// It needs a live QApplication, since it goes through qApp. `dark` is handed on to palette() and
// styleSheet(), so neither depends on what isDark() says while the change is under way. Calling it
// again with the same mode builds and sets everything anew.
void AppTheme::apply(bool dark)
{
    // Fusion draws from the palette on each platform, where native styles may ignore it. create()
    // returns null for a style that is not available; the current style then stays and the colours
    // are still applied. QApplication takes ownership of the new style object, so it is not
    // deleted here.
    if (auto *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    // Set after the style, since a new style can bring its standard palette with it, and before
    // the sheet, so that while widgets are being restyled the new colours are in place and
    // isDark() already answers for the new mode.
    QApplication::setPalette(palette(dark));
    // Setting the application's sheet makes Qt parse it and restyle the existing widgets, which is
    // the costly step. The sheet is swapped whole, so no rule of the former mode is left over.
    qApp->setStyleSheet(styleSheet(dark));
}

} // namespace ui
