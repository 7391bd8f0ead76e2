// src/toolkit/ui/print_job.h: starting the print job with the print dialog, on a printer or into a PDF file.
#pragma once

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace vexa {

/// Shows the print dialog for |owner| (printer, page size, copies and collation; "Print to File"
/// writes a PDF file) and opens the print job (OpenPrintJob) on the chosen printer. Answers the
/// number of copies the caller prints (1), 0 when the user cancelled or the job could not start.
/// Pages are kept until EndPrint: committed, they go to the printer or file together; dropped,
/// nothing is printed or written.
[[nodiscard]] int BeginPrint(QWidget* owner);

/// Stands in for the print dialog of BeginPrint: it sets up |printer| (for instance PDF output into a
/// file) and answers true to print, false as a cancelled dialog does.
using PrintDialogHook = std::function<bool(QPrinter& printer)>;

/// Makes BeginPrint call |hook| instead of showing the dialog; an empty hook shows the dialog again.
/// For tests, which cannot answer a system dialog.
void SetPrintDialogHook(PrintDialogHook hook);

/// The painter of the current page of the open print job on a printer (begun by BeginPrint), for
/// drawings that are no text (graphs); device pixels as the print engine counts them. Null when no such
/// job is open or no page is started (StartPrintPage starts one). Whoever changes its pen, brush or font
/// puts them back.
[[nodiscard]] QPainter* PrintPagePainter();

}  // namespace vexa
