#pragma once

// The transition with which the splash hands over to the next page:
//     Navigator::of(this)->replace(ui::introRoute(new NextPage(...), clock));
// Over 650 ms from the call the page fades in and shrinks from 1.08 times its size to its
// own, both along an ease-out cubic curve; afterwards the page carries no effect at all. A
// page that has a graphics effect of its own keeps it and appears without the transition.

class QWidget;

namespace base {
class Clock;
}

namespace ui {

constexpr int kIntroRouteMs = 650;

// Gives `page` back, with the transition running on `clock`.
QWidget *introRoute(QWidget *page, base::Clock &clock);

} // namespace ui
