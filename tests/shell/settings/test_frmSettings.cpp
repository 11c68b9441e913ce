// Tests of the settings window: lists, tabs, OK and every other close.

#include "button/qvButton.h"
#include "foundation/ProgramVersion.h"
#include "platform/ui/ctCombo.h"
#include "shell/main_window/MainWindowFixture.h"
#include "shell/settings/frmSettings.h"
#include "support/ScriptedPresenter.h"

#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace {

// The settings window opened from the real main window's settings button.
class SettingsWindow : public MainWindowTest {
protected:
    // Replaces the note about the original size with a counter, so tests can tell how often it
    // would have been shown without a window opening.
    void SetUp() override {
        MainWindowTest::SetUp();
        frmSettings::importantNote() = [this] { ++notes; };
    }
    void TearDown() override {
        // The hook captures `this`, so it is cleared before the fixture goes; the window is
        // unloaded even when a test stopped early.
        frmSettings::importantNote() = {};
        frmSettings::Unload();
        MainWindowTest::TearDown();
    }

    // Reads the file afresh at each call and returns its raw bytes, so comparisons also notice
    // changes in layout. A file that does not open is recorded as a failure and gives an empty
    // array.
    [[nodiscard]] static QByteArray settingsBytes() {
        QFile file(ProgramState.strSettingsFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The document as it should be with only the two elements changed.
    [[nodiscard]] static QByteArray withValues(QByteArray bytes, int size, int skin) {
        // Nothing is replaced when the searched text is absent, so the document passed in has to
        // hold size 1024 and skin 0. For 800 and 2 the result has <UploadSize>800</UploadSize> and
        // <Skin>2</Skin>.
        bytes.replace("<UploadSize>1024</UploadSize>",
                      "<UploadSize>" + QByteArray::number(size) + "</UploadSize>");
        bytes.replace("<Skin>0</Skin>", "<Skin>" + QByteArray::number(skin) + "</Skin>");
        return bytes;
    }

    // Presses the settings button; the answer acts on the window while it is
    // shown modally.
    void openSettings(const std::function<void(frmSettings&)>& answer) {
        frmUploadTo& main = frmUploadTo::Load();
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmSettings")},
                               [answer](QWidget* w) { answer(*static_cast<frmSettings*>(w)); });
        // Returns only after the answer has closed the window, since the window is modal.
        main.btnSettings_Click();
        presenter.finish();
        // A flag left set would make the next press of the settings button skip the window.
        EXPECT_FALSE(ProgramState.blnModalOpen);
    }

    int notes = 0;
};

// A left click of the user on the button (DoClick raises nothing before one).
void press(qvButton* button) {
    const QPoint centre = button->rect().center();
    // QTest delivers the click to exactly the widget it is given, so a child lying over the centre
    // has to be addressed directly. Without one the button itself is the target and mapFrom leaves
    // the point unchanged.
    QWidget* target = button->childAt(centre);
    if (target == nullptr) {
        target = button;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(button, centre));
}

// The user's choice in a list: a selection that raises Change.
// The user's choice as Qt reports it: the entry shows, then "activated".
void choose(platform::ui::ctCombo* list, int position) {
    list->setCurrentIndex(position);
    // setCurrentIndex does not emit "activated", which Qt keeps for choices made by the user, so
    // it is raised by hand.
    Q_EMIT list->activated(position);
}

TEST_F(SettingsWindow, ListsHoldTheirEntriesAndSelectFromTheState) {
    // A size and a skin in the program state, followed by the list positions they should select.
    struct Case {
        std::int32_t size;
        std::int32_t skin;
        int sizeAt;
        int skinAt;
    };
    // An unlisted size such as 777 selects position 3, the entry for 800. An unlisted skin such as
    // 9 or -1 selects nothing, which reads as -1.
    const Case cases[] = {{800, 2, 3, 5}, {0, 0, 0, 1},    {1600, 1, 1, 0},  {1024, 5, 2, 2},
                          {777, 3, 3, 4}, {1024, 4, 2, 3}, {1024, 9, 2, -1}, {1024, -1, 2, -1}};
    for (const Case& c : cases) {
        ProgramState.lngUploadSize = c.size;
        ProgramState.lngSkin = c.skin;
        // Get builds the window from the program state, so the state has to be set before this
        // call.
        frmSettings& w = frmSettings::Get();
        EXPECT_EQ(w.cboUploadSize()->ListIndex(), c.sizeAt) << c.size;
        EXPECT_EQ(w.cboSkin()->ListIndex(), c.skinAt) << c.skin;
        ASSERT_EQ(w.cboSkin()->ListCount(), 6);
        const char* const skins[] = {"Blue", "Classic Grey", "Dark Grey", "Green", "Purple", "Red"};
        // The names are sorted, so a position is not a skin number: "Blue" at 0 carries 1 and
        // "Classic Grey" at 1 carries 0. Code must go through ItemData.
        const int skinData[] = {1, 0, 5, 4, 3, 2};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(w.cboSkin()->List(i), QString::fromLatin1(skins[i]));
            EXPECT_EQ(w.cboSkin()->ItemData(i), skinData[i]);
        }
        const int sizeData[] = {0, 1600, 1024, 800};
        ASSERT_EQ(w.cboUploadSize()->ListCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.cboUploadSize()->ItemData(i), sizeData[i]);
        }
        EXPECT_EQ(w.lblVersion()->text(),
                  QStringLiteral("Version: %1.%2").arg(ProgramMajorVersion()).arg(ProgramMinorVersion()));
        // isVisibleTo is used because the window is never shown here, and isVisible would be false
        // for each page.
        EXPECT_TRUE(w.fraSkin()->isVisibleTo(&w));
        frmSettings::Unload();
        // No event loop runs in the test, so pending deletions are carried out by asking for them
        // explicitly; the next pass then starts without leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(notes, 0);
}

