#include "ui/onboarding/feature_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QLabel *passive(QLabel *label)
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
    _icon = passive(new QLabel(this));
    _icon->setObjectName(u"icon"_s);
    _icon->setProperty("materialIcon", feature.icon);
    _icon->setFixedSize(26, 26);
    layout->addWidget(_icon);

    auto *texts = new QVBoxLayout;
    auto *title = passive(new QLabel(feature.title, this));
    title->setObjectName(u"title"_s);
    title->setStyleSheet(u"font-weight:bold;"_s);
    texts->addWidget(title);
    auto *subtitle = passive(new QLabel(feature.subtitle, this));
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(u"color:grey;font-size:11px;"_s);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    _check = passive(new QLabel(this));
    _check->setObjectName(u"check"_s);
    layout->addWidget(_check);
    setOn(false);
}

void FeatureTile::setOn(bool on)
{
    _on = on;
    _check->setText(on ? u"✔"_s : u"○"_s);
    _check->setProperty("materialIcon", on ? u"check_circle"_s : u"radio_button_unchecked"_s);
    _icon->setStyleSheet(on ? u"background:#F57C00;border-radius:13px;"_s
                            : u"background:#9E9E9E;border-radius:13px;"_s);
    setStyleSheet(on ? u"ui--FeatureTile{background:rgba(245,124,0,0.08);"
                       u"border:1.5px solid #F57C00;border-radius:12px;text-align:left;}"_s
                     : u"ui--FeatureTile{background:transparent;"
                       u"border:1px solid #E0E0E0;border-radius:12px;text-align:left;}"_s);
}

} // namespace ui
