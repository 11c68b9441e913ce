/*
 * Gives each button test a new exposed window with one qvButton, access to the nested button that
 * takes simulated input, and a count of tooltip windows.
 */
#pragma once

#include "button/qvButton.h"
#include "platform/ui/TooltipWindow.h"
#include "platform/ui/ctButton.h"
#include "platform/ui/ctFrame.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A shown window holding one qvButton, 75 x 23 pixels.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        // The window owns the button as its parent, so the raw pointer must not be deleted.
        button = new qvButton(window.get());
        button->setGeometry(10, 10, 75, 23);
        window->show();
        // A failed assertion here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    [[nodiscard]] platform::ui::ctButton* inner() const { return button->button(); }

    static int tipWindows() {
        int n = 0;
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget* w : widgets) {
            n += qobject_cast<platform::ui::TooltipWindow*>(w) ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<QWidget> window;
    qvButton* button = nullptr;
};
