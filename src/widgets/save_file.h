// Where the window saves a plan's files (a PDF, an export) and the dialog that asks.
//
// Both propose the same name, made from the plan (loan::PlanFileName) with the suffix of
// the format, in the same folder: the one used last for either, otherwise the user's
// Documents folder. In the dialog the name's suffix follows the format: a name without
// one of the formats' suffixes gets the chosen format's before the dialog looks for an
// existing file, so that it asks before replacing one; a name that is an existing
// device, pipe or other file that is not a regular one is taken as typed, since the
// plan is written into it. The dialog is Qt's own, so these rules and the window's text
// size hold on every desktop.
#pragma once

#include "calc/plan.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

class QWidget;

namespace widgets {

// A format the dialog offers: its filter, as the dialog lists it, and its suffix.
struct SaveFormat {
    const char *filter; // "Documenti PDF (*.pdf)"
    const char *suffix; // "pdf"
};

// What the user settled on: the path and the format, an index into the formats offered.
struct SaveChoice {
    QString path;
    std::size_t format = 0;
};

// The path a typed name stands for when the dialog offers `formats` with `chosen`
// selected: a name ending in one of the formats' suffixes keeps it and takes that
// format; an existing file that is not a regular one (a device, a pipe) is taken as it
// is, in the chosen format; any other name gets the chosen format's suffix.
SaveChoice SettleName(const QString &path, std::span<const SaveFormat> formats, std::size_t chosen);

// Asks where to save, proposing `proposed` (a whole path) in the first format; nothing
// when the user cancelled. An existing regular file is replaced only when the user says
// so.
std::optional<SaveChoice> AskWhereToSave(QWidget *parent, const QString &title,
                                         const QString &proposed,
                                         std::span<const SaveFormat> formats);

// A PDF: the one format offered for it, and the dialog asking where to save one ("Salva
// come PDF"); empty when the user cancelled.
inline constexpr std::array<SaveFormat, 1> kPdfFormat = {{{"Documenti PDF (*.pdf)", "pdf"}}};
QString AskForPdfFile(QWidget *parent, const QString &proposed);

// The same for formats that stand for the values of `values`, one each: the path and the
// value chosen, as a Target {path, value}.
template <typename Target, typename Value, std::size_t N>
std::optional<Target> AskForTarget(QWidget *parent, const QString &title, const QString &proposed,
                                   const std::array<SaveFormat, N> &formats,
                                   const std::array<Value, N> &values) {
    const std::optional<SaveChoice> choice = AskWhereToSave(parent, title, proposed, formats);
    if (!choice) {
        return std::nullopt;
    }
    return Target{choice->path, values[choice->format]};
}

// The folder files are proposed in: the last one used, else Documents, else the home
// folder. Where the application has an organisation name (the program sets one; a test
// sets none and starts afresh) the folder is kept in its settings, for the next run and
// every window.
class SaveFolder {
public:
    // The path proposed for a file named `name` with the given suffix.
    QString Proposal(const QString &name, const char *suffix) const;
    // The same for a file of the plan (loan::PlanFileName).
    QString Proposal(const loan::Plan &plan, const char *suffix) const;
    // Remembers the folder of a path the user chose.
    void Remember(const QString &path);

private:
    QString folder_; // empty until the user chose one
};

} // namespace widgets
