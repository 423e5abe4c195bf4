// The print path's two dialogs: where the report goes (PrintDirectionDialog) and, for a report with
// a date range, which range (DateRangeDialog). Both end by running the report (SendChosenReport) or
// by closing without printing anything.
#pragma once

namespace deckrun {

// The Print Direction dialog for the report in the RWSETUP record buffer. PRINT_DESTINATION is
// blank each time it opens. Esc or " Cancel " closes it without printing; reaching its end runs
// DateRangeDialog when the definition's date range is "Y", else SendChosenReport.
void PrintDirectionDialog();

// The Date Range dialog: shows the stored range, takes a start and an end date (both required;
// a month and day alone get the nearest year, keypad + and - move a date by one day), stores the
// range in the definition with the changed-by-another-station check, then runs SendChosenReport.
// Esc or " Cancel " stores nothing, prints nothing and leaves the record buffer as it was.
void DateRangeDialog();

}  // namespace deckrun
