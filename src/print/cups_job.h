// Hands a finished PDF document to a CUPS queue as one job, with the settings the user
// chose for that printer in the printer dialog.
#pragma once

#include <QString>

class QPrinter;

namespace print {

// True when the printing system took the job. On false (the queue rejects jobs or is
// gone, the scheduler does not answer) no job is left behind.
bool SubmitToQueue(const QPrinter &printer, const QString &pdfPath, const QString &title);

} // namespace print
