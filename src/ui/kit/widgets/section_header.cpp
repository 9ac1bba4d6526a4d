/*
 * Gives a label the role "sectionHeader", by which the style sheet finds it.
 */
#include "ui/kit/widgets/section_header.h"

namespace ui::kit {

SectionHeader::SectionHeader(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setProperty("uiRole", QStringLiteral("sectionHeader"));
    setText(text);
}

} // namespace ui::kit

#include "moc_section_header.cpp"
