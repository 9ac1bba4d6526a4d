#pragma once

// The collapsible checklist the POS screen shows to a freshly set-up shop: progress, the next
// step, and one row per step with its action. The card keeps no state: its owner holds the
// expanded and dismissed flags and builds a new card whenever they or the steps change (with
// deleteLater for the old one, since a callback runs inside the old card's click).

#include "ui/intro/start_step.h"

#include <QFrame>
#include <QList>

#include <functional>

namespace ui {

class GettingStartedCard : public QFrame
{
    Q_OBJECT
public:
    GettingStartedCard(QList<StartStep> steps, bool expanded, std::function<void()> onToggle,
            std::function<void()> onDismiss, QWidget *parent = nullptr);

    // The index of the first step not done, or -1 when all are (an empty list included).
    static int nextStepIndex(const QList<StartStep> &steps);

private:
    QWidget *buildHeader(int done, int total, int next, bool expanded);
    QWidget *buildRow(const StartStep &step, bool isNext);
    QWidget *buildFinish();

    QList<StartStep> _steps;
    std::function<void()> _onToggle;
    std::function<void()> _onDismiss;
};

} // namespace ui
