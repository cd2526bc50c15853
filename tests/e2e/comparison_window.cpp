// The comparison table standing alone in a window of its own, for the end-to-end test:
//   comparison_window AMOUNT RATE YEARS [COSTS]
// shows the comparison of the monthly plan of those numbers (with upfront costs when
// given) until it is closed.
#include "comparison/comparison_view.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("confronto"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        return 2;
    }
    loan::PlanRequest request{arguments[1].toStdString(), arguments[2].toStdString(),
                              arguments[3].toStdString(), loan::Frequency::Monthly,
                              loan::PaymentTiming::EndOfPeriod};
    if (arguments.size() > 4) {
        request.upfrontCosts = arguments[4].toDouble();
    }
    comparison::ComparisonView view;
    view.setWindowTitle(QStringLiteral("Confronto"));
    view.setRequest(request);
    view.resize(900, 560);
    view.show();
    return QApplication::exec();
}
