#pragma once

#include "foundation/ProgramState.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ProgramEnd.h"
#include "support/ClickButton.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

// A fresh program state per test, and the window layer's hooks pointed at
// the test: program ends are recorded, message boxes and modal windows are
// answered by the test's own presenters.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramState = ProgramStateRecord{};
        platform::ui::setEndHandler([this](int code) { endCodes.push_back(code); });
        platform::ui::setMessageBoxPresenter([this](const platform::ui::MessageBoxRequest& r) {
            boxes.push_back(r);
            return platform::ui::MsgBoxResult::OK;
        });
    }
    void TearDown() override {
        platform::ui::setModalPresenter({});
        platform::ui::setMessageBoxPresenter({});
        platform::ui::setEndHandler({});
        // Unloaded windows are deleted once control is back in an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramState = ProgramStateRecord{};
    }

    std::vector<int> endCodes;
    std::vector<platform::ui::MessageBoxRequest> boxes;
};
