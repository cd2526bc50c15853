// A result box: a single-line box the user can read, select and copy from, but not
// type into. A screen reader is told just that: text that is not editable.
#pragma once

#include <QLineEdit>

class QAccessibleInterface;

namespace widgets {

class ReadOnlyBox : public QLineEdit {
    Q_OBJECT

public:
    explicit ReadOnlyBox(QWidget *parent = nullptr);
};

// The accessible interface of a ReadOnlyBox; null for any other object. For
// QAccessible::installFactory.
QAccessibleInterface *ReadOnlyBoxAccessible(const QString &className, QObject *object);

} // namespace widgets
