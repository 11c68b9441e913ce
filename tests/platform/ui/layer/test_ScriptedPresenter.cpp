// Tests of the scripted presenter the GUI tests drive window chains with.

#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPresenter.h"

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using platform::ui::MsgBox;
using platform::ui::ShowModal;
namespace MsgBoxResult = platform::ui::MsgBoxResult;

namespace {

// A dialog whose OK button asks a question and then shows an inner dialog.
class Chain final : public QDialog {
public:
    // The class has no Q_OBJECT, so its meta-object still reports QDialog. That is the class name
    // the tests expect for it.
    Chain() {
        setObjectName(QStringLiteral("frmOuter"));
        setWindowTitle(QStringLiteral("Outer"));
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("cmdOK"));
        // Everything happens inside the click: the box and the inner dialog each run to their end
        // before accept() closes the outer one. The script therefore sees outer, box, inner.
        connect(ok, &QPushButton::clicked, this, [this] {
            // 4 + 32 gives the style 36 that the script expects.
            answer = MsgBox(QStringLiteral("Go on?"), 4 + 32, QStringLiteral("Zembra"));
            QDialog inner;
            inner.setObjectName(QStringLiteral("frmInner"));
            innerResult = ShowModal(&inner);
            accept();
        });
    }
    int answer = 0;
    // Neither Accepted (1) nor Rejected (0), so it shows whether the inner dialog ever ran.
    int innerResult = -1;
};

} // namespace

TEST(ScriptedPresenter, AnswersAChainInOrder) {
    Chain chain;
    {
        // The script lives in a block of its own, so it is gone before the answers are checked and
        // before the dialog it drove is destroyed.
        ScriptedPresenter script;
        script
            .expectWindow({QStringLiteral("frmOuter"), QStringLiteral("QDialog"), QStringLiteral("Outer")},
                          ScriptedPresenter::click(QStringLiteral("cmdOK")))
            .expectMessageBox({QStringLiteral("Go on?"), 36, QStringLiteral("Zembra")}, MsgBoxResult::Yes)
            .expectWindow({QStringLiteral("frmInner")}, ScriptedPresenter::accept());
        EXPECT_EQ(ShowModal(&chain), QDialog::Accepted);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.seen().size(), 3);
    }
    EXPECT_EQ(chain.answer, MsgBoxResult::Yes);
    EXPECT_EQ(chain.innerResult, QDialog::Accepted);
}

TEST(ScriptedPresenter, UnexpectedWindowFailsAndIsClosed) {
    Chain chain;
    int result = -1;
    // The macro wants exactly one non-fatal failure containing the text. The script is created
    // inside the statement so that whatever its destructor reports is caught as well.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script;
            result = ShowModal(&chain);
        },
        "unexpected window QDialog #frmOuter 'Outer'; expected: nothing more");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(chain.isVisible());
}

TEST(ScriptedPresenter, WindowOutOfOrderFails) {
    Chain chain;
    // The outer window is closed unclicked, so it never asks its own question, and the expected
    // box stays next in line. The direct MsgBox call then uses it up; left over, it would add a
    // second failure and the macro would reject the pair. A style that was not given prints as -1.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script;
            script.expectMessageBox({QStringLiteral("Go on?")}, MsgBoxResult::Yes);
            (void)ShowModal(&chain);
            // The box then comes in its turn.
            EXPECT_EQ(MsgBox(QStringLiteral("Go on?")), MsgBoxResult::Yes);
        },
        "expected: box -1 '': Go on?");
}

TEST(ScriptedPresenter, UnexpectedBoxGetsTheCancellingAnswer) {
    struct Case {
        int style;
        int answer;
    };
    // Cancel is the answer where the box has such a button (styles 1 and 3), No for a Yes/No box
    // (4), and OK where that is the only button (64).
    for (const Case c : {Case{4, MsgBoxResult::No}, Case{1, MsgBoxResult::Cancel},
                         Case{3, MsgBoxResult::Cancel}, Case{64, MsgBoxResult::OK}}) {
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(
            {
                ScriptedPresenter script;
                answer = MsgBox(QStringLiteral("Surprise"), c.style);
            },
            "unexpected box");
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(ScriptedPresenter, ExpectedWindowThatNeverCameIsReported) {
    // Nothing is shown here: the failure comes when the script goes out of scope with an entry
    // left.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script;
            script.expectWindow({{}, QStringLiteral("QFileDialog")}, ScriptedPresenter::accept());
        },
        "expected but never shown: [window class 'QFileDialog'");
}

TEST(ScriptedPresenter, TimeLimitClosesAWindowLeftOpen) {
    QDialog stuck;
    int result = -1;
    // The empty description matches any window, and its callback does nothing, so only the 200 ms
    // limit can end ShowModal. The dialog then counts as rejected.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script(200);
            script.expectWindow({}, [](QWidget*) { /* leaves it open */ });
            result = ShowModal(&stuck);
            EXPECT_TRUE(script.expired());
        },
        "time limit of 200 ms reached");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(stuck.isVisible());
}

TEST(ScriptedPresenter, PresentersAreRestoredAfterwards) {
    int outerCalls = 0;
    // Stands for a presenter installed before the script. It counts its calls, so the check below
    // proves that the inner box did not reach it and the outer one did.
    platform::ui::setMessageBoxPresenter([&](const platform::ui::MessageBoxRequest&) {
        ++outerCalls;
        return MsgBoxResult::OK;
    });
    {
        ScriptedPresenter script;
        script.expectMessageBox({QStringLiteral("inner")}, MsgBoxResult::Yes);
        EXPECT_EQ(MsgBox(QStringLiteral("inner")), MsgBoxResult::Yes);
    }
    EXPECT_EQ(MsgBox(QStringLiteral("outer")), MsgBoxResult::OK);
    EXPECT_EQ(outerCalls, 1);
    // The presenter refers to a local counter, so it must be removed before the test returns.
    platform::ui::setMessageBoxPresenter({});
}
