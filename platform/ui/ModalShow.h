#pragma once

#include <functional>

class QWidget;

// Showing windows modally (the caller waits in a nested event loop until the
// window is closed, hidden or destroyed) and modelessly (the caller goes on).
namespace platform::ui {

// Shows the window application-modal, without an owner, and returns when it
// has closed. A QDialog runs its own exec(); any other widget gets a local
// event loop that ends when the widget hides or is destroyed. Returns the
// dialog's result (0 for a plain widget). Raises RuntimeError 91 for a null
// window.
int ShowModal(QWidget* window);

// Shows the window without modality and returns at once.
void ShowModeless(QWidget* window);

// Tests (and only tests) answer modal windows through a presenter: it is
// called with the window once its modal loop is running, and closes or
// otherwise works the window. Nested modal shows call it again for the inner
// window. Returns the previous presenter; an empty one restores plain showing.
using ModalPresenter = std::function<void(QWidget* window)>;
ModalPresenter setModalPresenter(ModalPresenter presenter);

// A window that runs a modal loop of its own (a pop-up menu's exec) is
// handed to the presenter the same way: call this right before the loop.
void PresentModal(QWidget* window);

} // namespace platform::ui
