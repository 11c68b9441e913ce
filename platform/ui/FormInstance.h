#pragma once

#include <QPointer>
#include <QWidget>

// "Each window exists once, is created on first use and is unloaded when it
// closes": one slot per window class holds the live instance. Unloading
// empties the slot at once (so the next use creates a fresh window) and
// deletes the window once control is back in the event loop, which lets a
// window unload itself from its own handlers and from inside its modal loop.
namespace platform::ui {

template <typename Form> class FormInstance {
public:
    // The live window, created (hidden) when there is none.
    [[nodiscard]] static Form& Get() {
        if (slot().isNull()) {
            slot() = new Form();
        }
        return *slot();
    }

    [[nodiscard]] static bool IsLoaded() { return !slot().isNull(); }

    // Unloads the live window, if any: hides it and schedules its deletion.
    static void Unload() {
        QPointer<Form> live = slot();
        slot().clear();
        if (live) {
            live->hide();
            live->deleteLater();
        }
    }

    // Unloads exactly this window when it is the live one (a window that
    // closes itself calls this).
    static void Unload(Form* self) {
        if (slot().data() == self) {
            Unload();
        } else if (self != nullptr) {
            self->hide();
            self->deleteLater();
        }
    }

private:
    static QPointer<Form>& slot() {
        static QPointer<Form> s;
        return s;
    }
};

} // namespace platform::ui
