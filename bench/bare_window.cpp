// The yardstick of the program's start-up: a bare Qt Widgets program, a main window with
// three line edits and a table, and on F6 a second window just as bare, opened as the
// program opens its second window (shown, raised, activated; hidden again on close).
// It does nothing else, and links Qt Widgets alone. Built twice: as a program, and as a
// module that bench/bare_window_host.cpp loads as the program loads its window.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QWidget *BareContent(QWidget *parent) {
    auto *content = new QWidget(parent);
    auto *layout = new QVBoxLayout(content);
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(new QLineEdit(content));
    }
    auto *table = new QTableView(content);
    table->setModel(new QStandardItemModel(0, 5, table));
    layout->addWidget(table);
    return content;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int BareWindowMain(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setCentralWidget(BareContent(&window));

    QWidget *second = nullptr;
    auto *open = new QShortcut(QKeySequence(Qt::Key_F6), &window);
    QObject::connect(open, &QShortcut::activated, &window, [&window, &second] {
        if (second == nullptr) {
            second = BareContent(&window);
            second->setWindowFlag(Qt::Window);
            second->setWindowTitle(QStringLiteral("Bare second window"));
        }
        second->show();
        second->raise();
        second->activateWindow();
    });

    window.show();
    return QApplication::exec();
}

#ifndef BARE_WINDOW_MODULE
int main(int argc, char *argv[]) {
    return BareWindowMain(argc, argv);
}
#endif
