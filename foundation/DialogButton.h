#pragma once

#include <QString>
#include <functional>

class QObject;
class QPushButton;
class QWidget;

// The push button of the shared small windows, made in one place so that
// every window gets the same button and its kind can change here alone.
using DialogButton = QPushButton;

// A button with the caption, a child of the parent; position it in twips.
[[nodiscard]] DialogButton* MakeDialogButton(QWidget* parent, const QString& caption);

// Calls the handler on each click of the button (the left mouse button or
// the keyboard), for as long as the context object lives.
void OnDialogButtonClick(DialogButton* button, QObject* context, std::function<void()> handler);

[[nodiscard]] QString DialogButtonCaption(const DialogButton* button);
void SetDialogButtonCaption(DialogButton* button, const QString& caption);
