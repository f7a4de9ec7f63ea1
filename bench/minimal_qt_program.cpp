// The yardstick of the host's start-up benchmark: the least a Qt Widgets program does for the
// host's two commands. "--version" prints its version as the host does (QCoreApplication and
// QCommandLineParser, no window system); "--shot OUT.png" opens one window of the host's size,
// draws a few lines and a text in it, grabs it and writes it as PNG.
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstring>

namespace {

class Drawing : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawLine(0, 0, width(), height());
    painter.drawLine(0, height(), width(), 0);
    painter.drawText(20, 30, QStringLiteral("minimal"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationVersion("1.0");
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    parser.addVersionOption();
    parser.process(core);  // prints the version and exits
    return 0;
  }
  if (argc != 3 || std::strcmp(argv[1], "--shot") != 0) return 2;
  QApplication app(argc, argv);
  Drawing window;
  window.resize(1000, 720);
  window.show();
  return window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
