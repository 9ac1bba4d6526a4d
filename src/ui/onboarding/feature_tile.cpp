/*
 * Draws a feature as a button with an icon, two texts and a mark, where setOn alone switches
 * between the on and off looks. A click does not change the state here: whoever handles the
 * button's clicked signal calls setOn.
 */
#include "ui/onboarding/feature_tile.h"

#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The labels lie on top of the button and would otherwise be the target of the mouse; this lets a
// press on the text or icon reach the button.
QLabel *clickThrough(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

FeatureTile::FeatureTile(const core::MenuFeature &feature, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(u"feature-"_s + feature.id);
    setProperty("featureId", feature.id);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(64);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    _icon = clickThrough(new QLabel(this));
    _icon->setObjectName(u"icon"_s);
    kit::setRole(_icon, u"featureIcon"_s);
    kit::setRole(this, u"featureTile"_s);
    _icon->setProperty("materialIcon", feature.icon);
    _icon->setFixedSize(26, 26);
    layout->addWidget(_icon);

    auto *texts = new QVBoxLayout;
    auto *title = clickThrough(new QLabel(feature.title, this));
    title->setObjectName(u"title"_s);
    kit::setTone(title, kit::Tone::Strong);
    texts->addWidget(title);
    auto *subtitle = clickThrough(new QLabel(feature.subtitle, this));
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setWordWrap(true);
    kit::setTone(subtitle, kit::Tone::Caption);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    _check = clickThrough(new QLabel(this));
    _check->setObjectName(u"check"_s);
    layout->addWidget(_check);
    // Comes last because setOn uses both the icon and the check label.
    setOn(false);
}

void FeatureTile::setOn(bool on)
{
    _on = on;
    _check->setText(on ? u"✔"_s : u"○"_s);
    // The text mark and the icon name change together, so both stand for the same state.
    _check->setProperty("materialIcon", on ? u"check_circle"_s : u"radio_button_unchecked"_s);
    kit::setState(_icon, "selected", on);
    kit::setState(this, "selected", on);
}

} // namespace ui

#include "moc_feature_tile.cpp"
