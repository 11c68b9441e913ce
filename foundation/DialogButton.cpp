/*
 * Builds the red, bold push button of the small windows and wraps its click and caption access, so
 * that callers need no QPushButton calls of their own.
 */
#include "foundation/DialogButton.h"

#include "platform/ui/DialogStyle.h"

#include <QPushButton>

DialogButton* MakeDialogButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    // The object name is taken from the first caption; SetDialogButtonCaption changes only the
    // visible text, so the name stays as it was.
    button->setObjectName(caption);
    button->setFont(platform::ui::DialogFont(10, true));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; border: 1px solid #8E0404; border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #DA2A2A, stop:1 #B00505); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E84444, stop:1 "
        "#C10606); }"
        "QPushButton:pressed { background: #8E0404; }"
        "QPushButton:focus { outline: none; }"));
    return button;
}

void OnDialogButtonClick(DialogButton* button, QObject* context, std::function<void()> handler) {
    // The lambda owns the handler and drops the signal's checked argument.
    QObject::connect(button, &QPushButton::clicked, context, [h = std::move(handler)] { h(); });
}

QString DialogButtonCaption(const DialogButton* button) {
    return button->text();
}

void SetDialogButtonCaption(DialogButton* button, const QString& caption) {
    button->setText(caption);
}
