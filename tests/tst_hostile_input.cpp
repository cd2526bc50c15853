// Whatever is pasted into an input box, every button ends its command cleanly: the
// program keeps running and never shows "nan" or "inf".
#include "ui/main_window.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

bool Showable(const QString &text) {
    return !text.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
           !text.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyButtonEndsCleanly_data();
    void everyButtonEndsCleanly();

private:
    template <typename T> T *Control(const QString &name) { return m_fixture.Control<T>(name); }
    QString ProblemsShownBy(int panel);

    WindowFixture m_fixture;
};

void TestHostileInput::init() {
    m_fixture.Open();
}

void TestHostileInput::cleanup() {
    m_fixture.Close();
}

// What the panel shows that no number should: result boxes and every grid cell.
QString TestHostileInput::ProblemsShownBy(int panel) {
    const QString digit = QString::number(panel);
    for (const char *name : {"instalmentBox", "monthlyEquivalentBox", "totalBox", "interestBox"}) {
        const QString text = Control<QLineEdit>(name + digit)->text();
        if (!Showable(text))
            return QStringLiteral("%1%2 shows %3").arg(name, digit, text);
    }
    const QAbstractItemModel *model = Control<QTableView>("scheduleGrid" + digit)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString text = model->index(row, column).data().toString();
            if (!Showable(text))
                return QStringLiteral("grid row %1 shows %2").arg(row).arg(text);
        }
    }
    return {};
}

void TestHostileInput::everyButtonEndsCleanly_data() {
    QTest::addColumn<QString>("pasted");
    QTest::newRow("comma and letters") << "12,5 abc";
    QTest::newRow("minus sign") << "-5";
    QTest::newRow("exponent beyond a double") << "1e400";
    QTest::newRow("twenty digits") << "99999999999999999999";
    QTest::newRow("zero") << "0";
    QTest::newRow("lone point") << ".";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks first") << "  7";
    QTest::newRow("percent sign") << "5%";
    QTest::newRow("other digits") << "١٢٣";
    QTest::newRow("rate of -100 % a month") << "-1200";
    QTest::newRow("one instalment too many") << "2730.5";
    QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('7'));
}

void TestHostileInput::everyButtonEndsCleanly() {
    QFETCH(QString, pasted);
    for (int panel : {1, 2}) {
        const QString digit = QString::number(panel);
        for (const char *box : {"amountBox", "rateBox", "yearsBox"}) {
            // Sound values in the panel, then the pasted text in one box.
            Control<QLineEdit>("amountBox" + digit)->setText("100000");
            Control<QLineEdit>("rateBox" + digit)->setText("5");
            Control<QLineEdit>("yearsBox" + digit)->setText("20");
            QLineEdit *target = Control<QLineEdit>(box + digit);
            target->selectAll();
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            // A line edit holds at most 32767 characters; the rest of a paste is dropped.
            QCOMPARE(target->text(), pasted.left(target->maxLength()));

            for (const char *button : {"semiannualButton", "annualButton", "monthlyButton"}) {
                QTest::mouseClick(Control<QPushButton>(button + digit), Qt::LeftButton);
                const QString problem = ProblemsShownBy(panel);
                QVERIFY2(
                    problem.isEmpty(),
                    qPrintable(
                        QStringLiteral("%1 after %2%3 with %4").arg(problem, button, digit, box)));
            }

            // The print ends either with a document or with one message: the printer
            // warning, or that there is no plan to print.
            m_fixture.warnings.clear();
            QFile::remove(m_fixture.pdf);
            QTest::mouseClick(Control<QPushButton>("printButton" + digit), Qt::LeftButton);
            const bool printed = QFile(m_fixture.pdf).size() > 0;
            QVERIFY2(printed != (m_fixture.warnings.size() == 1),
                     qPrintable(QStringLiteral("print of panel %1 with %2: %3 warnings")
                                    .arg(digit, box)
                                    .arg(m_fixture.warnings.size())));
            QVERIFY(m_fixture.window->isVisible());
        }
    }
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"
