// Starts an asynchronous request to the address given as its argument, then
// ends the program through platform::ui::End(7) as soon as a line arrives on
// standard input, while the request still runs.
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/ProgramEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    platform::msxml::XMLHTTP http;
    http.open(QStringLiteral("GET"), QString::fromLocal8Bit(argv[1]), true);
    http.setOnReadyStateChange([] { std::_Exit(3); }); // the request must still run
    http.send();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] { platform::ui::End(7); });
    std::puts("sent");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
