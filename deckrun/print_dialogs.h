// The print path's two dialogs: where the report goes (REPSETUP) and, for a report with a date
// range, which range (DATEFORM). Both end by running the report (CREATEARF) or by closing
// without printing anything.
#pragma once

namespace deckrun {

// The Print Direction dialog for the report in the RWSETUP record buffer. PRINT_DESTINATION is
// blank each time it opens. Esc or " Cancel " closes it without printing; reaching its end runs
// DATEFORM when the definition's date range is "Y", else CREATEARF.
void REPSETUP();

// The Date Range dialog: shows the stored range, takes a start and an end date (both required;
// a month and day alone get the nearest year, keypad + and - move a date by one day), stores the
// range in the definition with the changed-by-another-station check, then runs CREATEARF. Esc
// or " Cancel " stores nothing, prints nothing and leaves the record buffer as it was.
void DATEFORM();

}  // namespace deckrun