// Each press must show exactly one page and mark exactly one tab, so all four are compared after
// each press. The window is not shown, yet the clicks still reach the buttons.
TEST_F(SettingsWindow, TabsShowTheirPages) {
    frmSettings& w = frmSettings::Get();
    const struct {
        int index;
        QFrame* page;
        const char* caption;
    } tabs[] = {{0, w.fraSkin(), "Skin"},
                {5, w.fraUploadSettings(), "Zembra"},
                {1, w.fraAuth(), "Authorization"},
                {3, w.fraAbout(), "About"}};
    for (const auto& tab : tabs) {
        EXPECT_EQ(w.btnMode(tab.index)->Caption(), QString::fromLatin1(tab.caption));
        press(w.btnMode(tab.index));
        for (const auto& other : tabs) {
            EXPECT_EQ(other.page->isVisibleTo(&w), other.page == tab.page) << tab.caption;
            EXPECT_EQ(w.btnMode(other.index)->BackColor(),
                      platform::ui::OleColor(other.index == tab.index ? 0xC0C0C0 : 0xFFFFFF));
        }
    }
    // No page in the table belongs to mode 2, and choosing it hides all four.
    w.btnMode_Click(2);
    for (const auto& tab : tabs) {
        EXPECT_FALSE(tab.page->isVisibleTo(&w));
    }
}

TEST_F(SettingsWindow, OkWritesBothElementsOnceAndAppliesTheSkinAtOnce) {
    const QByteArray before = settingsBytes();
    // The state is set to the values the document holds, so the differences found afterwards come
    // from this dialog.
    ProgramState.lngUploadSize = 1024;
    ProgramState.lngSkin = 0;
    frmUploadTo& main = frmUploadTo::Load();
    const QImage classic = main.grab().toImage();
    bool skinnedBeforeClose = false;
    openSettings([&](frmSettings& w) {
        choose(w.cboUploadSize(), 3); // Small: 800
        choose(w.cboSkin(), 5);       // Red
        EXPECT_EQ(ProgramState.lngSkin, 0) << "nothing changes before OK";
        press(w.btnAction());
        // Compared inside the callback, before btnSettings_Click has returned: the main window
        // must already be repainted in the new skin.
        skinnedBeforeClose = main.grab().toImage() != classic;
    });
    EXPECT_TRUE(skinnedBeforeClose);
    EXPECT_EQ(ProgramState.lngUploadSize, 800);
    EXPECT_EQ(ProgramState.lngSkin, 2);
    // Comparing whole files proves that the rest of the document stayed as it was, byte for byte.
    EXPECT_EQ(settingsBytes(), withValues(before, 800, 2));
    EXPECT_EQ(main.cboUploadSize()->ListIndex(), 3);
    EXPECT_FALSE(frmSettings::IsLoaded());
}

