#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;
class qvButton;

// The push button of the shared small windows (the skinned qvButton), made
// in one place so that every window's buttons look the same.
using DialogButton = qvButton;

// A button with the caption, a child of the parent; position it in twips.
[[nodiscard]] DialogButton* MakeDialogButton(QWidget* parent, const QString& caption);

// Calls the handler on each Click of the button, for as long as the context
// object lives.
void OnDialogButtonClick(DialogButton* button, QObject* context, std::function<void()> handler);

[[nodiscard]] QString DialogButtonCaption(const DialogButton* button);
void SetDialogButtonCaption(DialogButton* button, const QString& caption);
