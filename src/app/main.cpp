#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Vantrell is built. The main window is not built yet; "
                           "the libraries and the headless runner bench/vantrell-run are.\n";
    return 0;
}
