// The short guide that F1 opens beside the window: what each box and button does, the
// keys, the limits of a plan, the program's version and its licence.
#pragma once

#include <QDialog>

namespace ui {

class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
};

// The guide's text, as HTML.
QString HelpText();

} // namespace ui
