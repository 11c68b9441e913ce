// A stand-in for another running copy of the main program: it registers as a
// running copy, says whether it saw another one, and runs until its standard
// input closes.
#include "platform/shell/PreviousInstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::shell::InstanceMarker marker(QStringLiteral("zembra"));
    std::printf("previous=%d\nready\n", marker.previousInstance() ? 1 : 0);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
