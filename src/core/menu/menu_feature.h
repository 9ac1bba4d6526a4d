#pragma once

// The eleven on/off features with which onboarding pre-selects a menu for a kind of shop.
// A feature that is not selected hides the menu ids it governs; ids that no feature governs
// (selling, shifts, reports, settings, ...) are never hidden by the feature choice.

#include "core/menu/menu_hidden_set.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

struct MenuFeature
{
    QString id;
    QString icon; // Material icon name
    QString title;
    QString subtitle;
    QStringList menuIds;
};

// The eleven features in the order of the onboarding page.
const QList<MenuFeature> &menuFeatures();

// Every feature id.
QSet<QString> allMenuFeatureIds();

// The menu ids governed by the features that are not in `features`.
MenuIdSet hiddenFromFeatures(const QSet<QString> &features);

// The features preselected for a shop-type label (nullopt: no type chosen, all features).
QSet<QString> defaultFeaturesFor(const std::optional<QString> &shopType);

} // namespace core
