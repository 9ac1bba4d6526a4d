// The program's side of cold_start_bench: the program as `main` runs it (app::runProgram),
// linked as the program is. Writes "window" once its first top-level window has been painted
// and "frame" once the intro has painted its first frame, then ends at once.

#include "app/guarded_application.h"
#include "app/program.h"
#include "ui/intro/app_intro.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Writes `line` at once, and ends the probe after the last line without tearing anything down
// (what is measured ends with the line).
void probeLine(const char *line, bool last)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (last)
        std::_Exit(0);
}

// Watches every paint for the first top-level window painted and the intro's first frame.
class FirstPaintProbe : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        // Each line goes out once this paint is done, on the loop's next turn.
        if (!_window && widget->isWindow()) {
            _window = true;
            QMetaObject::invokeMethod(this, [] { probeLine("window", false); }, Qt::QueuedConnection);
        }
        auto *intro = qobject_cast<ui::AppIntro *>(widget);
        if (!_frame && intro && intro->player()->framesShown() > 0) {
            _frame = true;
            QMetaObject::invokeMethod(this, [] { probeLine("frame", true); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool _window = false;
    bool _frame = false;
};

} // namespace

int main(int argc, char **argv)
{
    app::GuardedApplication application(argc, argv);
    FirstPaintProbe probe;
    application.installEventFilter(&probe);
    return app::runProgram(application);
}