// Cancel, the close label, Esc and the window manager's close each leave the
// state and the document as they were.
TEST_F(SettingsWindow, EveryOtherCloseLeavesEverything) {
    const std::function<void(frmSettings&)> closes[] = {
        [](frmSettings& w) { press(w.cmdCancel()); },
        [](frmSettings& w) { Q_EMIT w.btnClose()->clicked(); },
        [](frmSettings& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](frmSettings& w) { w.close(); },
    };
    const QByteArray before = settingsBytes();
    for (const auto& close : closes) {
        ProgramState.lngUploadSize = 1024;
        ProgramState.lngSkin = 0;
        openSettings([&](frmSettings& w) {
            // Both lists are moved off their current entries first, to 1600 and Dark Grey, so
            // there is something for the close to discard.
            choose(w.cboUploadSize(), 1);
            choose(w.cboSkin(), 2);
            close(w);
        });
        EXPECT_EQ(ProgramState.lngUploadSize, 1024);
        EXPECT_EQ(ProgramState.lngSkin, 0);
        EXPECT_EQ(settingsBytes(), before);
        // The main window's list still stands on 1024, at position 2.
        EXPECT_EQ(frmUploadTo::Load().cboUploadSize()->ListIndex(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Unloaded: the next opening loads afresh.
        EXPECT_FALSE(frmSettings::IsLoaded());
        // Position 1 is Classic Grey, skin 0: the discarded choice does not reappear in a new
        // window.
        EXPECT_EQ(frmSettings::Get().cboSkin()->ListIndex(), 1);
        frmSettings::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Skin 9 is in no list entry, so nothing is selected. OK then writes the current value from the
// state, and the document changes from 0 to 9 rather than to -1.
TEST_F(SettingsWindow, OkWithNoSkinChosenKeepsTheCurrentSkin) {
    const QByteArray before = settingsBytes();
    ProgramState.lngSkin = 9;
    ProgramState.lngUploadSize = 1024;
    openSettings([](frmSettings& w) {
        EXPECT_EQ(w.cboSkin()->ListIndex(), -1);
        press(w.btnAction());
    });
    EXPECT_EQ(ProgramState.lngSkin, 9);
    EXPECT_EQ(settingsBytes(), withValues(before, 1024, 9));
}

TEST_F(SettingsWindow, FailedSaveIsReportedAndTheStateKeepsWhatItHad) {
    ProgramState.lngUploadSize = 1024;
    ProgramState.lngSkin = 0;
    frmUploadTo& main = frmUploadTo::Load();
    // A settings file whose folder cannot take the new file.
    const QString folder = ProgramState.strDataPath;
    const QByteArray before = settingsBytes();
    // Reading and entering the folder stay allowed, so the settings can still be read while no new
    // file can be created there.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QFile probe(folder + QStringLiteral("probe"));
    // Root is not bound by these permissions, so a trial file shows whether the save can fail at
    // all. The rights are restored before skipping, so that the folder can be cleaned up.
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "the folder stays writable (running as root)";
    }
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmSettings")}, [](QWidget* w) {
        auto& s = *static_cast<frmSettings*>(w);
        choose(s.cboUploadSize(), 0);
        press(s.btnAction());
    });
    // The prompt is left open; only the style and the title are fixed.
    presenter.expectMessageBox({{}, platform::ui::MsgBoxStyle::Exclamation, QStringLiteral("Zembra")},
                               platform::ui::MsgBoxResult::OK);
    main.btnSettings_Click();
    presenter.finish();
    // Restored before the checks, so that the temporary folder can be removed whatever they find.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ProgramState.lngUploadSize, 1024);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_FALSE(frmSettings::IsLoaded());
}

TEST_F(SettingsWindow, OriginalSizeShowsTheNoteOnlyWhenTheUserChoosesIt) {
    ProgramState.lngUploadSize = 0; // selected at load: no note
    frmSettings& w = frmSettings::Get();
    EXPECT_EQ(notes, 0);
    choose(w.cboUploadSize(), 1);
    EXPECT_EQ(notes, 0);
    choose(w.cboUploadSize(), 0);
    EXPECT_EQ(notes, 1);
    choose(w.cboUploadSize(), 0);
    EXPECT_EQ(notes, 1) << "choosing the entry already shown is no change";
    // Moves away from the original size again, so that the next choice is a real change and only
    // the flag can suppress the note.
    choose(w.cboUploadSize(), 2);
    ProgramState.blnDontShowNote = true;
    choose(w.cboUploadSize(), 0);
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(ProgramState.lngUploadSize, 0) << "nothing changes before OK";
}

// Closing the settings window selects the size again in the main window's list. With size 0 this
// must neither show the note nor alter the user's choice not to see it.
TEST_F(SettingsWindow, ReselectionKeepsTheDontShowChoice) {
    for (const bool dontShow : {false, true}) {
        ProgramState.blnDontShowNote = dontShow;
        ProgramState.lngUploadSize = 0;
        openSettings([](frmSettings& w) { press(w.cmdCancel()); });
        EXPECT_EQ(ProgramState.blnDontShowNote, dontShow);
        EXPECT_EQ(frmUploadTo::Load().cboUploadSize()->ListIndex(), 0);
        EXPECT_EQ(notes, 0);
    }
}

TEST_F(SettingsWindow, ModalWindowOpenSkipsTheWindowButReselects) {
    frmUploadTo& main = frmUploadTo::Load();
    ProgramState.lngUploadSize = 1600;
    ProgramState.blnModalOpen = true;
    // No window is expected, so the presenter has nothing to answer.
    ScriptedPresenter presenter;
    main.btnSettings_Click();
    presenter.finish();
    EXPECT_FALSE(frmSettings::IsLoaded());
    // The main window's list follows the state even though the settings window was skipped: 1600
    // is at position 1.
    EXPECT_EQ(main.cboUploadSize()->ListIndex(), 1);
    ProgramState.blnModalOpen = false;
}

TEST_F(SettingsWindow, WebSiteLinkOpensTheMakersSite) {
    // Written before the window is loaded, so that the link can take its text from it.
    writeMaker("WebSite=https://maker.example/zembra\n");
    frmSettings& w = frmSettings::Get();
    // The link is on the About page, which has to be the current page before it can be clicked.
    press(w.btnMode(3));
    w.show();
    EXPECT_EQ(w.Label4()->text(), QStringLiteral("https://maker.example/zembra"));
    // Only the left button opens the link; the right click must leave the recorded list empty.
    QTest::mouseClick(w.Label4(), Qt::RightButton);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(w.Label4(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://maker.example/zembra")});
}

} // namespace
