#pragma once

#include "foundation/ProgramState.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/WorkArea.h"
#include "shell/main_window/frmUploadTo.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A fresh program state in a program folder of the test's own, with the
// shipped files installed; program ends, shell opens and message boxes are
// recorded, never carried out. The window is unloaded after each test.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramState = ProgramStateRecord{};
        folder_ = std::make_unique<TempProgramFolder>();
        folder_->installShippedFiles();
        ProgramState.strAppDataPath = folder_->programFolder();
        ProgramState.strResourcesPath = ProgramState.strAppDataPath + QStringLiteral("Resources/");
        ProgramState.strDataPath = ProgramState.strAppDataPath + QStringLiteral("Data/");
        ProgramState.strSettingsFile = ProgramState.strDataPath + QStringLiteral("Settings.xml");
        // As the start routine sets it: the program's own pages may open.
        platform::shell::setOwnPagesFolder(ProgramState.strResourcesPath);
        ProgramState.blnInternetOK = true;
        ProgramState.intMaxPhotos = 100;
        platform::ui::setEndHandler([this](int code) { ends.append(code); });
        platform::shell::setShellRecorder(
            [this](const QString& verb, const QString& target, const QStringList&) {
                opened.append(verb + QLatin1Char(' ') + target);
                return platform::shell::ShellOpenResult::Opened;
            });
        platform::ui::setWorkAreaProvider([] { return std::optional<QRect>(QRect(0, 0, 1280, 768)); });
    }

    void TearDown() override {
        frmUploadTo::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::ui::setEndHandler({});
        platform::shell::setShellRecorder({});
        platform::shell::setOwnPagesFolder(QString());
        platform::ui::setMessageBoxPresenter({});
        platform::ui::setWorkAreaProvider({});
        ProgramState = ProgramStateRecord{};
        folder_.reset();
    }

    // Writes the programs' service configuration with this [Maker] section.
    void writeMaker(const QByteArray& lines) {
        // The section header is added here: callers pass only key lines, each with its own
        // newline, and empty input leaves an empty section. The tests call this before they load
        // the window.
        folder_->writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), "[Maker]\n" + lines);
    }

    [[nodiscard]] TempProgramFolder& folder() { return *folder_; }

    QList<int> ends;
    QStringList opened;

private:
    std::unique_ptr<TempProgramFolder> folder_;
};
