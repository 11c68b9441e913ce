#pragma once

#include <QTest>
#include <QWidget>

// Clicks a push button of the program's windows as a user does: a left press
// and release on the innermost widget at its centre.
inline void clickButton(QWidget* button) {
    const QPoint centre = button->rect().center();
    QWidget* target = button->childAt(centre);
    if (target == nullptr) {
        target = button;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(button, centre));
}
