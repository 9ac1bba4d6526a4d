#pragma once

// One tile of the wizard's features page: the feature's icon, title and subtitle, and a check
// mark when it is on. An on tile has a light accent background and an accent border.

#include "core/menu/menu_feature.h"

#include <QPushButton>

class QLabel;

namespace ui {

class FeatureTile : public QPushButton
{
    Q_OBJECT
public:
    explicit FeatureTile(const core::MenuFeature &feature, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return _on; }

private:
    QLabel *_icon;
    QLabel *_check;
    bool _on = false;
};

} // namespace ui
