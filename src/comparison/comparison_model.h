// The comparison table as a Qt model: a row per rate, a column per duration, the
// headers "5,00 %" and "20 anni". Texts are made when a view asks for them, so a table
// of 200 x 200 cells is shown at once.
//
// The request's own cell (its rate and its duration) is marked in bold on a coloured
// ground, its headers in bold, and for a screen reader its text ends in ", piano
// attuale". A cell with no plan is empty: its reason is its tooltip and what a screen
// reader reads.
#pragma once

#include "calc/comparison.h"

#include <QAbstractTableModel>

#include <string>

namespace comparison {

// What the cells of a request's table are called: "Rata", "Interessi", "Totale", "TAEG";
// for an Italian plan, whose instalments fall, its instalment is the first, "Prima rata".
QString ValueTitle(const loan::PlanRequest &request, loan::ComparedValue value);

// Said after the current plan's cell by a screen reader, and as its tooltip.
inline const QString kCurrentPlanText = QStringLiteral("piano attuale");

class ComparisonModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Whether a cell, or a header, is the request's own (bool).
    static constexpr int kCurrentPlanRole = Qt::UserRole + 1;

    explicit ComparisonModel(QObject *parent = nullptr);

    // Shows a new table, its numbers written with the decimal separator given. The
    // request the table compares gives, for an Italian plan whose first instalments
    // the cells show, each cell's last instalment as its tooltip.
    void SetComparison(loan::Comparison comparison, std::string decimalSeparator,
                       loan::PlanRequest request = {});
    const loan::Comparison &Comparison() const { return comparison_; }
    const std::string &DecimalSeparator() const { return decimalSeparator_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The texts as shown: a cell's, a rate's header ("5,00 %"), a duration's ("20 anni").
    QString CellText(int row, int column) const;
    QString RateHeader(int row) const;
    QString YearsHeader(int column) const;

private:
    bool IsCurrent(int row, int column) const;
    // "Ultima rata: 10500,00" for a cell of an Italian plan's first instalments; empty
    // otherwise.
    QString LastInstalmentText(int row, int column) const;

    loan::Comparison comparison_;
    std::string decimalSeparator_ = ".";
    loan::PlanRequest request_;
};

} // namespace comparison
