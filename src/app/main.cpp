// vexlo-pos: the counter application.

#include "app/guarded_application.h"
#include "app/program.h"

// The application object is built first and outlives runProgram(), which supplies the exit code.
int main(int argc, char *argv[])
{
    app::GuardedApplication application(argc, argv);
    return app::runProgram(application);
}
