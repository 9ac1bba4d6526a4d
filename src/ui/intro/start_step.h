#pragma once

// One step of the getting-started checklist, as the POS screen supplies it.

#include <QString>

#include <functional>

namespace ui {

struct StartStep
{
    QString id; // names the row: "gs-<id>", "gs-<id>-skip", "gs-<id>-go"
    QString icon; // Material icon name, shown until the step is done
    QString title;
    QString subtitle; // shown only while not done
    QString actionLabel;
    bool done = false;
    std::function<void()> onGo;
    std::function<void()> onSkip; // empty: the step cannot be skipped
};

} // namespace ui
