// The program's side of cold_start_bench: the program as `main` runs it (app::runProgram),
// linked as the program is. Writes "window <ms>" once its first top-level window has been
// painted and "frame <ms>" once the intro has painted its first frame, each with the time since
// its main began, then ends at once.

#include "app/guarded_application.h"
#include "app/program.h"
#include "ui/intro/app_intro.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Writes `line` and the time since main at once, and ends the probe after the last line
// without tearing anything down (what is measured ends with the line).
void probeLine(const char *line, const QElapsedTimer &sinceMain, bool last)
{
    std::fprintf(stdout, "%s %.3f\n", line, double(sinceMain.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    if (last)
        std::_Exit(0);
}

// Watches every paint for the first top-level window painted and the intro's first frame.
class FirstPaintProbe : public QObject
{
public:
    explicit FirstPaintProbe(const QElapsedTimer &sinceMain)
        : _sinceMain(sinceMain)
    { }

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
            QMetaObject::invokeMethod(
                    this, [this] { probeLine("window", _sinceMain, false); }, Qt::QueuedConnection);
        }
        auto *intro = qobject_cast<ui::AppIntro *>(widget);
        if (!_frame && intro && intro->player()->framesShown() > 0) {
            _frame = true;
            QMetaObject::invokeMethod(
                    this, [this] { probeLine("frame", _sinceMain, true); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    const QElapsedTimer &_sinceMain;
    bool _window = false;
    bool _frame = false;
};

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    app::GuardedApplication application(argc, argv);
    FirstPaintProbe probe(sinceMain);
    application.installEventFilter(&probe);
    return app::runProgram(application);
}
