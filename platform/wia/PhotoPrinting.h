#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;

namespace platform::wia {

// The acquisition library's vector of items, as the printing wizard takes
// its list of files.
class Vector final {
public:
    void Add(const QString& item) { items_.append(item); }
    [[nodiscard]] int Count() const { return int(items_.size()); }
    [[nodiscard]] const QStringList& items() const { return items_; }

private:
    QStringList items_;
};

// The acquisition library's common dialog, for its photo-printing wizard.
class CommonDialog final {
public:
    // Shows the system's print dialog modally (through platform::ui::ShowModal)
    // and, when the user accepts it, prints every file of the list in order,
    // one photo a page. Returns when printing has finished or the user
    // cancelled; the number of pages printed (0 when cancelled). The files
    // that could not be printed are put in leftOut, when given.
    int ShowPhotoPrintingWizard(const Vector& files, QStringList* leftOut = nullptr);
};

// Prints the photos on the printer, one a page, in the list's order: each is
// decoded at the size it takes on the page (never above 300 dots an inch),
// kept upright as its viewer shows it, fitted and centred, and turned a
// quarter when that prints it larger. Copies the printer cannot make itself
// are printed here. Photos are decoded under the image check's frame limit,
// so every photo the photo set accepted can be printed. A file that is not a
// readable image (or not a regular file) is skipped and, when leftOut is
// given, named there (once, whatever the copies). Returns the number of pages
// printed.
int printPhotos(QPrinter& printer, const QStringList& files, QStringList* leftOut = nullptr);

// Tests (and only tests) get the printer after the dialog was accepted and
// before printing starts, to send the output to a file of their own.
using PrinterPreparer = std::function<void(QPrinter& printer)>;
PrinterPreparer setPrinterPreparer(PrinterPreparer preparer);

} // namespace platform::wia
