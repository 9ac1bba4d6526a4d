#pragma once

// The heading of a group of rows in a list or form, in the theme's quiet header look.

#include <QLabel>

namespace ui::kit {

class SectionHeader : public QLabel
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString &text, QWidget *parent = nullptr);
};

} // namespace ui::kit
