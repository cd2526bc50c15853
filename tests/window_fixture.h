// The window as the tests open it: shown and active, with the printer dialog replaced by
// a chooser that prints into a PDF file and the message boxes replaced by a record of
// them. Every window test opens it in init() and closes it in cleanup(), so that a
// failed check leaves nothing behind for the next.
#pragma once

#include "ui/main_window.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Runs `answer` on the first visible top-level widget of type T, as soon as one shows
// (polling, so it also runs inside the event loop of a modal dialog or menu). Gives up
// after ten seconds.
template <typename T> inline void WhenShown(std::function<void(T *)> answer) {
    auto *timer = new QTimer;
    auto *waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer] {
        T *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                shown = t;
        }
        if (shown || ++*waited > 1000) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            if (shown)
                answer(shown);
        }
    });
    timer->start(10);
}

class WindowFixture {
public:
    // Opens a new window; results are written with a point, whatever the machine's locale.
    void Open() {
        QLocale::setDefault(QLocale::c());
        dir_ = std::make_unique<QTemporaryDir>();
        pdf = dir_->filePath(QStringLiteral("plan.pdf"));
        chooserAccepts = true;
        chooserCalls = 0;
        warnings.clear();
        window = std::make_unique<ui::MainWindow>();
        window->SetPrinterChooser([this](QPrinter &printer) {
            ++chooserCalls;
            QFile::remove(pdf);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return chooserAccepts;
        });
        window->SetWarningFunction([this](const QString &text, const QString &title) {
            warnings << Warning(text, title);
        });
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void Close() {
        window.reset();
        dir_.reset();
        QLocale::setDefault(QLocale::c());
    }

    // A message box as the record holds it.
    static QString Warning(const QString &text, const QString &title) {
        return title + QStringLiteral(": ") + text;
    }

    // A control by its name; no test can go on without it.
    template <typename T> T *Control(const QString &name) const {
        T *control = window->findChild<T *>(name);
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }

    std::unique_ptr<ui::MainWindow> window;
    QString pdf;                // where every print goes
    bool chooserAccepts = true; // false: the user cancels the printer dialog
    int chooserCalls = 0;
    QStringList warnings; // "title: text" of every message box shown

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
