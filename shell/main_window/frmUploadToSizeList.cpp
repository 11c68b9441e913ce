// The upload-size list: four sizes, each item's data its size. Only the
// user's choice changes the upload size; the selection made at load does not
// (a stored size that is not in the list stays in force until the user
// chooses).
#include "foundation/ProgramState.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ctCombo.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/walk/frmNote.h"

void frmUploadTo::fillUploadSizes() {
    cboUploadSize_->Clear();
    const struct {
        const char16_t* text;
        std::int32_t size;
    } sizes[] = {
        {u"Original size (slowest upload)", 0},
        {u"Large: 1600 pixels", 1600},
        {u"Recommended: 1024 pixels", 1024},
        {u"Small: 800 pixels", 800},
    };
    for (const auto& s : sizes) {
        cboUploadSize_->AddItem(QString::fromUtf16(s.text));
        cboUploadSize_->setItemData(cboUploadSize_->ListCount() - 1, s.size);
    }
}

void frmUploadTo::selectUploadSize() {
    const bool before = ProgramState.blnDontShowNote;
    ProgramState.blnDontShowNote = true;
    const std::int32_t size = ProgramState.lngUploadSize;
    cboUploadSize_->setListIndex(size == 0 ? 0 : size == 1600 ? 1 : size == 1024 ? 2 : 3);
    ProgramState.blnDontShowNote = before;
}

void frmUploadTo::cboUploadSize_Change(int index) {
    // The list reports every choice, also of the entry already shown: the
    // note is for a change to the slowest size, not for choosing it again.
    const bool toOriginal = index == 0 && cboUploadSize_->PreviousIndex() != 0;
    if (toOriginal && !ProgramState.blnDontShowNote) {
        showImportantNote();
    }
    ProgramState.lngUploadSize = cboUploadSize_->ItemData(cboUploadSize_->ListIndex());
}

void frmUploadTo::showImportantNote() {
    (void)platform::ui::ShowModal(&frmNote::Get());
}
