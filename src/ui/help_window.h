// The guide that F1 opens beside the window: the user guide of the sources' docs/ folder
// (Markdown, built into the program), the pages it links to, and the program's version.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

namespace ui {

class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
};

// Where the guide lives inside the program.
QUrl GuideAddress();

// The anchor the web's Markdown readers give a heading, which the window gives it too, so
// that a link to a section works in both: lower case, letters, digits, '-' and '_' kept,
// each blank a '-', everything else dropped.
QString HeadingAnchor(const QString &heading);

} // namespace ui
